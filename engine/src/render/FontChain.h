#pragma once
// The fonts text is drawn with, kept behind one small face so that FreeType
// and HarfBuzz stay inside the text sources: which font has a character,
// shaping a run in one font, and one glyph rasterised at a pixel size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct hb_buffer_t;

namespace engine::text {

struct ShapedGlyph {
    uint32_t glyph = 0;
    // Index of the first character of the glyph's cluster in the shaped text.
    uint32_t cluster = 0;
    // Pixels at the size shaped.
    float advance = 0, xOffset = 0, yOffset = 0;
};

// A rendered glyph as FreeType holds it: valid until the next call into the
// chain. `top` is the bitmap's top row above the baseline.
struct GlyphImage {
    const uint8_t* buffer = nullptr;
    int width = 0, rows = 0, pitch = 0;
    int left = 0, top = 0;
    bool oneBitPerPixel = false;
};

// Vertical metrics and a typical advance, in ems, of the chain's first font
// (or plain proportions when there is none).
struct FontMetrics {
    float ascender = 0.8f;
    float descender = 0.2f;  // below the baseline, positive
    float lineHeight = 1.0f;
    float averageAdvance = 0.5f;
};

class FontChain {
public:
    // Opens each file that can be opened; the rest are skipped and listed in
    // Failed().
    explicit FontChain(const std::vector<std::string>& files);
    // Opens one more font after those open: its index, or -1 when it cannot
    // be opened (then it is listed in Failed()).
    int Add(const std::string& file);
    ~FontChain();
    FontChain(const FontChain&) = delete;
    FontChain& operator=(const FontChain&) = delete;

    int Count() const;
    const std::vector<std::string>& Files() const { return files_; }
    const std::vector<std::string>& Failed() const { return failed_; }
    FontMetrics Metrics() const { return metrics_; }

    bool Has(int font, uint32_t codePoint) const;
    // Shapes text[start, start + length) in one font, the rest of the
    // `textLength` characters as context, appending to `out` with clusters
    // indexing `text`.
    void Shape(int font, int pixelSize, const uint32_t* text, size_t textLength, size_t start, size_t length,
               std::vector<ShapedGlyph>& out);
    // False when FreeType cannot render the glyph.
    bool Render(int font, uint32_t glyph, int pixelSize, GlyphImage& out);

private:
    struct Font;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::vector<std::string> files_, failed_;
    FontMetrics metrics_;
    FT_LibraryRec_* library_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
};

}  // namespace engine::text
