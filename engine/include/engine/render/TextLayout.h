#pragma once
// Text as the renderer draws it: UTF-8 captions shaped into glyph quads over
// one glyph atlas. The fonts are a chain (a Latin font with Vietnamese marks,
// then a CJK font); each character comes from the first font that has it.
// Kanji are written with other strokes in Japanese than in Chinese, and the
// chain's CJK font has the Chinese ones: while the text language is Japanese
// CJK characters come first from a Japanese font.
//
// The state behind it (fonts, shaped texts, the atlas) is process-wide, made
// on first use and deterministic: the same inputs give the same quads.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/ui/Graphics.h"

namespace engine {

// A glyph's bitmap stands upright in the atlas: (u0, v0) is the texel at
// the rect's top-left corner, (u1, v1) past its bottom-right one.
struct GlyphQuad {
    Rect rect;                 // screen pixels, origin bottom left, y up
    float u0, v0, u1, v1;      // in the atlas, 0..1; v = 0 is the atlas's first row
    bool missing = false;      // no font has this character: drawn as a box
    int font = -1;             // the glyph's font, an index into FontFiles(); -1 for a box
};

// The language texts are drawn in, for the letter forms it writes with.
enum class TextLanguage : uint8_t { Other, Japanese };

struct TextLines {
    std::vector<GlyphQuad> quads;
    Rect bounds;               // the laid-out ink/advance extent, screen pixels
    int lineCount = 0;
    bool fits = true;          // every line inside the box (width and height)
};

class TextLayout {
public:
    // UTF-8 text in a box (screen pixels, origin bottom left) at a pixel size
    // (the em size): shaped with HarfBuzz run by run, each character from the
    // first font of the chain that has it; lines broken at '\n', and when
    // `wrap` at spaces or between any two CJK characters so that no line is
    // wider than the box (a word wider than the box is broken where it must);
    // the block placed by the anchor. Reuses `out`'s storage: steady calls
    // with the same input allocate nothing.
    //
    // Sizes are taken in whole pixels (1 to 512). Bytes that are not UTF-8
    // read as U+FFFD. An empty text fits; a text in a box of no size, or at
    // no size, gives no quads and does not fit.
    static void Layout(std::string_view utf8, float pixelSize, const Rect& box, TextAnchor anchor, bool wrap, TextLines& out);
    // Whether the text laid out so would fit its box.
    static bool Fits(std::string_view utf8, float pixelSize, const Rect& box, bool wrap);

    // The glyph atlas: one byte of coverage a texel, rows from the top;
    // `version` changes whenever glyphs were added, so the renderer uploads
    // it again only then. Its size never changes. Read it once a frame, after
    // laying out the frame's texts: when it has filled up, the first layout
    // after that read empties it and draws the glyphs in use again, so every
    // quad of a frame matches the atlas read at its end.
    static const std::vector<uint8_t>& Atlas(int& width, int& height, uint64_t& version);
    // The fonts opened: the chain's in the order they are tried, then the
    // Japanese ones, which are opened when a Japanese text is first laid out.
    static std::vector<std::string> FontFiles();

    // Texts laid out from now on take this language's letter forms; texts
    // already laid out stay as they were until laid out again. A Japanese
    // font that does not open is logged once and Japanese texts take the
    // chain's fonts.
    static void UseLanguage(TextLanguage language);
    static TextLanguage Language();
    // A text laid out exactly as given here takes this language's letter
    // forms whatever the language in use: a language's own name in a list of
    // languages ("日本語" in Japanese strokes in an English menu).
    static void UseLanguageFor(std::string_view text, TextLanguage language);

    // Replaces the chain of font files tried, in order, and the Japanese
    // fonts, and starts the text state again (fonts, shaped texts, atlas, the
    // characters already logged as missing, the language: Other, no text of
    // UseLanguageFor kept). Empty: the shipped ones. Tests use it; files that
    // do not open are left out.
    static void UseFonts(const std::vector<std::string>& files, const std::vector<std::string>& japanese = {});
};

}  // namespace engine
