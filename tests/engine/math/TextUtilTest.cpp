/*
 * Pins down the exact text that TextUtil produces and accepts: number formatting and parsing, zero
 * padding, splitting, UTF-8 counting and cutting, and ASCII case and replacement helpers. Most
 * tests are tables of input and expected output. Some check functions against each other, so
 * formatted floats are parsed back, split fields are joined again, and prefixes are measured with
 * the same length function that sets the loop's bound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/math/TextUtil.h"

using engine::TextUtil;

// The text has just enough digits to identify the float, so a third ends in 4. Negative zero loses
// its sign. Small values turn to exponent form between 1e-6 and 1e-7, large ones somewhere above
// 1e15 and by 1e21, and a positive exponent carries a plus.
TEST(TextUtilFormatNumber, ShortestFormForFloats) {
    struct Row {
        float value;
        const char* text;
    };
    const Row table[] = {
        {60, "60"},           {0.5f, "0.5"},         {0.1f, "0.1"},       {-0.0f, "0"},
        {0, "0"},             {-2.25f, "-2.25"},     {1.0f / 3, "0.33333334"}, {123456.7f, "123456.7"},
        {16777216, "16777216"}, {1e6f, "1000000"},    {1e15f, "1000000000000000"},
        {1e-6f, "0.000001"},  {1e-7f, "1e-7"},       {1.5e-7f, "1.5e-7"}, {1e21f, "1e+21"},
        {-3.4028235e38f, "-3.4028235e+38"},
        {NAN, "NaN"},         {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"},
    };
    for (const Row& r : table) EXPECT_EQ(TextUtil::FormatNumber(r.value), r.text) << r.text;
}

TEST(TextUtilFormatNumber, ShortestFormForDoubles) {
    EXPECT_EQ(TextUtil::FormatNumber(60.0), "60");
    EXPECT_EQ(TextUtil::FormatNumber(0.1), "0.1");
    // This sum is a different double from 0.3, and it takes 17 digits to tell them apart.
    EXPECT_EQ(TextUtil::FormatNumber(0.1 + 0.2), "0.30000000000000004");
    // Widening keeps the float's value but asks for the digits that identify it among doubles, so
    // the result is longer than the "0.1" given for the float itself.
    EXPECT_EQ(TextUtil::FormatNumber(static_cast<double>(0.1f)), "0.10000000149011612");
    EXPECT_EQ(TextUtil::FormatNumber(1e300), "1e+300");
    EXPECT_EQ(TextUtil::FormatNumber(-1.25e-300), "-1.25e-300");
    EXPECT_EQ(TextUtil::FormatNumber(123456789012.0), "123456789012");
}

// Covers the largest finite float and the smallest subnormal, 1e-45f. Negative zero could not be
// listed, because it is written as "0" and would come back with another sign bit.
TEST(TextUtilFormatNumber, ReadsBackToTheSameFloat) {
    const float values[] = {0.1f,  0.2f,    1.0f / 3, 2.0f / 3, 1e-5f, 9.999999e-6f, 3.4028235e38f,
                            1e-38f, 1e-45f, 1e15f, 1e20f, 7e-7f, 123.456f, -7.77f,  16777217.0f, 0.3f};
    for (float v : values) {
        std::string text = TextUtil::FormatNumber(v);
        float back = 0;
        ASSERT_TRUE(TextUtil::TryParseFloat(text, back)) << text;
        // Compares the bytes, which is stricter than ==.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
}

// The width counts digits only and is a minimum: -42 at width 5 becomes six characters, and 123 at
// width 2 is not cut.
TEST(TextUtilPad, KeepsTheSignInFront) {
    EXPECT_EQ(TextUtil::Pad2(5), "05");
    EXPECT_EQ(TextUtil::Pad2(0), "00");
    EXPECT_EQ(TextUtil::Pad2(-1), "-01");
    EXPECT_EQ(TextUtil::Pad2(-10), "-10");
    EXPECT_EQ(TextUtil::Pad2(123), "123");
    EXPECT_EQ(TextUtil::FormatD2(7), "07");
    EXPECT_EQ(TextUtil::PadInt(42, 5), "00042");
    EXPECT_EQ(TextUtil::PadInt(-42, 5), "-00042");
    EXPECT_EQ(TextUtil::PadInt(7, 0), "7");
    // The smallest int has no positive counterpart in int, so negating it to get its digits would
    // overflow.
    EXPECT_EQ(TextUtil::PadInt(std::numeric_limits<int>::min(), 2), "-2147483648");
}

// There is one more field than there are separators, so ";;" gives three and an empty text gives
// one empty field. Spaces and a trailing carriage return stay in the field.
TEST(TextUtilSplit, KeepsEmptyFields) {
    struct Row {
        const char* text;
        std::vector<std::string> parts;
    };
    const Row table[] = {
        {"a;b", {"a", "b"}},       {"a;", {"a", ""}},      {";;", {"", "", ""}},
        {"", {""}},                {";a", {"", "a"}},      {"key;text;more", {"key", "text", "more"}},
        {" k ; v \r", {" k ", " v \r"}},
    };
    for (const Row& r : table) EXPECT_EQ(TextUtil::Split(r.text, ';'), r.parts) << '"' << r.text << '"';
    // Keeping empty fields is what lets Join restore the original text.
    EXPECT_EQ(TextUtil::Join(TextUtil::Split("a;;b;", ';'), ";"), "a;;b;");
}

// A malformed sequence counts once per byte, not once as a whole: the three bytes of the surrogate
// count 3. After a broken lead, counting resumes at the next byte, so the "a" behind a cut
// sequence is still a character of its own.
TEST(TextUtilUtf8, CountsCodePointsAndInvalidBytesAsOneEach) {
    struct Row {
        const char* text;
        size_t length;
    };
    const Row table[] = {
        {"", 0},
        {"hello", 5},
        {"h\xC3\xA9llo", 5},             // two-byte e acute
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2}, // two three-byte ideographs
        {"\xF0\x9F\x90\xBB!", 2},        // a four-byte emoji
        {"\xFF", 1},
        {"a\xC3", 2},                    // cut off before its second byte
        {"\xC0\x80", 2},                 // overlong form of NUL
        {"\xED\xA0\x80", 3},             // a UTF-16 surrogate
        {"\xE6\x97" "a", 3},             // three-byte lead with a missing continuation
        {"\x80\x80", 2},                 // stray continuations
    };
    for (const Row& r : table) EXPECT_EQ(TextUtil::Utf8Length(r.text), r.length) << r.text;
}

// The limit is in characters, not bytes: two characters of the first text take three bytes. A
// limit past the end returns the whole text, and an invalid byte uses up one character.
TEST(TextUtilUtf8, PrefixNeverCutsACharacter) {
    EXPECT_EQ(TextUtil::Utf8Prefix("h\xC3\xA9llo", 2), "h\xC3\xA9");
    EXPECT_EQ(TextUtil::Utf8Prefix("a\xE6\x97\xA5" "b", 2), "a\xE6\x97\xA5");
    EXPECT_EQ(TextUtil::Utf8Prefix("abc", 10), "abc");
    EXPECT_EQ(TextUtil::Utf8Prefix("abc", 0), "");
    EXPECT_EQ(TextUtil::Utf8Prefix("\xFF\xC3\xA9", 1), "\xFF");

    // Typing a caption one character per step shows every character once,
    // and each partial caption is whole characters.
    const std::string caption = "Ours \xC3\xA9veill\xC3\xA9 \xF0\x9F\x90\xBB \xE6\x97\xA5";
    size_t n = TextUtil::Utf8Length(caption);
    // 23 bytes, but 16 characters.
    EXPECT_EQ(n, 16u);
    std::string previous;
    for (size_t i = 1; i <= n; ++i) {
        std::string shown = TextUtil::Utf8Prefix(caption, i);
        // Strict growth means no step repeats the previous caption. Together with the count and
        // the comparison against the caption's start, it shows that exactly one character is added
        // each time.
        ASSERT_GT(shown.size(), previous.size());
        EXPECT_EQ(TextUtil::Utf8Length(shown), i);
        EXPECT_EQ(caption.compare(0, shown.size(), shown), 0);
        previous = shown;
    }
    EXPECT_EQ(previous, caption);
}

// Each offending byte becomes a backslash, an x and two upper-case hex digits, while valid
// multi-byte characters around it pass through. A lone \xe9 is a three-byte lead with nothing
// after it, so it is escaped.
TEST(TextUtilUtf8, EscapesOnlyTheBytesThatAreNotUtf8) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c : std::vector<Case>{{"plain", "plain"},
                                           {"caf\xc3\xa9 \xf0\x9f\x90\xbb", "caf\xc3\xa9 \xf0\x9f\x90\xbb"},
                                           {"caf\xe9", "caf\\xE9"},
                                           {"\xc0\xaf", "\\xC0\\xAF"},        // overlong
                                           {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // surrogate
                                           {"\xe2\x82", "\\xE2\\x82"},        // cut short
                                           {"", ""}})
        EXPECT_EQ(TextUtil::EscapeInvalidUtf8(c.in), c.out) << c.out;
}

TEST(TextUtil, CaseTrimAffixesAndReplace) {
    // Only ASCII letters change case; the two bytes of the accented capital stay as they are.
    EXPECT_EQ(TextUtil::ToLower("AbC-\xC3\x89"), "abc-\xC3\x89");
    EXPECT_EQ(TextUtil::ToUpper("abc_1"), "ABC_1");
    EXPECT_EQ(TextUtil::Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TextUtil::Trim("   "), "");
    EXPECT_TRUE(TextUtil::StartsWith("intro_12", "intro_"));
    EXPECT_FALSE(TextUtil::StartsWith("in", "intro_"));
    EXPECT_TRUE(TextUtil::EndsWith("level_4", "_4"));
    // Inserted text is not searched again; otherwise replacing "a" with "aa" would never finish.
    EXPECT_EQ(TextUtil::Replace("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(TextUtil::Replace("a.b.c", ".", ""), "abc");
    // An empty pattern would match at every position, so it leaves the text unchanged.
    EXPECT_EQ(TextUtil::Replace("abc", "", "x"), "abc");
}

TEST(TextUtil, ParsesWholeTextsOnly) {
    int i = -1;
    EXPECT_TRUE(TextUtil::TryParseInt("+5", i));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(TextUtil::TryParseInt("-12", i));
    EXPECT_EQ(i, -12);
    // Rejects empty text, trailing or leading extras, a double sign and a value beyond a 32-bit
    // int.
    for (const char* bad : {"", "5x", " 5", "+-5", "99999999999"}) {
        // A known value shows that a failed parse leaves the output untouched.
        i = 7;
        EXPECT_FALSE(TextUtil::TryParseInt(bad, i)) << bad;
        EXPECT_EQ(i, 7);
    }
    float f = 0;
    EXPECT_TRUE(TextUtil::TryParseFloat("1e+20", f));
    EXPECT_EQ(f, 1e20f);
    // The C++ suffix is not part of a number, so the whole text fails and f keeps its earlier
    // value.
    EXPECT_FALSE(TextUtil::TryParseFloat("1.5f", f));
    EXPECT_EQ(f, 1e20f);
}
