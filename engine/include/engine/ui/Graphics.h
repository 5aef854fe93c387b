#pragma once
// Visible UI elements. Nothing is drawn; their state is what the game writes
// and reads. A graphic with raycastTarget set takes pointer hits.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    void Fields(FieldVisitor& v) override;
};

class Image : public Graphic {
public:
    std::string sprite;

    void Fields(FieldVisitor& v) override;
    float FillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1;
};

// Where a text's lines sit in its rectangle.
enum class TextAnchor : int {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// Labels do not take hits unless asked, so a caption never shields the
// control under it. Lines wrap at the rectangle's width unless `wrap` is off.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;

    Text() { raycastTarget = false; }
    void Fields(FieldVisitor& v) override;
};

// Text placed in the 3D world.
class TextMesh : public Component {
public:
    std::string text;
    Color color = Color::White();
    float characterSize = 1;

    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
