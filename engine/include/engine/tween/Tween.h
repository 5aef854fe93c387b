#pragma once
// Tweens: a value driven from its start to a target over a duration, after
// an optional delay, on scaled time (or real time when asked). The start value
// is read when the tween starts, after its delay. Tweens advance once a frame
// after the routines, in creation order, so of several tweens on one property
// the newest writes last. A tween whose target object (or component or
// material) has gone ends silently, without its completion callback.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

class Object;
class CanvasGroup;
class Image;
class Renderer;
class Material;

enum class Ease : int {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InSine, OutSine, InOutSine,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic,
    OutBounce,
};

// Eased progress for t in 0..1; 0 and 1 map to exactly 0 and 1. Back and
// elastic eases leave 0..1 in between.
float Evaluate(Ease ease, float t);

struct TweenData;

// A weak handle: every call is harmless once the tween has ended.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(std::weak_ptr<TweenData> data, std::uint32_t generation)
        : data_(std::move(data)), generation_(generation) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& OnComplete(std::function<void()> fn);
    // Unscaled: goes on at time scale 0.
    TweenHandle& SetRealTime(bool realTime = true);
    // Ends it now; with complete, it first jumps to its end value and runs
    // its completion callback.
    void Kill(bool complete = false);
    bool IsActive() const;

private:
    // The tween's record, or null once that tween has ended and its record
    // serves another.
    std::shared_ptr<TweenData> Lock() const;

    std::weak_ptr<TweenData> data_;
    std::uint32_t generation_ = 0;
};

class Tween {
public:
    static TweenHandle Move(Object* target, const Vector3& to, float duration);
    static TweenHandle MoveLocal(Object* target, const Vector3& to, float duration);
    static TweenHandle MoveX(Object* target, float to, float duration);
    static TweenHandle MoveY(Object* target, float to, float duration);
    static TweenHandle MoveZ(Object* target, float to, float duration);
    static TweenHandle MoveLocalX(Object* target, float to, float duration);
    static TweenHandle MoveLocalY(Object* target, float to, float duration);
    static TweenHandle MoveLocalZ(Object* target, float to, float duration);
    static TweenHandle Scale(Object* target, const Vector3& to, float duration);
    static TweenHandle Scale(Object* target, float to, float duration) { return Scale(target, Vector3{to, to, to}, duration); }
    // To a world (or local) rotation given as Euler degrees, the short way.
    static TweenHandle Rotate(Object* target, const Vector3& toEuler, float duration);
    static TweenHandle RotateLocal(Object* target, const Vector3& toEuler, float duration);

    // Alpha of a canvas group, of an image's colour, of a material's colour
    // (a renderer's own copy of its material).
    static TweenHandle Fade(CanvasGroup* group, float toAlpha, float duration);
    static TweenHandle Fade(Image* image, float toAlpha, float duration);
    static TweenHandle Fade(Renderer* renderer, float toAlpha, float duration);
    static TweenHandle Fade(const std::shared_ptr<Material>& material, float toAlpha, float duration);
    static TweenHandle Colour(Renderer* renderer, const Color& to, float duration);
    static TweenHandle Colour(const std::shared_ptr<Material>& material, const Color& to, float duration);
    static TweenHandle Colour(Image* image, const Color& to, float duration);

    // A plain float; with an owner, it ends silently when the owner goes.
    static TweenHandle Value(float from, float to, float duration, std::function<void(float)> setter,
                             Object* owner = nullptr);

    // Every tween whose target is this object (or one of its components).
    static void KillAll(Object* target, bool complete = false);
    static bool IsTweening(const Object* target);
    static int ActiveCount();
};

}  // namespace engine
