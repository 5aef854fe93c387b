/*
 * Turns numbers into text and back, and splits, trims, escapes and measures strings, keeping no
 * state between calls. The UTF-8 functions all step through text by Utf8CharBytes, which gives the
 * size of the character at a position. A size of 1 on a byte of 0x80 or more marks a broken byte:
 * the validator rejects it, the two escapers write it as hex, and counting and prefixes take it as
 * one character. Case changes and trimming know ASCII only.
 */
#include "engine/math/TextUtil.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {
namespace {
// The type matters as much as the value: to_chars finds the fewest digits that identify a T. The
// float 0.1f gives "0.1", while the same value widened to double would give "0.10000000149011612",
// so floats must not be converted on the way in.
template <typename T>
std::string FormatShortest(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // "-0" reads back as a different value bit for bit, but nobody wants to read it.
    if (value == 0) return "0";
    // The shortest digits that read back, as d.ddde+XX; they are then placed
    // in plain notation unless that would need more than 21 integer digits or
    // more than 6 leading zeros (1e21 and 1e-7 keep the exponent).
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (result.ec != std::errc()) return "NaN";
    std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
    const bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    // The exponent text keeps its sign and padding, as in "+03", which atoi reads as 3. It is
    // copied to a string first because a view into the buffer has no terminating zero.
    int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    // The decimal point sits after `point` digits.
    const int point = exponent + 1;
    const int count = static_cast<int>(digits.size());
    std::string out = negative ? "-" : "";
    // Whole numbers: 1500 arrives as 1.5e+03, so digits are "15", point is 4 and two zeros are
    // added.
    if (point >= count && point <= 21) {
        out += digits;
        out.append(static_cast<size_t>(point - count), '0');
    } else if (point > 0 && point <= 21) {
        // The point falls inside the digits: 12.5 has digits "125" and point 2, giving "12", "."
        // and "5".
        out += digits.substr(0, static_cast<size_t>(point));
        out += '.';
        out += digits.substr(static_cast<size_t>(point));
    } else if (point > -6 && point <= 0) {
        // Below 1, -point zeros go between the point and the digits: 0.00015 is 1.5e-04, so point
        // is -3 and three zeros are added.
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else {
        out += digits.substr(0, 1);
        if (count > 1) {
            out += '.';
            out += digits.substr(1);
        }
        // Written by hand to drop the zero padding of to_chars: 1.5e-07 becomes "1.5e-7".
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    return out;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

std::string TextUtil::FormatNumber(float value) { return FormatShortest<float>(value); }
std::string TextUtil::FormatNumber(double value) { return FormatShortest<double>(value); }

// The width counts digits without the sign, so -5 padded to 3 is "-005". A number that is already
// longer is never cut.
std::string TextUtil::PadInt(int value, int digits) {
    // Through long long so that the lowest int has a magnitude too.
    long long v = value;
    std::string body = std::to_string(v < 0 ? -v : v);
    if (digits > 0 && body.size() < static_cast<size_t>(digits)) body.insert(0, digits - body.size(), '0');
    return v < 0 ? "-" + body : body;
}

// Yields one part more than there are separators, keeping empty ones: "a,,b" gives "a", "" and
// "b", and an empty text gives a single empty part. Join with the same separator restores the
// text.
std::vector<std::string> TextUtil::Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        // After a trailing separator start equals the text's size, which find and substr both
        // accept; that yields the final empty part.
        start = at + 1;
    }
}

std::string TextUtil::Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::string TextUtil::Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

// Returns 0 only at or past the end. Anywhere else the result is at least 1, even on malformed
// bytes, which is what lets the loops built on it finish.
size_t TextUtil::Utf8CharBytes(std::string_view text, size_t pos) {
    if (pos >= text.size()) return 0;
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) return 1;
    size_t need;
    // The allowed range of the second byte rules out overlong forms,
    // surrogates and code points above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 are missing because they could only start overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        // For example, ED A0 80 would encode the surrogate U+D800, so after 0xED the second byte
        // must stay below 0xA0.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    // A sequence cut off by the end of the text counts as a broken byte. This test must precede
    // the reads below, which index up to pos + need - 1.
    if (pos + need > text.size()) return 1;
    const unsigned char second = static_cast<unsigned char>(text[pos + 1]);
    if (second < lo || second > hi) return 1;
    for (size_t i = 2; i < need; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[pos + i]))) return 1;
    }
    return need;
}

// Valid text comes back unchanged, control characters and backslashes included; Escaped is the one
// that rewrites those.
std::string TextUtil::EscapeInvalidUtf8(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t n = Utf8CharBytes(text, pos);
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (n == 1 && c >= 0x80) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out.append(text.substr(pos, n));
        }
        pos += n;
    }
    return out;
}

size_t TextUtil::Utf8Length(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); pos += Utf8CharBytes(text, pos)) ++count;
    return count;
}

bool TextUtil::IsValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        size_t n = Utf8CharBytes(text, pos);
        if (n == 1 && static_cast<unsigned char>(text[pos]) >= 0x80) return false;
        pos += n;
    }
    return true;
}

// Makes text printable on one line: control characters and broken bytes become escapes, other
// valid UTF-8 stays as it is. Characters in alsoEscape get a backslash in front, which works for
// ASCII only, since bytes of 0x80 and up are dealt with before that check.
std::string TextUtil::Escaped(std::string_view text, std::string_view alsoEscape) {
    std::string out;
    out.reserve(text.size());
    auto hex = [&](unsigned char c) {
        static const char digits[] = "0123456789abcdef";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    for (size_t pos = 0; pos < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        const size_t n = Utf8CharBytes(text, pos);
        if (c >= 0x80) {
            // U+0080..U+009F are control characters too: a terminal may read
            // U+009B as the start of a command.
            const bool c1 = n == 2 && c == 0xc2 && static_cast<unsigned char>(text[pos + 1]) < 0xa0;
            if (n == 1 || c1)
                for (size_t i = 0; i < n; ++i) hex(static_cast<unsigned char>(text[pos + i]));
            else
                out.append(text.substr(pos, n));
            pos += n;
            continue;
        }
        ++pos;
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    hex(c);
                } else {
                    // A backslash has its own case above, so listing it in alsoEscape does not
                    // double it again.
                    if (alsoEscape.find(static_cast<char>(c)) != std::string_view::npos) out += '\\';
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

// Counts characters, not bytes, so a valid multi-byte character is never cut in half. A count
// beyond the end returns the whole text.
std::string TextUtil::Utf8Prefix(std::string_view text, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n) pos += Utf8CharBytes(text, pos);
    return std::string(text.substr(0, pos));
}

// Bytes of multi-byte characters lie outside 'A' to 'Z', so UTF-8 passes through intact.
std::string TextUtil::ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string TextUtil::ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string TextUtil::Replace(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern matches at every position without moving start forward, so the loop would
    // never end.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t start = 0;
    while (true) {
        size_t at = text.find(from, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start));
        out.append(to);
        // Searching resumes after the match in the source, never in the inserted text: replacing
        // "a" by "aa" ends, and "aaa" with "aa" replaced by "b" gives "ba".
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

// The whole text must be the number: "12px", blanks, an empty text and values beyond int all fail,
// and out then keeps its old value.
bool TextUtil::TryParseInt(std::string_view text, int& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars takes no '+'; data files may write one.
    if (b != e && *b == '+') {
        ++b;
        // With the plus skipped, from_chars would otherwise accept "+-5" as -5.
        if (b != e && *b == '-') return false;
    }
    int value = 0;
    auto r = std::from_chars(b, e, value);
    if (r.ec != std::errc() || r.ptr != e || b == e) return false;
    out = value;
    return true;
}

bool TextUtil::TryParseFloat(std::string_view text, float& out) {
    // These three spellings match what FormatNumber writes, so special values survive a round
    // trip.
    if (text == "NaN") { out = NAN; return true; }
    if (text == "Infinity") { out = INFINITY; return true; }
    if (text == "-Infinity") { out = -INFINITY; return true; }
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') {
        ++b;
        if (b != e && *b == '-') return false;
    }
    float value = 0;
    auto r = std::from_chars(b, e, value);
    if (r.ec != std::errc() || r.ptr != e || b == e) return false;
    out = value;
    return true;
}

}  // namespace engine
