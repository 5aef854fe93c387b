/*
 * Packs glyph bitmaps from FreeType into a fixed array of coverage, one byte a texel. Add and
 * Clear both raise version_ when they change the pixels, so a holder of a copy can tell that it is
 * stale.
 */
#include "render/GlyphAtlas.h"

#include <algorithm>

namespace engine::text {

namespace {
// Empty texels around each glyph, so that filtering at a quad's edge never
// reads a neighbour.
constexpr int kPadding = 1;
}  // namespace

GlyphAtlas::GlyphAtlas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}

bool GlyphAtlas::Add(const GlyphImage& image, AtlasSlot& slot) {
    const int w = image.width + kPadding, h = image.rows + kPadding;
    // Refuses a glyph that even an empty atlas could not hold: at a width of 64 the widest image
    // is 62, with a texel spare on each side.
    if (w + kPadding > width_ || h + kPadding > height_) return false;
    if (shelfX_ + w + kPadding > width_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + kPadding > height_) return false;
    slot = {shelfX_ + kPadding, shelfY_ + kPadding, image.width, image.rows};
    for (int r = 0; r < image.rows; ++r) {
        // A negative pitch means FreeType stored the rows bottom up.
        const int source = image.pitch >= 0 ? r : image.rows - 1 - r;
        const uint8_t* row = image.buffer + static_cast<ptrdiff_t>(source) * (image.pitch >= 0 ? image.pitch : -image.pitch);
        uint8_t* dst = &pixels_[static_cast<size_t>(slot.y + r) * static_cast<size_t>(width_) + static_cast<size_t>(slot.x)];
        for (int c = 0; c < image.width; ++c) {
            // One-bit rows keep the leftmost pixel in the highest bit: column 10 is bit 5 of byte
            // 1.
            dst[c] = image.oneBitPerPixel ? ((row[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0) : row[c];
        }
    }
    // Advances by a single padding, since neighbours share the gap between them.
    shelfX_ += w;
    if (h > shelfHeight_) shelfHeight_ = h;
    ++version_;
    return true;
}

void GlyphAtlas::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++version_;
}

}  // namespace engine::text
