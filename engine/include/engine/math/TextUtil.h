#pragma once
// Text helpers for numbers, padding, splitting and UTF-8 captions.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextUtil {
    // The shortest text that reads back to the same value: 60 -> "60",
    // 0.5 -> "0.5", 0.1f -> "0.1". Plain decimals from 1e-6 up to below 1e21,
    // the exponent form ("1e+21", "1e-7") outside that; -0 -> "0"; "NaN",
    // "Infinity", "-Infinity".
    static std::string FormatNumber(float value);
    static std::string FormatNumber(double value);

    // At least `digits` digits, the sign kept in front: PadInt(-1, 2) -> "-01",
    // PadInt(123, 2) -> "123".
    static std::string PadInt(int value, int digits);
    static std::string Pad2(int value) { return PadInt(value, 2); }
    static std::string FormatD2(int value) { return PadInt(value, 2); }

    // Every field is kept, empty ones too: "a;" -> {"a", ""}, ";;" -> three
    // empty fields, "" -> {""}.
    static std::vector<std::string> Split(std::string_view text, char separator);
    static std::string Join(const std::vector<std::string>& parts, std::string_view separator);
    // ASCII blanks (space, tab, CR, LF, VT, FF) off both ends.
    static std::string Trim(std::string_view text);

    // Characters (code points) in UTF-8 text; each invalid byte counts as one
    // character of its own.
    static size_t Utf8Length(std::string_view text);
    // The first `count` characters, never cutting a multi-byte sequence.
    static std::string Utf8Prefix(std::string_view text, size_t count);
    // Byte length of the character starting at text[pos] (1 for an invalid byte).
    static size_t Utf8CharBytes(std::string_view text, size_t pos);
    // Valid UTF-8 unchanged; each byte that is not part of a valid character
    // becomes the four characters "\xNN" (hex), so the text can go anywhere
    // that takes UTF-8 and still shows what was there.
    static std::string EscapeInvalidUtf8(std::string_view text);
    static bool IsValidUtf8(std::string_view text);
    // Outside text made safe for one log line: line breaks, tabs and other
    // control characters (C1 ones included), backslashes, bytes that are not UTF-8 ("\xff") and
    // every character of `alsoEscape` are written with a backslash.
    static std::string Escaped(std::string_view text, std::string_view alsoEscape = {});

    static std::string ToLower(std::string_view text);
    static std::string ToUpper(std::string_view text);
    static bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
    static bool EndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }
    // Every occurrence, left to right, without rescanning the replacement; an
    // empty `from` leaves the text unchanged.
    static std::string Replace(std::string_view text, std::string_view from, std::string_view to);

    // Whole-text parses (no blanks, no trailing characters); false leaves out untouched.
    static bool TryParseInt(std::string_view text, int& out);
    static bool TryParseFloat(std::string_view text, float& out);
};

}  // namespace engine
