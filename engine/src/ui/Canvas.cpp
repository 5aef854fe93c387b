#include "engine/ui/Canvas.h"

#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace engine {

BW_REGISTER_COMPONENT(Canvas);
BW_REGISTER_COMPONENT(CanvasGroup);

void Canvas::Fields(FieldVisitor& v) {
    v.Field("renderMode", renderMode);
    v.Field("camera", camera);
    v.Field("sortOrder", sortOrder);
}

void CanvasGroup::Fields(FieldVisitor& v) {
    v.Field("alpha", alpha, {0, 1});
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine
