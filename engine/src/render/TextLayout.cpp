#include "engine/render/TextLayout.h"

namespace engine {

void TextLayout::Layout(std::string_view utf8, float px, const Rect& box, TextAnchor, bool, TextLines& out) {
    out.quads.clear();
    float x = box.XMin();
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80 || c == ' ') { if (c == ' ') x += px * 0.5f; continue; }
        out.quads.push_back({Rect(x, box.Center().y - px * 0.35f, px * 0.5f, px * 0.7f), 0, 0, 0, 0, true});
        x += px * 0.6f;
    }
    out.lineCount = out.quads.empty() ? 0 : 1;
    out.bounds = Rect(box.XMin(), box.Center().y - px * 0.5f, x - box.XMin(), px);
    out.fits = x <= box.XMax();
}
const std::vector<uint8_t>& TextLayout::Atlas(int& w, int& h, uint64_t& version) {
    static std::vector<uint8_t> atlas(1, 255);
    w = 1; h = 1; version = 1;
    return atlas;
}
std::vector<std::string> TextLayout::FontFiles() { return {}; }
bool TextLayout::Fits(std::string_view t, float px, const Rect& box, bool wrap) {
    TextLines l;
    Layout(t, px, box, TextAnchor::MiddleCenter, wrap, l);
    return l.fits;
}

}  // namespace engine
