#pragma once
// Provisional: replaced by the shaped layout.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/ui/Graphics.h"

namespace engine {

struct GlyphQuad {
    Rect rect;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool missing = false;
};
struct TextLines {
    std::vector<GlyphQuad> quads;
    Rect bounds;
    int lineCount = 0;
    bool fits = true;
};
class TextLayout {
public:
    static void Layout(std::string_view utf8, float pixelSize, const Rect& box, TextAnchor anchor, bool wrap, TextLines& out);
    static const std::vector<uint8_t>& Atlas(int& width, int& height, uint64_t& version);
    static std::vector<std::string> FontFiles();
    static bool Fits(std::string_view utf8, float pixelSize, const Rect& box, bool wrap);
};

}  // namespace engine
