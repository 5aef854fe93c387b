/*
 * Turns a frame in memory into a PNG file on disk. WritePng checks the buffer and handles the
 * temporary file, Encode owns the libpng structures and the row buffer, and WriteRows feeds libpng
 * one row at a time. A libpng failure travels back as false, with its message in the string that
 * WritePng adds to its reason.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace engine::render {

namespace {
// libpng requires an error handler not to return, so the message is copied out first and the jump
// then lands in WriteRows.
void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back here; nothing in this frame needs
// destroying on the way, the row buffer is the caller's.
bool WriteRows(png_structp png, png_infop info, FILE* f, int width, int height, const std::vector<uint8_t>& rgba,
               std::vector<png_byte>& row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            // Four source bytes become three: pixel 2 is read from bytes 8 to 10 and stored at 6
            // to 8, its alpha skipped.
            row[static_cast<size_t>(x) * 3] = src[x * 4];
            row[static_cast<size_t>(x) * 3 + 1] = src[x * 4 + 1];
            row[static_cast<size_t>(x) * 3 + 2] = src[x * 4 + 2];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

// The row buffer lives here, outside the frame the jump returns to, so it is freed normally after
// an error. The destroy call accepts null structures, so a failed creation needs no separate path.
bool Encode(FILE* f, int width, int height, const std::vector<uint8_t>& rgba, std::string& pngError) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    bool ok = png && info && WriteRows(png, info, f, width, height, rgba, row);
    png_destroy_write_struct(&png, &info);
    return ok;
}
}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    // A 2 x 2 frame needs 16 bytes; a longer buffer passes and its excess is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no frame has been drawn";
        return false;
    }
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot write '" + path + "'";
        return false;
    }
    std::string pngError;
    bool ok = Encode(f, width, height, rgba, pngError);
    // Closing flushes buffered bytes, so a full disk may only show here.
    bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!ok || !closed) {
        std::filesystem::remove(temp, ec);
        error = "cannot write '" + path + "'" + (pngError.empty() ? "" : ": " + pngError);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace engine::render
