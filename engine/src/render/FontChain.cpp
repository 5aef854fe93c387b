// Each font file is read once into memory and shared by its FreeType face
// (for rasterising) and its HarfBuzz face (for shaping), so both see the same
// bytes and the file is not kept open.
#include "render/FontChain.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <fstream>
#include <iterator>

namespace engine::text {

// The FreeType face and the HarfBuzz blob point into data without copying it, so the bytes must
// not be resized or freed while either is alive. Members are destroyed after the destructor's
// body, so data outlasts both handles.
struct FontChain::Font {
    std::vector<char> data;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    // The sizes last set on the FreeType face and on the HarfBuzz font, kept apart because Render
    // and Shape may be asked for different ones. 0 means no size has been set.
    int rasterSize = 0, shapeSize = 0;

    ~Font() {
        if (hbFont) hb_font_destroy(hbFont);
        if (hbFace) hb_face_destroy(hbFace);
        if (blob) hb_blob_destroy(blob);
        if (face) FT_Done_Face(face);
    }
};

namespace {

bool ReadFile(const std::string& path, std::vector<char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as unreadable, so Add never hands FreeType a block of no bytes.
    return !in.bad() && !out.empty();
}

}  // namespace

FontChain::FontChain(const std::vector<std::string>& files) {
    // Without FreeType the files are reported as failed and buffer_ stays null. A later Add also
    // fails, on the null library_, before it reads anything.
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        failed_ = files;
        return;
    }
    buffer_ = hb_buffer_create();
    for (const std::string& path : files) Add(path);
}

int FontChain::Add(const std::string& path) {
    // A failed step below returns with this local still owning whatever was opened, and its
    // destructor releases it. The checks run in order: the face must have opened before it can be
    // asked whether it is scalable.
    auto font = std::make_unique<Font>();
    // Only outline fonts: a bitmap-only face cannot be drawn at every size.
    if (!library_ || !ReadFile(path, font->data) ||
        FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(font->data.data()),
                           static_cast<FT_Long>(font->data.size()), 0, &font->face) != 0 ||
        !FT_IS_SCALABLE(font->face)) {
        failed_.push_back(path);
        return -1;
    }
    // READONLY makes the blob refer to the bytes in place. Moving the unique_ptr into fonts_ below
    // leaves the Font itself, and so the bytes, where they are.
    font->blob = hb_blob_create(font->data.data(), static_cast<unsigned>(font->data.size()),
                                HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    font->hbFace = hb_face_create(font->blob, 0);
    font->hbFont = hb_font_create(font->hbFace);
    // Only the first font sets the metrics, so adding fallbacks later does not shift lines already
    // laid out. Font units are divided by the em: an ascender of 800 in a font of 1000 units
    // becomes 0.8.
    if (fonts_.empty()) {
        const FT_Face f = font->face;
        const float em = static_cast<float>(f->units_per_EM);
        metrics_.ascender = static_cast<float>(f->ascender) / em;
        metrics_.descender = static_cast<float>(-f->descender) / em;
        metrics_.lineHeight = static_cast<float>(f->height) / em;
        // A line is never shorter than its ascent and descent together: 0.9 and 0.3 with a stated
        // height of 1.0 give 1.2.
        if (metrics_.lineHeight < metrics_.ascender + metrics_.descender)
            metrics_.lineHeight = metrics_.ascender + metrics_.descender;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        if (os2 && os2->xAvgCharWidth > 0) metrics_.averageAdvance = static_cast<float>(os2->xAvgCharWidth) / em;
    }
    fonts_.push_back(std::move(font));
    files_.push_back(path);
    return Count() - 1;
}

FontChain::~FontChain() {
    // The faces must be released before the library: FT_Done_FreeType destroys the faces it still
    // holds, and each Font would then release its face a second time.
    fonts_.clear();
    if (buffer_) hb_buffer_destroy(buffer_);
    if (library_) FT_Done_FreeType(library_);
}

int FontChain::Count() const { return static_cast<int>(fonts_.size()); }

bool FontChain::Has(int font, uint32_t codePoint) const {
    // FreeType answers index 0, the missing glyph, for a character the font does not map. The font
    // index is not checked and must lie in [0, Count()).
    return FT_Get_Char_Index(fonts_[static_cast<size_t>(font)]->face, codePoint) != 0;
}

void FontChain::Shape(int font, int pixelSize, const uint32_t* text, size_t textLength, size_t start,
                      size_t length, std::vector<ShapedGlyph>& out) {
    Font& f = *fonts_[static_cast<size_t>(font)];
    if (f.shapeSize != pixelSize) {
        // 26.6 fixed point: positions come back in 64ths of a pixel.
        hb_font_set_scale(f.hbFont, pixelSize * 64, pixelSize * 64);
        f.shapeSize = pixelSize;
    }
    // One buffer serves each run, so the glyphs of the last run have to go first.
    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_codepoints(buffer_, text, static_cast<int>(textLength), static_cast<unsigned>(start),
                             static_cast<int>(length));
    // Every language the game speaks runs left to right; the script is
    // guessed from the run so that marks and CJK forms are shaped right.
    hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer_);
    hb_shape(f.hbFont, buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        // After shaping, codepoint holds a glyph index in this font and no longer a character. It
        // is the number Render takes.
        g.glyph = info[i].codepoint;
        g.cluster = info[i].cluster;
        g.advance = static_cast<float>(pos[i].x_advance) / 64.0f;
        g.xOffset = static_cast<float>(pos[i].x_offset) / 64.0f;
        g.yOffset = static_cast<float>(pos[i].y_offset) / 64.0f;
        out.push_back(g);
    }
}

bool FontChain::Render(int font, uint32_t glyph, int pixelSize, GlyphImage& out) {
    Font& f = *fonts_[static_cast<size_t>(font)];
    if (f.rasterSize != pixelSize) {
        if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        // Recorded only once FreeType has accepted the size, so a refused size is tried again at
        // the next call.
        f.rasterSize = pixelSize;
    }
    // Light hinting moves outlines only vertically, so the bitmaps keep the
    // unhinted advances HarfBuzz shaped with.
    if (FT_Load_Glyph(f.face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
    const FT_GlyphSlot slot = f.face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    // GlyphAtlas::Add can decode just these two layouts, a byte or a bit per pixel.
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    out.buffer = b.buffer;
    out.width = static_cast<int>(b.width);
    out.rows = static_cast<int>(b.rows);
    out.pitch = b.pitch;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.oneBitPerPixel = b.pixel_mode == FT_PIXEL_MODE_MONO;
    return true;
}

}  // namespace engine::text
