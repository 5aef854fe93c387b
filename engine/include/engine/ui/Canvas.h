#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class Camera;

enum class CanvasRenderMode : int { ScreenOverlay = 0, ScreenCamera = 1, World = 2 };

// The root of a UI tree. Screen canvases take pointer hits; a higher sort
// order lies on top of a lower one.
class Canvas : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenOverlay;
    Ref<Camera> camera;
    int sortOrder = 0;

    void Fields(FieldVisitor& v) override;
};

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
