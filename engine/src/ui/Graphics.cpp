/*
 * Names the fields of the drawable UI components to a FieldVisitor, some with a range. Image and
 * Text pass on Graphic's fields first, while TextMesh names a colour of its own.
 */
#include "engine/ui/Graphics.h"

#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"

namespace engine {

BW_REGISTER_COMPONENT(Image);
BW_REGISTER_COMPONENT(Text);
BW_REGISTER_COMPONENT(TextMesh);

void Graphic::Fields(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v.Field("sprite", sprite);
    v.Field("fillAmount", fillAmount_, {0, 1});
}

// NaN and infinity become 0; other amounts are clamped, so 1.7 is stored as 1.
void Image::SetFillAmount(float amount) { fillAmount_ = math::IsFinite(amount) ? math::Clamp01(amount) : 0.0f; }

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize, kCount);
    v.Field("alignment", alignment);
    v.Field("wrap", wrap);
}

void TextMesh::Fields(FieldVisitor& v) {
    v.Field("text", text);
    v.Field("color", color);
    v.Field("characterSize", characterSize, {0, 1000});
}

}  // namespace engine
