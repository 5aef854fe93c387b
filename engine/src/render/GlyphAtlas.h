#pragma once
// One texture's worth of glyph coverage, packed in shelves: glyphs go left to
// right along the current shelf, and a glyph that does not fit starts a new
// shelf under it. The size is fixed, so a glyph never moves once placed.
#include <cstdint>
#include <vector>

#include "render/FontChain.h"

namespace engine::text {

struct AtlasSlot {
    int x = 0, y = 0, width = 0, height = 0;  // texels, y from the first row
};

class GlyphAtlas {
public:
    GlyphAtlas(int width, int height);

    // Copies the image in; false when there is no room left.
    bool Add(const GlyphImage& image, AtlasSlot& slot);
    // Empty again, at the same size and a new version.
    void Clear();

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    uint64_t Version() const { return version_; }

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine::text
