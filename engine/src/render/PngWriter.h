#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

// RGBA8 rows from the top, written as an 8-bit RGB PNG (the frame is
// opaque). Written beside the target and renamed over it, so a reader never
// sees half a picture. False with a one-line reason.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace engine::render
