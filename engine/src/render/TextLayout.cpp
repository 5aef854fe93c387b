// Text layout in two steps. Shaping (HarfBuzz, font by font) turns a text at
// a size into glyphs with advances, break opportunities and atlas slots, and
// is kept per (text, size): the renderer lays out every visible caption each
// drawn frame, so a steady frame only breaks lines and places quads, which
// allocates nothing once the output's storage has grown.
//
// Lines are broken after the shaping, on the shaped advances: the game's
// languages shape the same across a space or between two CJK characters as
// they do apart, so a line never needs shaping again.
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "render/FontChain.h"
#include "render/GlyphAtlas.h"

namespace engine {

namespace {

constexpr int kAtlasSize = 2048;
constexpr int kMaxPixelSize = 512;
// Past this many shaped texts the cache starts again, so that changing
// captions (a timer, a score) cannot grow it without end.
constexpr size_t kMaxShapedTexts = 4096;
// Advances are sums of 64ths of a pixel; this keeps a line that ends exactly
// at the box's edge inside it.
constexpr float kWidthSlack = 0.01f;

const std::vector<std::string>& ShippedFonts() {
    static const std::vector<std::string> files{
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    };
    return files;
}

// A gothic face, as the game's other fonts are sans-serif, with full-width
// kana as the CJK font has them, so that Japanese lines keep their lengths.
const std::vector<std::string>& ShippedJapaneseFonts() {
    static const std::vector<std::string> files{
        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    };
    return files;
}

bool IsSpace(uint32_t c) { return c == ' ' || c == 0x3000; }

bool IsCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) ||   // radicals
           (c >= 0x3000 && c <= 0x30FF) ||   // CJK punctuation, kana
           (c >= 0x3100 && c <= 0x31FF) ||   // bopomofo, hangul jamo, kana extensions
           (c >= 0x3200 && c <= 0x4DBF) ||   // enclosed, compatibility, extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||   // unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||   // hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||   // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||   // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);   // supplementary ideographs
}

// Closing marks stay with the character before them and opening marks with
// the one after, as CJK typesetting expects ("。" never starts a line).
bool NoBreakBefore(uint32_t c) {
    static constexpr std::u32string_view kClosing = U"、。，．！？：；）」』】〕〉》〗〙〛ー…‥々ゝゞヽヾ・ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ！）］｝｡｣､･";
    return kClosing.find(static_cast<char32_t>(c)) != std::u32string_view::npos;
}
bool NoBreakAfter(uint32_t c) {
    static constexpr std::u32string_view kOpening = U"（「『【〔〈《〖〘〚（［｛｢";
    return kOpening.find(static_cast<char32_t>(c)) != std::u32string_view::npos;
}

bool IsCombiningMark(uint32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool BreakBefore(const uint32_t* text, size_t i) {
    if (i == 0) return false;
    const uint32_t before = text[i - 1], at = text[i];
    if (IsSpace(before)) return !IsSpace(at);
    return IsCjk(before) && IsCjk(at) && !NoBreakBefore(at) && !NoBreakAfter(before);
}

// UTF-8 to code points: each byte that is not part of a valid character
// reads as U+FFFD, tabs as spaces, and the other control characters but the
// line break are left out.
void Decode(std::string_view utf8, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t n = TextUtil::Utf8CharBytes(utf8, pos);
        const auto lead = static_cast<unsigned char>(utf8[pos]);
        uint32_t c;
        if (n == 1) {
            c = lead < 0x80 ? lead : 0xFFFD;
        } else {
            c = lead & (0x7F >> n);
            for (size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[pos + i]) & 0x3F);
        }
        pos += n;
        if (c == '\t') c = ' ';
        if ((c < 0x20 && c != '\n') || c == 0x7F) continue;
        out.push_back(c);
    }
}

enum GlyphFlag : uint8_t { kClusterStart = 1, kBreakBefore = 2, kSpace = 4, kMissing = 8 };

struct GlyphSlot {
    text::AtlasSlot at;
    int left = 0, top = 0;
    int font = -1;
};

// One glyph of a shaped text, ready to place.
struct PlacedGlyph {
    float advance = 0, xOffset = 0, yOffset = 0;
    int32_t slot = -1;  // into TextState::slots; -1 draws nothing
    uint8_t flags = 0;
};

struct ShapedText {
    std::vector<PlacedGlyph> glyphs;
    // Glyph ranges of the '\n'-separated paragraphs, empty ones too.
    std::vector<std::pair<uint32_t, uint32_t>> paragraphs;
};

struct Line {
    uint32_t begin, end;
    float width;
};

class TextState {
public:
    TextState(const std::vector<std::string>& files, const std::vector<std::string>& japanese)
        : fonts_(files), atlas_(kAtlasSize, kAtlasSize), chainCount_(fonts_.Count()), japaneseFiles_(japanese) {
        if (fonts_.Count() == 0) {
            Log::Warning("Text: no font found (tried " + TextUtil::Join(files, ", ") +
                         "); every character is drawn as a box");
            return;
        }
        for (const std::string& f : fonts_.Failed()) Log::Warning("Text: cannot open the font " + f + "; left out");
    }

    const text::FontChain& Fonts() const { return fonts_; }
    const text::GlyphAtlas& Atlas() const { return atlas_; }

    // The renderer reads the atlas once a frame, after laying out the
    // frame's texts. Once it has read a full one, the next layout (the next
    // frame's first) empties the atlas and every text is shaped and drawn
    // again, so the glyphs in use come back in place of boxes and no quad
    // of a frame points at a glyph that was cleared.
    const text::GlyphAtlas& ReadAtlas() {
        restartOnNextLayout_ = atlasFull_;
        return atlas_;
    }
    void BeginLayout() {
        if (!restartOnNextLayout_) return;
        restartOnNextLayout_ = atlasFull_ = false;
        atlas_.Clear();
        slots_.clear();
        slotOf_.clear();
        shaped_.clear();
    }
    const GlyphSlot& Slot(int32_t i) const { return slots_[static_cast<size_t>(i)]; }

    const ShapedText& Shaped(std::string_view utf8, int size, TextLanguage language) {
        key_.clear();
        key_.push_back(static_cast<char>(size & 0xFF));
        key_.push_back(static_cast<char>(size >> 8));
        key_.push_back(static_cast<char>(language));
        key_.append(utf8);
        auto it = shaped_.find(key_);
        if (it != shaped_.end()) return it->second;
        if (shaped_.size() >= kMaxShapedTexts) shaped_.clear();
        ShapedText& t = shaped_[key_];
        language_ = language;
        Shape(utf8, size, t);
        return t;
    }

private:
    // The fonts CJK characters of a Japanese text are taken from first,
    // opened the first time one is needed: most players never need them.
    const std::vector<int>& JapaneseFonts() {
        if (!japaneseOpened_) {
            japaneseOpened_ = true;
            for (const std::string& file : japaneseFiles_) {
                const int font = fonts_.Add(file);
                if (font >= 0) japanese_.push_back(font);
                else
                    Log::Warning("Text: cannot open the Japanese font " + file +
                                 "; Japanese texts take the other fonts' letter forms");
            }
        }
        return japanese_;
    }

    int FontFor(uint32_t c) {
        if (language_ == TextLanguage::Japanese && IsCjk(c)) {
            for (const int font : JapaneseFonts())
                if (fonts_.Has(font, c)) return font;
        }
        for (int font = 0; font < chainCount_; ++font)
            if (fonts_.Has(font, c)) return font;
        return -1;
    }

    void Shape(std::string_view utf8, int size, ShapedText& out) {
        Decode(utf8, codePoints_);
        size_t begin = 0;
        for (size_t i = 0; i <= codePoints_.size(); ++i) {
            if (i < codePoints_.size() && codePoints_[i] != '\n') continue;
            const auto first = static_cast<uint32_t>(out.glyphs.size());
            ShapeParagraph(codePoints_.data() + begin, i - begin, size, out);
            out.paragraphs.emplace_back(first, static_cast<uint32_t>(out.glyphs.size()));
            begin = i + 1;
        }
    }

    void ShapeParagraph(const uint32_t* text, size_t length, int size, ShapedText& out) {
        fontOf_.assign(length, -1);
        for (size_t i = 0; i < length; ++i) {
            // A mark stays in its base's font when that font has it, so the
            // two are shaped together.
            if (i > 0 && IsCombiningMark(text[i]) && fontOf_[i - 1] >= 0 && fonts_.Has(fontOf_[i - 1], text[i])) {
                fontOf_[i] = fontOf_[i - 1];
            } else {
                fontOf_[i] = FontFor(text[i]);
            }
        }
        for (size_t start = 0; start < length;) {
            const int font = fontOf_[start];
            size_t end = start + 1;
            while (end < length && fontOf_[end] == font) ++end;
            if (font < 0) {
                for (size_t i = start; i < end; ++i) AddMissing(text, i, size, out);
            } else {
                run_.clear();
                fonts_.Shape(font, size, text, length, start, end - start, run_);
                for (size_t g = 0; g < run_.size(); ++g) {
                    const text::ShapedGlyph& s = run_[g];
                    PlacedGlyph p;
                    p.advance = s.advance;
                    p.xOffset = s.xOffset;
                    p.yOffset = s.yOffset;
                    p.slot = SlotFor(font, s.glyph, size);
                    if (g == 0 || run_[g - 1].cluster != s.cluster) p.flags |= kClusterStart;
                    if ((p.flags & kClusterStart) && BreakBefore(text, s.cluster)) p.flags |= kBreakBefore;
                    if (IsSpace(text[s.cluster])) p.flags |= kSpace;
                    if (p.slot == kNoRoom) p.flags |= kMissing;
                    out.glyphs.push_back(p);
                }
            }
            start = end;
        }
    }

    void AddMissing(const uint32_t* text, size_t i, int size, ShapedText& out) {
        const uint32_t c = text[i];
        // With no font at all one line has said so already.
        if (fonts_.Count() > 0 && loggedMissing_.insert(c).second) {
            char line[64];
            std::snprintf(line, sizeof line, "Text: no font has U+%04X; drawn as a box", static_cast<unsigned>(c));
            Log::Warning(line);
        }
        PlacedGlyph p;
        p.advance = fonts_.Metrics().averageAdvance * static_cast<float>(size);
        p.flags = kClusterStart | kMissing;
        if (BreakBefore(text, i)) p.flags |= kBreakBefore;
        if (IsSpace(c)) p.flags |= kSpace;
        out.glyphs.push_back(p);
    }

    static constexpr int32_t kNoRoom = -2;

    int32_t SlotFor(int font, uint32_t glyph, int size) {
        const uint64_t key = (static_cast<uint64_t>(font) << 48) | (static_cast<uint64_t>(size) << 32) | glyph;
        auto it = slotOf_.find(key);
        if (it != slotOf_.end()) return it->second;
        int32_t slot = -1;
        text::GlyphImage image;
        if (fonts_.Render(font, glyph, size, image) && image.width > 0 && image.rows > 0) {
            GlyphSlot s;
            s.left = image.left;
            s.top = image.top;
            s.font = font;
            if (atlas_.Add(image, s.at)) {
                slot = static_cast<int32_t>(slots_.size());
                slots_.push_back(s);
            } else {
                slot = kNoRoom;
                atlasFull_ = true;
                if (!atlasFullLogged_) {
                    Log::Warning("Text: the glyph atlas is full; glyphs not in it are drawn as boxes until it "
                                 "starts again with the glyphs in use");
                    atlasFullLogged_ = true;
                }
            }
        }
        slotOf_.emplace(key, slot);
        return slot;
    }

    text::FontChain fonts_;
    text::GlyphAtlas atlas_;
    // The chain is fonts_'s first chainCount_; the Japanese fonts follow.
    int chainCount_ = 0;
    std::vector<std::string> japaneseFiles_;
    std::vector<int> japanese_;
    bool japaneseOpened_ = false;
    TextLanguage language_ = TextLanguage::Other;  // of the text being shaped
    std::vector<GlyphSlot> slots_;
    std::unordered_map<uint64_t, int32_t> slotOf_;  // (font, glyph, size) -> slot
    std::unordered_map<std::string, ShapedText> shaped_;
    std::unordered_set<uint32_t> loggedMissing_;
    bool atlasFullLogged_ = false, atlasFull_ = false, restartOnNextLayout_ = false;
    // Scratch kept between calls, so that a steady call allocates nothing.
    std::string key_;
    std::vector<uint32_t> codePoints_;
    std::vector<int> fontOf_;
    std::vector<text::ShapedGlyph> run_;

public:
    std::vector<Line> lines;
};

std::mutex gMutex;
std::vector<std::string> gChain;     // empty: the shipped fonts
std::vector<std::string> gJapanese;  // empty: the shipped Japanese fonts
TextLanguage gLanguage = TextLanguage::Other;
// Texts that keep their own language's letter forms whatever gLanguage is.
std::vector<std::pair<std::string, TextLanguage>> gOwnLanguage;
std::unique_ptr<TextState> gState;
// Versions handed out by atlases already dropped, so that a new atlas never
// repeats a version the renderer has seen.
uint64_t gVersionBase = 0;

TextState& State() {
    if (!gState)
        gState = std::make_unique<TextState>(gChain.empty() ? ShippedFonts() : gChain,
                                             gJapanese.empty() ? ShippedJapaneseFonts() : gJapanese);
    return *gState;
}

// The advance width of glyphs [begin, end), spaces at the end left out: they
// hang past the edge.
float LineWidth(const ShapedText& t, uint32_t begin, uint32_t end) {
    while (end > begin && (t.glyphs[end - 1].flags & kSpace)) --end;
    float w = 0;
    for (uint32_t i = begin; i < end; ++i) w += t.glyphs[i].advance;
    return w;
}

// Greedy: each line takes glyphs until the next would cross the width, then
// goes back to the last break opportunity, or, when the line has none, to
// the start of the glyph cluster that crossed (keeping at least one).
void BreakParagraph(const ShapedText& t, uint32_t begin, uint32_t end, bool wrap, float maxWidth,
                    std::vector<Line>& lines) {
    if (!wrap || begin == end) {
        lines.push_back({begin, end, LineWidth(t, begin, end)});
        return;
    }
    uint32_t start = begin;
    while (start < end) {
        uint32_t lineEnd = end, lastBreak = start;
        float pen = 0;
        for (uint32_t i = start; i < end; ++i) {
            const PlacedGlyph& g = t.glyphs[i];
            if (i > start && (g.flags & kBreakBefore)) lastBreak = i;
            if (i > start && !(g.flags & kSpace) && pen + g.advance > maxWidth + kWidthSlack) {
                if (lastBreak > start) {
                    lineEnd = lastBreak;
                } else {
                    uint32_t k = i;
                    while (k > start && !(t.glyphs[k].flags & kClusterStart)) --k;
                    if (k == start) {
                        k = start + 1;
                        while (k < end && !(t.glyphs[k].flags & kClusterStart)) ++k;
                    }
                    lineEnd = k;
                }
                break;
            }
            pen += g.advance;
        }
        lines.push_back({start, lineEnd, LineWidth(t, start, lineEnd)});
        start = lineEnd;
    }
}

float AnchorX(const Rect& box, TextAnchor anchor, float width) {
    switch (static_cast<int>(anchor) % 3) {
        case 0: return box.x;
        case 1: return box.x + (box.width - width) * 0.5f;
        default: return box.x + box.width - width;
    }
}

// The top of a block this tall.
float AnchorTop(const Rect& box, TextAnchor anchor, float height) {
    switch (static_cast<int>(anchor) / 3) {
        case 0: return box.y + box.height;
        case 1: return box.y + (box.height + height) * 0.5f;
        default: return box.y + height;
    }
}

}  // namespace

void TextLayout::Layout(std::string_view utf8, float pixelSize, const Rect& area, TextAnchor anchor, bool wrap,
                        TextLines& out) {
    const Rect box(area.XMin(), area.YMin(), std::fabs(area.width), std::fabs(area.height));
    const int a = std::clamp(static_cast<int>(anchor), 0, 8);
    anchor = static_cast<TextAnchor>(a);
    out.quads.clear();
    out.lineCount = 0;
    out.fits = true;
    out.bounds = Rect(AnchorX(box, anchor, 0), AnchorTop(box, anchor, 0), 0, 0);
    if (utf8.empty()) return;
    if (!(box.width > 0 && box.height > 0 && pixelSize > 0 && std::isfinite(pixelSize))) {
        out.fits = false;
        return;
    }
    const int size = std::clamp(static_cast<int>(std::lround(std::min(pixelSize, 1e6f))), 1, kMaxPixelSize);

    std::lock_guard<std::mutex> lock(gMutex);
    TextState& s = State();
    s.BeginLayout();
    TextLanguage language = gLanguage;
    for (const auto& [text, own] : gOwnLanguage)
        if (text == utf8) language = own;
    const ShapedText& t = s.Shaped(utf8, size, language);
    s.lines.clear();
    for (const auto& [begin, end] : t.paragraphs) BreakParagraph(t, begin, end, wrap, box.width, s.lines);

    const text::FontMetrics m = s.Fonts().Metrics();
    const auto em = static_cast<float>(size);
    const float lineHeight = m.lineHeight * em, ascender = m.ascender * em;
    const float blockHeight = lineHeight * static_cast<float>(s.lines.size());
    const float top = AnchorTop(box, anchor, blockHeight);
    const float atlasW = static_cast<float>(s.Atlas().Width()), atlasH = static_cast<float>(s.Atlas().Height());
    float minX = 0, maxX = 0, widest = 0;
    for (size_t k = 0; k < s.lines.size(); ++k) {
        const Line& line = s.lines[k];
        // Whole pixels for the baseline and each glyph's origin keep the
        // atlas's texels on the screen's pixels.
        const float baseline = std::round(top - ascender - lineHeight * static_cast<float>(k));
        const float x0 = AnchorX(box, anchor, line.width);
        if (k == 0 || x0 < minX) minX = x0;
        if (k == 0 || x0 + line.width > maxX) maxX = x0 + line.width;
        widest = std::max(widest, line.width);
        float pen = x0;
        for (uint32_t i = line.begin; i < line.end; ++i) {
            const PlacedGlyph& g = t.glyphs[i];
            if (g.flags & kMissing) {
                if (!(g.flags & kSpace)) {
                    GlyphQuad q{Rect(pen + g.advance * 0.1f, baseline, g.advance * 0.8f, 0.7f * em), 0, 0, 0, 0, true};
                    out.quads.push_back(q);
                }
            } else if (g.slot >= 0) {
                const GlyphSlot& slot = s.Slot(g.slot);
                const float x = std::floor(pen + g.xOffset + 0.5f) + static_cast<float>(slot.left);
                const float y = baseline + std::round(g.yOffset) + static_cast<float>(slot.top - slot.at.height);
                GlyphQuad q;
                q.rect = Rect(x, y, static_cast<float>(slot.at.width), static_cast<float>(slot.at.height));
                q.u0 = static_cast<float>(slot.at.x) / atlasW;
                q.v0 = static_cast<float>(slot.at.y) / atlasH;
                q.u1 = static_cast<float>(slot.at.x + slot.at.width) / atlasW;
                q.v1 = static_cast<float>(slot.at.y + slot.at.height) / atlasH;
                q.font = slot.font;
                out.quads.push_back(q);
            }
            pen += g.advance;
        }
    }
    out.lineCount = static_cast<int>(s.lines.size());
    out.bounds = Rect(minX, top - blockHeight, maxX - minX, blockHeight);
    out.fits = widest <= box.width + kWidthSlack && blockHeight <= box.height + kWidthSlack;
}

bool TextLayout::Fits(std::string_view utf8, float pixelSize, const Rect& box, bool wrap) {
    thread_local TextLines lines;
    Layout(utf8, pixelSize, box, TextAnchor::UpperLeft, wrap, lines);
    return lines.fits;
}

const std::vector<uint8_t>& TextLayout::Atlas(int& width, int& height, uint64_t& version) {
    std::lock_guard<std::mutex> lock(gMutex);
    const text::GlyphAtlas& atlas = State().ReadAtlas();
    width = atlas.Width();
    height = atlas.Height();
    version = gVersionBase + atlas.Version();
    return atlas.Pixels();
}

std::vector<std::string> TextLayout::FontFiles() {
    std::lock_guard<std::mutex> lock(gMutex);
    return State().Fonts().Files();
}

void TextLayout::UseLanguage(TextLanguage language) {
    std::lock_guard<std::mutex> lock(gMutex);
    gLanguage = language;
}

void TextLayout::UseLanguageFor(std::string_view text, TextLanguage language) {
    std::lock_guard<std::mutex> lock(gMutex);
    for (auto& [known, own] : gOwnLanguage)
        if (known == text) {
            own = language;
            return;
        }
    gOwnLanguage.emplace_back(text, language);
}

TextLanguage TextLayout::Language() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLanguage;
}

void TextLayout::UseFonts(const std::vector<std::string>& files, const std::vector<std::string>& japanese) {
    std::lock_guard<std::mutex> lock(gMutex);
    gChain = files;
    gJapanese = japanese;
    gLanguage = TextLanguage::Other;
    gOwnLanguage.clear();
    if (gState) gVersionBase += gState->Atlas().Version() + 1;
    gState.reset();
}

}  // namespace engine
