#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"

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

// Fits a screen canvas laid out for a reference screen onto the real one:
// the canvas's object is scaled by s = min(W / refW, H / refH) and the
// reference rectangle centred on the screen, so that every element's
// ScreenRect() is in the screen's own pixels (what is drawn and what a touch
// hits). On the reference screen the object keeps scale 1 at the origin.
//
// On a screen narrower than the reference's shape (a phone held upright)
// fitting the width leaves everything small: `matchHeight` (0 to 1) moves
// the scale that far from the width's fit towards the height's, on a log
// scale (0.5 is their geometric mean). The canvas then shows less than the
// reference's width: the room across is negative, and the elements anchored
// to the sides come in by it, those stretched across shrink with it.
//
// `shorterSide` scales by the screen's shorter side against the
// reference's shorter one instead, s = min(W, H) / min(refW, refH), so the
// canvas always shows at least a square of the reference's shorter side:
// upright, square and small windows keep their letters as large as that
// square allows (a 450 x 760 window gets 0.42 by it, where fitting the width
// gave 0.23), and what is laid out within the square stays on the screen.
// Screens of the reference's shape or wider scale as the plain fit. It
// takes the place of `matchHeight`.
//
// `minimumScale` is the least scale, below which the canvas's smallest
// letters could not be read, as far as the screen still shows
// `minimumShown` canvas units (when above 0) on its shorter side: a window
// too small for the reference's square at that scale shows less of it (its
// room is below 0 on that axis, as a matched height's is across), but no
// less than what its panels are laid out within; a smaller window still
// draws smaller letters rather than cut its panels.
class CanvasScaler : public Component {
public:
    Vector2 referenceResolution{1920, 1080};
    float matchHeight = 0;
    bool shorterSide = false;
    float minimumScale = 0;
    float minimumShown = 0;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override { Apply(); }
    void OnEnable() override { Apply(); }
    void OnUpdate() override { Apply(); }
    void OnPreRender() override { Apply(); }

    // The scale the screen gives, and where the reference rectangle's
    // bottom-left corner lands.
    float ScaleFactor() const;
    Vector2 Offset() const;
    // Where a point given on the reference screen lands on the screen, as a
    // scaled canvas places it (for input written against the reference).
    static Vector2 FromReference(Vector2 point, Vector2 reference = {1920, 1080});
    // Where this canvas puts a point of its reference rectangle.
    Vector2 ToScreen(Vector2 point) const;
    // The canvas units the screen shows beyond the reference on each axis
    // (the width's is below 0 when the scale matches the height in part):
    // where anchored and stretched elements go.
    Vector2 ExtraRoom() const;
    // Sets the transform when the screen or the reference changed since the
    // last time (a transform nobody changes is never written), and fits the
    // canvas's anchored and stretched elements to the room the screen gives
    // when that room changed or elements were made since (a popup's rows, a
    // spawned template).
    void Apply();

private:
    Vector2 appliedScreen_{-1, -1};
    Vector2 appliedReference_{-1, -1};
    float appliedMatch_ = -1;
    bool appliedShorterSide_ = false;
    float appliedMinimum_ = -1;
    float appliedShown_ = -1;
    // The room the applied settings leave, worked out when they change.
    Vector2 appliedRoom_{0, 0};
    Vector2 fittedRoom_{-1, -1};
    uint64_t fittedMade_ = 0;
};

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
