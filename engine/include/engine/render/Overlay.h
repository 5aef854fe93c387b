#pragma once
// Immediate-mode labels: drawn from OnOverlay each frame, recorded so that
// tests and the runner can read what was on screen. The list starts empty at
// the overlay step of every frame. A label's rectangle is in screen pixels
// from the top left corner, y growing downwards, as immediate-mode layouts go.
#include <string>
#include <vector>

#include "engine/math/Bounds.h"

namespace engine {

struct OverlayLabel {
    Rect rect;
    std::string text;
    int fontSize = 0;
};

class Overlay {
public:
    static void Label(const Rect& rect, std::string text, int fontSize = 0);
    static const std::vector<OverlayLabel>& Labels();
};

}  // namespace engine
