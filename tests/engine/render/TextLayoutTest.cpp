/*
 * Checks how TextLayout turns strings into glyph quads: which font serves a character, where lines
 * break and sit in their box, and how glyphs share one atlas. Fonts, language, atlas and log are
 * reached through static calls, so the order of calls within a test matters: a change of fonts or
 * language comes before the layout it should affect, and the atlas is read after the layout whose
 * glyphs are inspected. The helpers reduce a TextLines to something comparable, such as ink edges,
 * glyphs per line, font paths or texels. Several tests expect an exact number of log lines, so a
 * matching line left over from earlier would make them fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/render/TextLayout.h"
#include "engine/resource/Resources.h"

using namespace engine;

namespace {

// Reads one "key;text" entry per line. Lines without a semicolon are skipped, and a key that
// appears twice keeps its last text. A failed load is reported but does not stop the caller,
// because gtest's ASSERT macros cannot be used in a function that returns a value; the later at()
// then throws for the absent key.
std::map<std::string, std::string> Captions(const std::string& language) {
    std::string text;
    EXPECT_TRUE(Resources::LoadText("languages/" + language, text)) << language;
    std::map<std::string, std::string> out;
    for (const std::string& line : TextUtil::Split(text, '\n')) {
        // Splits at the first semicolon, so later ones stay in the caption: "hub;Go; now" gives
        // the key "hub" and the text "Go; now".
        const size_t semicolon = line.find(';');
        if (semicolon != std::string::npos) out[line.substr(0, semicolon)] = TextUtil::Trim(line.substr(semicolon + 1));
    }
    return out;
}

// Scans every quad because lines may start at different places when they are centred or
// right-aligned. at(0) throws on a layout without quads, so callers first make sure there are
// some. Quads follow the ink, so the result can differ by a pixel or two from bounds.XMin().
float QuadsMinX(const TextLines& t) {
    float v = t.quads.at(0).rect.XMin();
    for (const GlyphQuad& q : t.quads) v = std::min(v, q.rect.XMin());
    return v;
}
// The last quad is not necessarily the rightmost: a short last line ends before a longer one above
// it.
float QuadsMaxX(const TextLines& t) {
    float v = t.quads.at(0).rect.XMax();
    for (const GlyphQuad& q : t.quads) v = std::max(v, q.rect.XMax());
    return v;
}

// Glyph counts of the laid-out lines, top line first: quads whose centres lie
// within half a line of each other share a line.
std::vector<int> QuadsPerLine(const TextLines& t, float pixelSize) {
    // Sorts the centres and starts a new line at each gap wider than half the pixel size. At 32
    // pixels, centres of 100, 97, 60 and 58 have gaps of 3, 37 and 2; only 37 exceeds 16, so the
    // counts are {2, 2}. A blank line has no quads and therefore no entry.
    std::vector<float> ys;
    for (const GlyphQuad& q : t.quads) ys.push_back(q.rect.Center().y);
    // Sorting through reverse iterators gives descending order, and y grows upward, so the top
    // line comes first.
    std::sort(ys.rbegin(), ys.rend());
    std::vector<int> counts;
    for (size_t i = 0; i < ys.size(); ++i) {
        // The test for i == 0 comes first: it avoids reading ys[-1] and makes sure counts has an
        // element before back() is incremented.
        if (i == 0 || ys[i - 1] - ys[i] > pixelSize * 0.5f) counts.push_back(0);
        ++counts.back();
    }
    return counts;
}

// Compares floats exactly, since repeated layouts must give identical results, not close ones. The
// atlas coordinates are included, so two layouts match only if their glyphs also sit at the same
// place in the atlas. Comparing the sizes first keeps the index into b in range.
bool SameQuads(const TextLines& a, const TextLines& b) {
    if (a.quads.size() != b.quads.size() || a.lineCount != b.lineCount || a.bounds != b.bounds) return false;
    for (size_t i = 0; i < a.quads.size(); ++i) {
        const GlyphQuad &p = a.quads[i], &q = b.quads[i];
        if (p.rect != q.rect || p.u0 != q.u0 || p.v0 != q.v0 || p.u1 != q.u1 || p.v1 != q.v1 || p.missing != q.missing ||
            p.font != q.font)
            return false;
    }
    return true;
}

// Coverage in the atlas under the quad: a drawn glyph shows some ink.
int InkUnder(const GlyphQuad& q) {
    // Atlas() fills in the size and version through its reference arguments and returns one
    // coverage byte per texel, row after row. This call counts as a read of the atlas, which
    // matters once it is full: the next layout may then empty it, so quads must be inspected
    // before laying out more text.
    int w = 0, h = 0;
    uint64_t version = 0;
    const std::vector<uint8_t>& atlas = TextLayout::Atlas(w, h, version);
    int ink = 0;
    // The quad's coordinates are fractions of the atlas, turned into texels with the end left out.
    // In an atlas 1024 texels wide, u0 = 0.25 and u1 = 0.28125 cover columns 256 to 287.
    for (int y = static_cast<int>(q.v0 * static_cast<float>(h)); y < static_cast<int>(q.v1 * static_cast<float>(h)); ++y)
        for (int x = static_cast<int>(q.u0 * static_cast<float>(w)); x < static_cast<int>(q.u1 * static_cast<float>(w)); ++x)
            ink += atlas[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] > 0;
    return ink;
}

// The atlas's coverage under the quad, row by row.
std::vector<uint8_t> BitmapUnder(const GlyphQuad& q) {
    // Returns a copy rather than a view, so that a glyph's texels can be kept while later layouts
    // draw into the atlas.
    int w = 0, h = 0;
    uint64_t version = 0;
    const std::vector<uint8_t>& atlas = TextLayout::Atlas(w, h, version);
    std::vector<uint8_t> out;
    for (int y = static_cast<int>(q.v0 * static_cast<float>(h)); y < static_cast<int>(q.v1 * static_cast<float>(h)); ++y)
        for (int x = static_cast<int>(q.u0 * static_cast<float>(w)); x < static_cast<int>(q.u1 * static_cast<float>(w)); ++x)
            out.push_back(atlas[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]);
    return out;
}

// The file each glyph quad's font was read from ("" for a box).
std::vector<std::string> FontsOf(const TextLines& t) {
    // A quad's font is an index into this list, so it has meaning only for the chain in use when
    // the text was laid out; call this before UseFonts changes the chain. The Japanese font joins
    // the list once it is in use, so the list is fetched after the layout.
    const std::vector<std::string> files = TextLayout::FontFiles();
    std::vector<std::string> out;
    // A negative index marks a box. The sign is tested before the cast to size_t, and an index
    // past the end also gives "" instead of an out-of-range read.
    for (const GlyphQuad& q : t.quads)
        out.push_back(q.font >= 0 && static_cast<size_t>(q.font) < files.size() ? files[static_cast<size_t>(q.font)] : "");
    return out;
}

// Compared as whole strings with the paths FontFiles() reports, so these tests need the fonts
// installed at exactly these places.
constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* kChineseFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

TEST(TextLayout, ShippedCaptionsOfEveryScriptLayOutWithNoMissingGlyph) {
    // Asked before a Japanese text is laid out, when the list holds just the two fonts that serve
    // the other languages.
    const std::vector<std::string> fonts = TextLayout::FontFiles();
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_NE(fonts[0].find("DejaVuSans"), std::string::npos) << "the Latin font is tried first";
    EXPECT_NE(fonts[1].find("DroidSansFallback"), std::string::npos);

    const std::map<std::string, std::vector<std::string>> keys{
        {"german", {"hub", "level_4", "intro_1", "intro_9", "intro_10", "tutorial_dodora_2"}},
        {"vietnamese", {"intro", "hub", "level_2", "level_3", "intro_1", "level_2_lever", "network_message"}},
        {"chinese", {"intro", "hub", "level_1", "mailbox_text", "tooltip_jump", "level_2_lever"}},
        {"japanese", {"intro", "hub", "mailbox_text", "tooltip_jump", "tooltip_swim", "confirm", "level_2_lever"}},
        {"english", {"hub", "intro_1", "level_2_lever"}},
    };
    TextLines out;
    for (const auto& [language, names] : keys) {
        const std::map<std::string, std::string> captions = Captions(language);
        for (const std::string& key : names) {
            SCOPED_TRACE(language + " " + key);
            // Stops with the language and key in the trace, where at() below would end the test
            // with an exception.
            ASSERT_TRUE(captions.count(key));
            // Set on every pass, not just for Japanese: the map is walked in alphabetical order,
            // so Vietnamese follows Japanese and would otherwise be laid out with the Japanese
            // setting.
            TextLayout::UseLanguage(language == "japanese" ? TextLanguage::Japanese : TextLanguage::Other);
            TextLayout::Layout(captions.at(key), 36, Rect(0, 0, 900, 600), TextAnchor::MiddleCenter, true, out);
            // Without this, a layout that produced nothing would pass the loop below without
            // checking a single glyph.
            ASSERT_FALSE(out.quads.empty());
            EXPECT_TRUE(out.fits);
            for (const GlyphQuad& q : out.quads) {
                EXPECT_FALSE(q.missing);
                EXPECT_GT(InkUnder(q), 0) << "a quad over an empty part of the atlas";
            }
        }
    }
    EXPECT_FALSE(Log::Contains("Text:")) << "no font is missing and no glyph is without a font";
}

TEST(TextLayout, EachCharacterComesFromTheFirstFontThatHasIt) {
    // Both fonts have the baht sign; after a CJK character it is still the
    // Latin font's: the same atlas glyph as alone.
    TextLines alone, mixed;
    TextLayout::Layout("\u0E3F", 30, Rect(0, 0, 400, 100), TextAnchor::UpperLeft, false, alone);
    TextLayout::Layout("猫\u0E3F", 30, Rect(0, 0, 400, 100), TextAnchor::UpperLeft, false, mixed);
    ASSERT_EQ(alone.quads.size(), 1u);
    ASSERT_EQ(mixed.quads.size(), 2u);
    // Equal u0 and v0 mean both texts use one atlas entry, which shows the preceding character had
    // no say in the font. Only the width of the rect is compared, because in the mixed text the
    // sign stands further right.
    EXPECT_EQ(mixed.quads[1].u0, alone.quads[0].u0);
    EXPECT_EQ(mixed.quads[1].v0, alone.quads[0].v0);
    EXPECT_EQ(mixed.quads[1].rect.width, alone.quads[0].rect.width);
}

TEST(TextLayout, WrappedLinesBreakAtSpacesOrBetweenCjkCharactersAndStayInsideTheBox) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        // Counts quads, not characters: spaces and line breaks have none, so "aaa bbb" on two
        // lines is {3, 3}.
        std::vector<int> glyphsPerLine;  // empty: only check the box
    };
    const float size = 32;
    // The width of one CJK character at this size, and of "aaa".
    TextLines probe;
    // Measured without wrapping, in a box far wider than the text, so the widths in the cases
    // below follow the font's real advances instead of fixed pixel numbers.
    TextLayout::Layout("猫", size, Rect(0, 0, 1000, 100), TextAnchor::UpperLeft, false, probe);
    const float cjk = probe.bounds.width;
    TextLayout::Layout("aaa", size, Rect(0, 0, 1000, 100), TextAnchor::UpperLeft, false, probe);
    const float aaa = probe.bounds.width;
    TextLayout::Layout("aaaaa", size, Rect(0, 0, 1000, 100), TextAnchor::UpperLeft, false, probe);
    const float aaaaa = probe.bounds.width;
    // With room for two and a half CJK characters, five of them split as {2, 2, 1}. In the
    // closing-mark case two would fit on the first line, but the mark may not begin the next one,
    // so the second character moves down with it: {1, 2, 1}. With room for five letters, "aa aaaa"
    // is too wide, so its words part as {2, 4, 2}. A box one pixel wide still gets one letter on
    // each line rather than none.
    const std::vector<Case> cases{
        {"at the space", "aaa bbb", aaa + 5, {3, 3}},
        {"words are kept whole", "aa aaaa aa", aaaaa + 1, {2, 4, 2}},
        {"spaces hang past the edge", "aaa   aaa aaa", aaa + 1, {3, 3, 3}},
        {"between CJK characters", "猫猫猫猫猫", cjk * 2.5f, {2, 2, 1}},
        {"a closing mark stays with its character", "猫猫。猫", cjk * 2.5f, {1, 2, 1}},
        {"a word wider than the box is broken", "aaaaaaaaa", aaa + 1, {3, 3, 3}},
        {"no wider than one character", "aaa", 1, {1, 1, 1}},
        {"the line break comes first", "aaa\n\nbbb", 1000, {3, 3}},
        {"German caption", Captions("german").at("intro_1"), 300, {}},
        {"Vietnamese caption", Captions("vietnamese").at("intro_1"), 300, {}},
        {"Chinese caption", Captions("chinese").at("mailbox_text"), 250, {}},
        {"Japanese caption", Captions("japanese").at("tooltip_jump"), 250, {}},
    };
    TextLines out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The origin is away from zero, so a layout that ignored the box's position would fail.
        // The height is ample, which leaves the width as the only limit.
        const Rect box(40, 30, c.width, 2000);
        TextLayout::Layout(c.text, size, box, TextAnchor::UpperLeft, true, out);
        ASSERT_FALSE(out.quads.empty());
        if (!c.glyphsPerLine.empty()) {
            EXPECT_EQ(QuadsPerLine(out, size), c.glyphsPerLine);
        } else {
            // Captions have no fixed counts, because their breaks depend on the shipped wording;
            // they only have to wrap at all.
            EXPECT_GT(out.lineCount, 1);
        }
        // Leaves out the case of width 1, where a single letter is already wider than the box and
        // nothing can fit.
        if (c.width > aaa) {
            EXPECT_TRUE(out.fits);
            EXPECT_LE(out.bounds.XMax(), box.XMax() + 0.01f);
            // Ink may reach a pixel or two past the advance.
            EXPECT_GE(QuadsMinX(out), box.XMin() - 2);
            EXPECT_LE(QuadsMaxX(out), box.XMax() + 2);
        }
        // Every line starts at the left edge: no line begins with a space.
        EXPECT_NEAR(QuadsMinX(out), box.x, 4);
    }
}

TEST(TextLayout, EachAnchorPlacesTheBlockWhereItSays) {
    struct Case {
        TextAnchor anchor;
        int column, row;  // 0 left / upper, 1 centre, 2 right / lower
    };
    const std::vector<Case> cases{
        {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 1, 0},   {TextAnchor::UpperRight, 2, 0},
        {TextAnchor::MiddleLeft, 0, 1},  {TextAnchor::MiddleCenter, 1, 1},  {TextAnchor::MiddleRight, 2, 1},
        {TextAnchor::LowerLeft, 0, 2},   {TextAnchor::LowerCenter, 1, 2},   {TextAnchor::LowerRight, 2, 2},
    };
    const Rect box(100, 200, 400, 300);
    TextLines out;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        // Quads come in reading order, so 0 to 5 are the long line and 6 and 7 the short one.
        TextLayout::Layout("HHHHHH\nHx", 24, box, c.anchor, true, out);
        ASSERT_EQ(out.lineCount, 2);
        const Rect& b = out.bounds;
        EXPECT_GT(b.width, 24 * 3);
        EXPECT_GT(b.height, 24 * 2);
        // Indexed by column and row. For a block of 150 by 60 in this box the wanted x is 100, 225
        // or 350 and the wanted y is 440, 320 or 200. The upper row starts from YMax because y
        // grows upward.
        const float wantX[] = {box.XMin(), box.Center().x - b.width / 2, box.XMax() - b.width};
        const float wantY[] = {box.YMax() - b.height, box.Center().y - b.height / 2, box.YMin()};
        EXPECT_NEAR(b.x, wantX[c.column], 0.01f);
        EXPECT_NEAR(b.y, wantY[c.row], 0.01f);
        // The quads follow, and the short line is placed on its own: its
        // left edge, centre or right edge is the long line's.
        ASSERT_EQ(out.quads.size(), 8u);
        EXPECT_GE(QuadsMinX(out), b.XMin() - 2);
        EXPECT_LE(QuadsMaxX(out), b.XMax() + 2);
        const float l0 = out.quads[0].rect.XMin(), l1 = out.quads[5].rect.XMax();
        const float s0 = out.quads[6].rect.XMin(), s1 = out.quads[7].rect.XMax();
        // Edges are measured on the ink of the first and last letter of each line, hence the
        // tolerance of 2.5 pixels below.
        const float shortEdge[] = {s0, (s0 + s1) / 2, s1}, longEdge[] = {l0, (l0 + l1) / 2, l1};
        EXPECT_NEAR(shortEdge[c.column], longEdge[c.column], 2.5f);
        // One of the other two edges must differ clearly. If the lines were equally long, every
        // edge would agree and the check above would pass for any alignment. Column 2 wraps round
        // to the left edge.
        EXPECT_GT(std::fabs(shortEdge[(c.column + 1) % 3] - longEdge[(c.column + 1) % 3]), 10);
        for (const GlyphQuad& q : out.quads) {
            EXPECT_GE(q.rect.YMin(), b.YMin() - 1);
            EXPECT_LE(q.rect.YMax(), b.YMax() + 1);
        }
    }
}

TEST(TextLayout, FitsTellsWhetherEveryLineIsInsideTheBox) {
    const std::string caption = Captions("english").at("intro_1");
    const Rect narrow(0, 0, 200, 1000);
    TextLines out;
    TextLayout::Layout(caption, 32, narrow, TextAnchor::MiddleCenter, false, out);
    EXPECT_FALSE(out.fits) << "one long line";
    EXPECT_EQ(out.lineCount, 1);
    EXPECT_GT(out.bounds.width, narrow.width);
    EXPECT_FALSE(TextLayout::Fits(caption, 32, narrow, false));

    TextLayout::Layout(caption, 32, narrow, TextAnchor::MiddleCenter, true, out);
    EXPECT_TRUE(out.fits);
    EXPECT_GT(out.lineCount, 2);
    EXPECT_TRUE(TextLayout::Fits(caption, 32, narrow, true));

    // At size 32, a height of 60 has room for one line but not for two, as the two "Go" cases
    // below show.
    const Rect shallow(0, 0, 200, 60);
    EXPECT_FALSE(TextLayout::Fits(caption, 32, shallow, true)) << "the lines are too many for the height";
    EXPECT_TRUE(TextLayout::Fits("Go", 32, shallow, true));
    EXPECT_FALSE(TextLayout::Fits("Go\nGo", 32, shallow, false)) << "the line break counts without wrapping";
}

TEST(TextLayout, EmptyTextsBoxesOfNoSizeAndBrokenUtf8GiveSafeResults) {
    TextLines out;
    TextLayout::Layout("", 24, Rect(0, 0, 100, 100), TextAnchor::MiddleCenter, true, out);
    EXPECT_TRUE(out.quads.empty());
    EXPECT_TRUE(out.fits);
    EXPECT_EQ(out.lineCount, 0);
    // Having nothing to draw counts as fitting, even in a box without any area.
    EXPECT_TRUE(TextLayout::Fits("", 24, Rect(0, 0, 0, 0), true));

    for (const Rect& box : {Rect(0, 0, 0, 100), Rect(0, 0, 100, 0), Rect(10, 10, 0, 0)}) {
        TextLayout::Layout("Play", 24, box, TextAnchor::MiddleCenter, true, out);
        EXPECT_TRUE(out.quads.empty());
        EXPECT_FALSE(out.fits);
    }
    // NaN is listed apart from zero and the negative size because every ordered comparison with it
    // is false: a test such as size <= 0 alone would let it through.
    for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        TextLayout::Layout("Play", size, Rect(0, 0, 100, 100), TextAnchor::MiddleCenter, true, out);
        EXPECT_TRUE(out.quads.empty());
        EXPECT_FALSE(out.fits);
    }

    // A stray byte and a cut-off sequence each read as U+FFFD, which the
    // Latin font draws.
    TextLayout::Layout("a\xff" "b\xe3\x81", 24, Rect(0, 0, 500, 100), TextAnchor::MiddleCenter, true, out);
    // The five quads are a, one replacement for the stray byte, b, and one for each of the two
    // bytes of the cut-off sequence. The literals are split before b because it is a hex digit and
    // would otherwise be read as part of the escape.
    TextLines replaced;
    TextLayout::Layout("a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD", 24, Rect(0, 0, 500, 100), TextAnchor::MiddleCenter,
                       true, replaced);
    EXPECT_EQ(out.quads.size(), 5u);
    EXPECT_TRUE(SameQuads(out, replaced));
    for (const GlyphQuad& q : out.quads) EXPECT_FALSE(q.missing);
}

TEST(TextLayout, ACharacterNoFontHasIsOneBoxAndOneLogLine) {
    // B is a hex digit too, so it needs a literal of its own to stay out of the escape before it.
    const std::string text = "A\xF0\x9F\xA7\xB8" "B";  // U+1F9F8 between two letters
    TextLines out;
    // Three layouts at one size and another at a second size still give one line: the message
    // belongs to the character, not to the layout or the size.
    for (int i = 0; i < 3; ++i) TextLayout::Layout(text, 30, Rect(0, 0, 400, 100), TextAnchor::UpperLeft, false, out);
    TextLayout::Layout("\xF0\x9F\xA7\xB8", 20, Rect(0, 0, 400, 100), TextAnchor::UpperLeft, false, out);
    EXPECT_EQ(Log::Count("Text: no font has U+1F9F8; drawn as a box"), 1u);

    TextLayout::Layout(text, 30, Rect(0, 0, 400, 100), TextAnchor::UpperLeft, false, out);
    ASSERT_EQ(out.quads.size(), 3u);
    EXPECT_FALSE(out.quads[0].missing);
    EXPECT_TRUE(out.quads[1].missing);
    EXPECT_FALSE(out.quads[2].missing);
    // Sized like a letter and placed between its neighbours.
    const Rect box = out.quads[1].rect;
    EXPECT_GT(box.width, 30 * 0.25f);
    EXPECT_LT(box.width, 30 * 0.8f);
    EXPECT_GT(box.height, 30 * 0.5f);
    EXPECT_GE(box.XMin(), out.quads[0].rect.XMax() - 1);
    EXPECT_LE(box.XMax(), out.quads[2].rect.XMin() + 1);
}

TEST(TextLayout, WithNoFontEveryCharacterIsABoxAfterOneLogLineAndAFontThatWillNotOpenIsLeftOut) {
    TextLayout::UseFonts({"/nonexistent/Sans.ttf", "/nonexistent/Fallback.ttf"});
    // Fonts are opened at first use, not inside UseFonts, so clearing the log here does not lose
    // the message expected below.
    Log::ClearLines();
    TextLines out;
    TextLayout::Layout("Hello 世界", 24, Rect(0, 0, 400, 100), TextAnchor::MiddleCenter, true, out);
    TextLayout::Layout("Bye", 24, Rect(0, 0, 400, 100), TextAnchor::MiddleCenter, true, out);
    EXPECT_TRUE(TextLayout::FontFiles().empty());
    // Counts the whole log: when no font opens, neither the separate files nor the characters add
    // lines of their own.
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].text.find("Text: no font found"), std::string::npos);

    TextLayout::Layout("Hello 世界", 24, Rect(0, 0, 400, 100), TextAnchor::MiddleCenter, true, out);
    ASSERT_EQ(out.quads.size(), 7u) << "a box for each character but the space";
    for (const GlyphQuad& q : out.quads) EXPECT_TRUE(q.missing);
    EXPECT_TRUE(out.fits);

    // A font of the chain that cannot be opened is named and left out; the
    // next one serves.
    const std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    TextLayout::UseFonts({"/nonexistent/Sans.ttf", latin});
    Log::ClearLines();
    // This call is what opens the chain and writes the message counted on the next line.
    EXPECT_EQ(TextLayout::FontFiles(), std::vector<std::string>{latin});
    EXPECT_EQ(Log::Count("Text: cannot open the font /nonexistent/Sans.ttf"), 1u);
    TextLayout::Layout("Hello", 24, Rect(0, 0, 400, 100), TextAnchor::MiddleCenter, true, out);
    ASSERT_EQ(out.quads.size(), 5u);
    for (const GlyphQuad& q : out.quads) EXPECT_FALSE(q.missing);
}

// Kanji have other strokes in Japanese than in Chinese: a Japanese text takes
// its CJK characters from the Japanese font, its Latin ones from the Latin
// font as every language does, and the others draw as they always did.
TEST(TextLayout, JapaneseTextsTakeJapaneseLetterFormsAndOtherTextsKeepTheirs) {
    const std::map<std::string, std::string> japanese = Captions("japanese");
    // Both captions must consist of CJK characters alone, because the loops below expect a single
    // font for every quad; a Latin letter added to either would come from the Latin font and fail
    // the test.
    const std::string caption = japanese.at("intro_8") + japanese.at("pause_restart");  // 海, 直
    const std::string chinese = Captions("chinese").at("intro_8");
    const Rect box(0, 0, 2000, 200);
    TextLines before, asChinese, asJapanese, after;
    TextLayout::Layout(chinese, 40, box, TextAnchor::UpperLeft, false, before);
    TextLayout::Layout(caption, 40, box, TextAnchor::UpperLeft, false, asChinese);
    for (const std::string& font : FontsOf(asChinese)) EXPECT_EQ(font, kChineseFont);

    TextLayout::UseLanguage(TextLanguage::Japanese);
    EXPECT_EQ(TextLayout::Language(), TextLanguage::Japanese);
    TextLayout::Layout(caption, 40, box, TextAnchor::UpperLeft, false, asJapanese);
    // The language changes the font of a character, not the number of quads.
    ASSERT_EQ(asJapanese.quads.size(), asChinese.quads.size());
    for (const std::string& font : FontsOf(asJapanese)) EXPECT_EQ(font, kJapaneseFont);
    EXPECT_TRUE(asJapanese.fits);
    // The same kanji, drawn in the other font's strokes.
    TextLines one;
    for (const char* kanji : {"海", "直", "道"}) {
        SCOPED_TRACE(kanji);
        TextLayout::Layout(kanji, 64, box, TextAnchor::UpperLeft, false, one);
        ASSERT_EQ(one.quads.size(), 1u);
        const std::vector<uint8_t> inJapanese = BitmapUnder(one.quads[0]);
        TextLayout::UseLanguage(TextLanguage::Other);
        TextLayout::Layout(kanji, 64, box, TextAnchor::UpperLeft, false, one);
        EXPECT_NE(BitmapUnder(one.quads[0]), inJapanese);
        // Puts Japanese back for the next pass and for the mixed text after the loop.
        TextLayout::UseLanguage(TextLanguage::Japanese);
    }
    // Latin letters in a Japanese text stay the Latin font's.
    TextLayout::Layout("Lv.3 クマ", 40, box, TextAnchor::UpperLeft, false, one);
    // The space has no quad, so four Latin glyphs and two kana remain. The parentheses round the
    // expected vector keep the macro from splitting it at its commas.
    EXPECT_EQ(FontsOf(one),
              (std::vector<std::string>{kLatinFont, kLatinFont, kLatinFont, kLatinFont, kJapaneseFont, kJapaneseFont}));

    // Back in another language, Chinese draws as before.
    TextLayout::UseLanguage(TextLanguage::Other);
    TextLayout::Layout(chinese, 40, box, TextAnchor::UpperLeft, false, after);
    // Also shows that the Japanese glyphs drawn in between did not move the Chinese ones in the
    // atlas, since the coordinates are compared too.
    EXPECT_TRUE(SameQuads(before, after));
    EXPECT_FALSE(Log::Contains("Text:"));
}

// A text given its own language keeps that language's letter forms whichever
// is in use; a text that only contains it follows the language.
TEST(TextLayout, ATextGivenItsOwnLanguageKeepsItsLetterForms) {
    const Rect box(0, 0, 900, 200);
    TextLines one;
    // The setting applies to a whole text that matches exactly: "日本語です" begins with this one but
    // still follows the language in use.
    TextLayout::UseLanguageFor("日本語", TextLanguage::Japanese);
    TextLayout::UseLanguageFor("中文", TextLanguage::Other);
    const struct {
        TextLanguage inUse;
        const char* text;
        const char* font;
    } cases[] = {
        {TextLanguage::Other, "日本語", kJapaneseFont},   {TextLanguage::Other, "日本語です", kChineseFont},
        {TextLanguage::Japanese, "日本語", kJapaneseFont}, {TextLanguage::Japanese, "中文", kChineseFont},
        {TextLanguage::Japanese, "中文の", kJapaneseFont},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayout::UseLanguage(c.inUse);
        TextLayout::Layout(c.text, 40, box, TextAnchor::UpperLeft, false, one);
        // The first character is enough, as it is a kanji that either CJK font can draw, so its
        // font shows which language was applied.
        EXPECT_EQ(FontsOf(one).front(), c.font);
    }
    // Given again, the last word holds; starting the text state again forgets it.
    TextLayout::UseLanguageFor("日本語", TextLanguage::Other);
    TextLayout::UseLanguage(TextLanguage::Other);
    TextLayout::Layout("日本語", 40, box, TextAnchor::UpperLeft, false, one);
    EXPECT_EQ(FontsOf(one).front(), kChineseFont);
    // Set to Japanese once more so the reset has something to forget; with Other still set, the
    // Chinese font would be expected either way. The empty list in UseFonts brings back the
    // default fonts.
    TextLayout::UseLanguageFor("日本語", TextLanguage::Japanese);
    TextLayout::UseFonts({});
    TextLayout::Layout("日本語", 40, box, TextAnchor::UpperLeft, false, one);
    EXPECT_EQ(FontsOf(one).front(), kChineseFont);
}

TEST(TextLayout, AJapaneseFontThatWillNotOpenIsLoggedOnceAndJapaneseDrawsInTheOtherFonts) {
    const std::map<std::string, std::string> japanese = Captions("japanese");
    const Rect box(0, 0, 900, 600);
    // The second list names the Japanese fonts; the empty first one keeps the default chain, so
    // the other fonts can still draw these captions.
    TextLayout::UseFonts({}, {"/nonexistent/Gothic.ttf"});
    TextLines asOther, asJapanese;
    for (const char* key : {"intro_8", "mailbox_text", "pause_restart"}) {
        SCOPED_TRACE(key);
        TextLayout::UseLanguage(TextLanguage::Other);
        TextLayout::Layout(japanese.at(key), 36, box, TextAnchor::MiddleCenter, true, asOther);
        TextLayout::UseLanguage(TextLanguage::Japanese);
        TextLayout::Layout(japanese.at(key), 36, box, TextAnchor::MiddleCenter, true, asJapanese);
        EXPECT_TRUE(SameQuads(asOther, asJapanese));
        for (const GlyphQuad& q : asJapanese.quads) EXPECT_FALSE(q.missing);
    }
    EXPECT_EQ(Log::Count("Text: cannot open the Japanese font /nonexistent/Gothic.ttf"), 1u);
    // The broader count shows that the failed font is the only complaint: no character ended up
    // without a glyph.
    EXPECT_EQ(Log::Count("Text:"), 1u);
    // Starting the text state again starts it in the other languages' forms.
    TextLayout::UseFonts({});
    EXPECT_EQ(TextLayout::Language(), TextLanguage::Other);
}

TEST(TextLayout, TheSameInputGivesTheSameQuadsAndTheAtlasChangesOnlyForNewGlyphs) {
    const std::string german = Captions("german").at("intro_1");
    const std::string japanese = Captions("japanese").at("mailbox_text");
    const Rect box(10, 20, 300, 400);
    int w = 0, h = 0;
    uint64_t v0 = 0, v1 = 0, v2 = 0;
    TextLayout::Atlas(w, h, v0);

    TextLines first, again, other;
    TextLayout::Layout(german, 28, box, TextAnchor::MiddleCenter, true, first);
    TextLayout::Atlas(w, h, v1);
    EXPECT_NE(v1, v0) << "new glyphs were drawn into the atlas";
    // Another text is laid out in between, so the repeat has to hold after more glyphs have joined
    // the atlas.
    TextLayout::Layout(japanese, 28, box, TextAnchor::MiddleCenter, true, other);
    TextLayout::Layout(german, 28, box, TextAnchor::MiddleCenter, true, again);
    EXPECT_TRUE(SameQuads(first, again));
    // Sizes are taken in whole pixels.
    TextLayout::Layout(german, 27.8f, box, TextAnchor::MiddleCenter, true, again);
    EXPECT_TRUE(SameQuads(first, again));
    // Read again because the Japanese caption has added glyphs since v1 was first taken.
    TextLayout::Atlas(w, h, v1);
    TextLayout::Layout(german, 28.3f, box, TextAnchor::MiddleCenter, true, again);
    TextLayout::Atlas(w, h, v2);
    EXPECT_EQ(v1, v2) << "no glyph was added";

    // A fresh process state laying out the same texts gives the same quads,
    // and a version the renderer has not seen.
    TextLayout::UseFonts({});
    TextLines fresh;
    TextLayout::Layout(german, 28, box, TextAnchor::MiddleCenter, true, fresh);
    // The atlas coordinates agree because this caption is the first text drawn in both runs, so
    // its glyphs are placed in the same order from an empty atlas.
    EXPECT_TRUE(SameQuads(first, fresh));
    uint64_t v3 = 0;
    TextLayout::Atlas(w, h, v3);
    // The version goes on rising across a reset instead of starting over, so an old number never
    // stands for the new contents.
    EXPECT_GT(v3, v2);
}

TEST(TextLayout, AFullAtlasDrawsTheRestAsBoxesAfterOneLogLineUntilItStartsAgainAfterARead) {
    // Ideographs at the largest size: a few rows of them fill the atlas.
    std::string text;
    // Encodes 40 consecutive code points by hand as three-byte UTF-8, the form for U+0800 to
    // U+FFFF. U+4E00 gives 0xE0 | 4, 0x80 | 0x38 and 0x80 | 0, which is E4 B8 80.
    for (char32_t c = U'\u4E00'; c < U'\u4E00' + 40; ++c) {
        const auto cp = static_cast<uint32_t>(c);
        text += static_cast<char>(0xE0 | (cp >> 12));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    }
    TextLines out;
    TextLayout::Layout(text, 512, Rect(0, 0, 30000, 1000), TextAnchor::UpperLeft, false, out);
    // The same characters at another size need glyphs of their own, so this asks the full atlas
    // for more room, yet the log still has one line.
    TextLayout::Layout(text, 400, Rect(0, 0, 30000, 1000), TextAnchor::UpperLeft, false, out);
    EXPECT_EQ(Log::Count("Text: the glyph atlas is full"), 1u);

    TextLayout::Layout(text, 512, Rect(0, 0, 30000, 1000), TextAnchor::UpperLeft, false, out);
    // Characters without room keep their quads as boxes, so the count stays at 40.
    ASSERT_EQ(out.quads.size(), 40u);
    size_t drawn = 0;
    while (drawn < out.quads.size() && !out.quads[drawn].missing) ++drawn;
    EXPECT_GT(drawn, 4u);
    EXPECT_LT(drawn, 40u);
    // The glyphs that found room are exactly the first ones; after the first box nothing more is
    // drawn.
    for (size_t i = drawn; i < out.quads.size(); ++i) EXPECT_TRUE(out.quads[i].missing) << i;
    for (size_t i = 0; i < drawn; ++i) {
        const GlyphQuad& a = out.quads[i];
        EXPECT_GE(a.u0, 0);
        EXPECT_GE(a.v0, 0);
        EXPECT_LE(a.u1, 1);
        EXPECT_LE(a.v1, 1);
        EXPECT_GT(InkUnder(a), 0);
        for (size_t j = 0; j < i; ++j) {
            const GlyphQuad& b = out.quads[j];
            // Two rectangles are apart if one ends before the other begins on either axis.
            // Touching edges are allowed, since the end coordinate is not part of the quad.
            const bool apart = a.u1 <= b.u0 || b.u1 <= a.u0 || a.v1 <= b.v0 || b.v1 <= a.v0;
            EXPECT_TRUE(apart) << i << " and " << j << " share texels";
        }
    }

    // The next layout after the renderer has read the full atlas empties it:
    // the glyphs in use are drawn again.
    int w = 0, h = 0;
    uint64_t before = 0, after = 0;
    TextLayout::Atlas(w, h, before);
    // The last three bytes are one whole character, the fortieth, which was a box in the layout
    // above.
    TextLayout::Layout(text.substr(text.size() - 3), 512, Rect(0, 0, 1000, 1000), TextAnchor::UpperLeft, false, out);
    ASSERT_EQ(out.quads.size(), 1u);
    EXPECT_FALSE(out.quads[0].missing) << "the last ideograph had no room before";
    EXPECT_GT(InkUnder(out.quads[0]), 0);
    EXPECT_LT(out.quads[0].u0, 0.01f) << "drawn at the start of an empty atlas";
    EXPECT_LT(out.quads[0].v0, 0.01f);
    // Only once: the next glyph goes beside it.
    const GlyphQuad ideograph = out.quads[0];
    TextLayout::Layout("a", 30, Rect(0, 0, 1000, 1000), TextAnchor::UpperLeft, false, out);
    EXPECT_GE(out.quads.at(0).u0, ideograph.u1);
    // Texts shaped before are shaped again, for the glyphs' new places.
    const GlyphQuad letter = out.quads[0];
    TextLayout::Layout(text, 512, Rect(0, 0, 30000, 1000), TextAnchor::UpperLeft, false, out);
    ASSERT_FALSE(out.quads.at(0).missing);
    // The first ideograph used to sit at the start of the atlas. Finding it to the right of the
    // letter shows that its old coordinates were not reused.
    EXPECT_GE(out.quads[0].u0, letter.u1);
    TextLayout::Atlas(w, h, after);
    EXPECT_GT(after, before);
    // The 40 ideographs do not fit this time either, but the message is not repeated after the
    // atlas has started again.
    EXPECT_EQ(Log::Count("Text: the glyph atlas is full"), 1u);
}
