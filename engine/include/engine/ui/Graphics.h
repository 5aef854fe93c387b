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

// Labels do not take hits unless asked, so a caption never shields the
// control under it.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;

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
