/*
 * Animates values over time. A tween call takes a record from the pool, builds a driver inside it,
 * registers it with the engine module and returns a weak handle. After the routines of each frame
 * the module checks that a record's target still exists, advances its clock, passes the progress
 * through an easing curve and lets the driver write the result. Ended records are only marked done
 * at first; the sweep at the end of the pass moves them to the spare list. Callbacks may start or
 * kill tweens during the pass, which is why new ones wait in a second list.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace engine {

// What a tween drives: reads its start value when it starts and writes the
// eased value each frame. Kept inside the tween record so that starting a
// tween in steady play makes no heap allocation.
struct TweenDriver {
    // Virtual because DropDriver destroys the concrete driver through this base pointer.
    virtual ~TweenDriver() = default;
    // Does nothing by default, for drivers that are given both ends when they are made.
    virtual void Begin() {}
    // With `end` set, a driver writes its exact target instead of a mix, so rounding can't leave
    // the value slightly short.
    virtual void Apply(float eased, bool end) = 0;
};

// Records are pooled and reused once their tween has ended and left the list;
// `generation` tells a handle's own tween apart from a later one in the same
// record.
struct TweenData {
    ObjectRef object;
    SlotId component;
    // Weak, so a running tween does not keep its material alive.
    std::weak_ptr<void> resource;
    // The two flags tell a tween that was never bound from one whose target has gone; an empty
    // reference alone looks the same in both cases.
    bool hasObject = false;
    bool hasResource = false;

    float duration = 0;
    float delay = 0;
    // Counts from registration and so includes the delay: with a delay of 0.5, an elapsed time of
    // 0.7 is 0.2 into the movement.
    float elapsed = 0;
    Ease ease = Ease::OutQuad;
    bool realTime = false;
    bool started = false;
    // Ending a tween only sets this flag. The record stays in its list until the next sweep, so
    // code that walks the lists has to test it.
    bool done = false;
    std::uint32_t generation = 0;

    std::function<void()> onComplete;

    TweenData() = default;
    // Not copyable: driver_ points into the record's own storage, and a copied pointer would refer
    // to the other record's driver.
    TweenData(const TweenData&) = delete;
    TweenData& operator=(const TweenData&) = delete;
    ~TweenData() { DropDriver(); }

    template <class D, class... Args>
    void Drive(Args&&... args) {
        // Checked at compile time, because the placement new below has no heap to fall back on
        // when a setter captures too much.
        static_assert(sizeof(D) <= sizeof(driverStorage_) && alignof(D) <= alignof(std::max_align_t),
                      "tween driver too large for its inline storage");
        DropDriver();
        driver_ = new (driverStorage_) D(std::forward<Args>(args)...);
    }

    // Lets go of everything the ended tween held, so targets and captures are
    // not kept alive by the pool.
    void Release() {
        DropDriver();
        onComplete = nullptr;
        object.Reset();
        component = {};
        resource.reset();
        hasObject = hasResource = false;
        done = true;
    }

    void Reset(float seconds) {
        Release();
        // The pool keeps the record alive, so an old handle's weak pointer still locks. The new
        // number is what makes that handle stale.
        ++generation;
        // Negative, infinite and NaN durations become 0, which completes the tween on the first
        // advance after its delay.
        duration = math::IsFinite(seconds) && seconds > 0 ? seconds : 0;
        delay = elapsed = 0;
        ease = Ease::OutQuad;
        realTime = started = done = false;
    }

    // Tells whether everything the tween was bound to still exists; unbound parts are passed over.
    // It has to hold before the driver runs, because the object and component drivers dereference
    // their targets without a null test.
    bool Alive() const {
        if (hasObject) {
            Object* o = object.Get();
            if (!o || o->IsDestroyed()) return false;
        }
        if (!component.IsNull() && !ResolveComponent(component)) return false;
        if (hasResource && resource.expired()) return false;
        return true;
    }
    void Start() {
        started = true;
        if (driver_) driver_->Begin();
    }
    void Apply(float eased, bool end) {
        if (driver_) driver_->Apply(eased, end);
    }
    void Finish(bool runCallback) {
        // A tween completed while still in its delay has not begun yet. Begin has to run first,
        // since the material driver works out its end colour there.
        if (!started) Start();
        Apply(1.0f, true);
        // Set before the callback, so a callback that kills this same tween finds it already ended
        // and does not finish it twice.
        done = true;
        if (runCallback && onComplete) {
            // Moved into a local so that the running function survives if it sets a new onComplete
            // through the handle.
            auto fn = std::move(onComplete);
            onComplete = nullptr;
            fn();
        }
    }

private:
    // Runs the destructor by hand, as the driver was built in place and owns no heap block. The
    // pointer is cleared first, so a destructor that leads back here finds nothing left to
    // destroy.
    void DropDriver() {
        if (!driver_) return;
        TweenDriver* d = driver_;
        driver_ = nullptr;
        d->~TweenDriver();
    }

    alignas(std::max_align_t) unsigned char driverStorage_[128];
    TweenDriver* driver_ = nullptr;
};

namespace {

constexpr float kBackOvershoot = 1.70158f;

// Four parabolas joined end to end. As n equals d squared, the first reaches 1 at t = 1/2.75,
// about 0.364. The later arcs dip to 0.75, 0.9375 and 0.984375 and come back to 1 where they meet
// the next arc or the end.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Owns the records. A record moves from `spare` to `tweens`, or by way of `pending` when it is
// added during a pass, and returns to `spare` after it ends.
class TweenSystem : public EngineModule {
public:
    std::vector<std::shared_ptr<TweenData>> tweens;
    std::vector<std::shared_ptr<TweenData>> pending;
    std::vector<std::shared_ptr<TweenData>> spare;  // ended records, ready for reuse
    bool iterating = false;

    // Prefers a spare record to a new one. Reset clears it and gives it a new generation in either
    // case.
    std::shared_ptr<TweenData> Acquire(float duration) {
        std::shared_ptr<TweenData> t;
        if (spare.empty()) {
            t = std::make_shared<TweenData>();
        } else {
            t = std::move(spare.back());
            spare.pop_back();
        }
        t->Reset(duration);
        return t;
    }

    // Growing `tweens` during the pass would also advance the new tween within the frame that
    // created it, so it waits in `pending` until the sweep.
    void Add(std::shared_ptr<TweenData> t) { (iterating ? pending : tweens).push_back(std::move(t)); }

    // One pass per frame: advance the running tweens, sweep out the ended ones, admit those that
    // were added meanwhile, then release what the ended ones held.
    void AfterRoutines(float deltaTime, float realDeltaTime) override {
        iterating = true;
        for (size_t i = 0; i < tweens.size(); ++i) {
            // Copied: a callback may add tweens, which go to `pending`.
            std::shared_ptr<TweenData> t = tweens[i];
            // A callback earlier in this pass may have killed it.
            if (t->done) continue;
            // A tween whose target has gone ends quietly, without a last write or its onComplete.
            if (!t->Alive()) {
                t->done = true;
                continue;
            }
            Advance(*t, t->realTime ? realDeltaTime : deltaTime);
        }
        iterating = false;
        // Compacts in place and keeps the order. `kept` never runs ahead of the entry being read,
        // so no unread entry is overwritten: if the second of three has ended, the third moves
        // into slot 1.
        size_t kept = 0;
        size_t firstSpare = spare.size();
        for (auto& t : tweens) {
            if (t->done)
                spare.push_back(std::move(t));
            else
                tweens[kept++] = std::move(t);
        }
        tweens.resize(kept);
        // These get their first advance in the next frame.
        for (auto& t : pending) tweens.push_back(std::move(t));
        pending.clear();
        // After the lists are settled: releasing runs the destructors of
        // captured state, which may start tweens of their own.
        for (size_t i = firstSpare; i < spare.size(); ++i) spare[i]->Release();
    }

    void Shutdown() override {
        tweens.clear();
        pending.clear();
        spare.clear();
    }

    // Visits running and waiting records alike, including ended ones not yet swept, so the
    // function passed in must check `done`. It must not add tweens either, as that could
    // reallocate the list being walked.
    template <class F>
    void ForEach(F&& f) {
        for (auto& t : tweens) f(*t);
        for (auto& t : pending) f(*t);
    }

private:
    // With delay 0.5 and duration 2, an elapsed time of 1 gives progress 0.25, which OutQuad turns
    // into 1 - 0.75 * 0.75 = 0.4375.
    static void Advance(TweenData& t, float dt) {
        t.elapsed += dt;
        if (!t.started) {
            // The small tolerance keeps a rounding error in the summed frame times from costing an
            // extra frame. The test on progress below has one for the same reason.
            if (t.elapsed + 1e-6f < t.delay) return;
            t.Start();
        }
        // Time past the delay counts at once, so a long frame does not shift the end. A duration
        // of 0 goes straight to 1 and avoids the division.
        float progress = t.duration <= 0 ? 1.0f : (t.elapsed - t.delay) / t.duration;
        if (progress + 1e-6f >= 1.0f) {
            t.Finish(true);
            return;
        }
        // Progress can be just below zero here, because the tolerance on the delay lets a tween
        // start a moment early.
        t.Apply(Evaluate(t.ease, progress < 0 ? 0 : progress), false);
    }
};

TweenSystem& Sys() { return Engine::Get().Module<TweenSystem>(); }

std::shared_ptr<TweenData> NewTween(float duration) { return Sys().Acquire(duration); }

TweenHandle Register(std::shared_ptr<TweenData> t) {
    // Built before the pointer is moved away on the next line.
    TweenHandle h{std::weak_ptr<TweenData>(t), t->generation};
    Sys().Add(std::move(t));
    return h;
}

// True means that there is nothing to animate: the caller then returns an empty handle, on which
// the setters and Kill do nothing.
bool Missing(const void* target, const char* what) {
    if (target) return false;
    Log::Warning(std::string("Tween of a missing ") + what + " ignored");
    return true;
}

// Drives any property through a getter, a setter and a mixing function. The start value is read in
// Begin, not at creation, so a delayed tween sets out from wherever the property stands when the
// delay is over.
template <class T, class Get, class Set, class Mix>
struct PropertyDriver final : TweenDriver {
    PropertyDriver(T to, Get get, Set set, Mix mix)
        : to(std::move(to)), get(std::move(get)), set(std::move(set)), mix(std::move(mix)) {}
    void Begin() override { from = get(); }
    void Apply(float e, bool end) override { set(end ? to : mix(from, to, e)); }
    T from{};
    T to;
    Get get;
    Set set;
    Mix mix;
};

// Common path for tweens on an object. Binding the object, and the component if there is one,
// makes Alive() guard the getter and setter; KillAll and IsTweening also find the tween through
// the object.
template <class T, class Get, class Set, class Mix>
TweenHandle Property(Object* object, T to, float duration, Get get, Set set, Mix mix,
                     const Component* component = nullptr) {
    auto t = NewTween(duration);
    t->object = ObjectRef(object);
    t->hasObject = true;
    if (component) t->component = IdOf(component);
    t->template Drive<PropertyDriver<T, Get, Set, Mix>>(std::move(to), std::move(get), std::move(set), std::move(mix));
    return Register(std::move(t));
}

// Unclamped, as the back and elastic curves leave the range 0 to 1 and a clamped mix would cut off
// their overshoot. From 0 to 10, an eased value of 1.1 has to give 11.
Vector3 MixV(const Vector3& a, const Vector3& b, float e) { return Vector3::LerpUnclamped(a, b, e); }
float MixF(float a, float b, float e) { return a + (b - a) * e; }
Color MixC(const Color& a, const Color& b, float e) {
    return {MixF(a.r, b.r, e), MixF(a.g, b.g, e), MixF(a.b, b.b, e), MixF(a.a, b.a, e)};
}

// The setter reads the position afresh each time and replaces one coordinate, so tweens on
// different axes of one object can run together, and movement from elsewhere on the other two axes
// is kept.
TweenHandle Axis(Object* target, int axis, bool local, float to, float duration) {
    if (Missing(target, "object")) return {};
    ObjectRef ref(target);
    auto get = [ref, axis, local] {
        Transform& tr = ref.Get()->GetTransform();
        Vector3 p = local ? tr.LocalPosition() : tr.Position();
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    };
    auto set = [ref, axis, local](float v) {
        Transform& tr = ref.Get()->GetTransform();
        Vector3 p = local ? tr.LocalPosition() : tr.Position();
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
        if (local)
            tr.SetLocalPosition(p);
        else
            tr.SetPosition(p);
    };
    return Property(target, to, duration, get, set, MixF);
}

TweenHandle Turn(Object* target, const Vector3& toEuler, float duration, bool local) {
    if (Missing(target, "object")) return {};
    ObjectRef ref(target);
    // Converted once at creation; the tween then mixes whole rotations rather than the three
    // angles.
    Quaternion to = Quaternion::Euler(toEuler);
    auto get = [ref, local] {
        Transform& tr = ref.Get()->GetTransform();
        return local ? tr.LocalRotation() : tr.Rotation();
    };
    auto set = [ref, local](const Quaternion& q) {
        Transform& tr = ref.Get()->GetTransform();
        if (local)
            tr.SetLocalRotation(q);
        else
            tr.SetRotation(q);
    };
    return Property(target, to, duration, get, set,
                    [](const Quaternion& a, const Quaternion& b, float e) { return Quaternion::SlerpUnclamped(a, b, e); });
}

// The end colour comes from the material's colour when the tween starts.
template <class Target>
struct MaterialDriver final : TweenDriver {
    MaterialDriver(std::weak_ptr<Material> material, Target target)
        : material(std::move(material)), target(std::move(target)) {}
    // The end is a function of the start colour, so a fade can keep red, green and blue: (0.2,
    // 0.4, 0.6, 1) faded to 0 ends at (0.2, 0.4, 0.6, 0).
    void Begin() override {
        if (auto m = material.lock()) {
            from = m->color;
            to = target(m->color);
        }
    }
    void Apply(float e, bool end) override {
        if (auto m = material.lock()) m->color = end ? to : MixC(from, to, e);
    }
    std::weak_ptr<Material> material;
    Target target;
    Color from{};
    Color to{};
};

// The tween ends when either the material or the optional owner goes. Without an owner, KillAll
// and IsTweening can't find it, and only its handle can stop it early. A null material counts as
// expired, so that tween is dropped at its first check.
template <class Target>
TweenHandle MaterialColour(const std::shared_ptr<Material>& material, Object* owner, Target target, float duration) {
    auto t = NewTween(duration);
    if (owner) {
        t->object = ObjectRef(owner);
        t->hasObject = true;
    }
    t->resource = material;
    t->hasResource = true;
    t->Drive<MaterialDriver<Target>>(std::weak_ptr<Material>(material), std::move(target));
    return Register(std::move(t));
}

// Both ends are known at creation, so there is no start value to read and Begin stays empty.
struct ValueDriver final : TweenDriver {
    ValueDriver(float from, float to, std::function<void(float)> set) : from(from), to(to), set(std::move(set)) {}
    void Apply(float e, bool end) override { set(end ? to : MixF(from, to, e)); }
    float from;
    float to;
    std::function<void(float)> set;
};

}  // namespace

// Maps progress to the eased value. The ends are returned exactly, because some formulas miss
// them: OutElastic would give about 1.0005 at t = 1. In between, the back and elastic curves may
// leave the range 0 to 1.
float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float c1 = kBackOvershoot, c2 = c1 * 1.525f, c3 = c1 + 1;
    constexpr float pi = math::Pi;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        // The halves of the InOut curves meet at 0.5: here 2 * 0.25 on the left and 1 - 1 / 2 on
        // the right.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InSine: return 1 - std::cos(t * pi / 2);
        case Ease::OutSine: return std::sin(t * pi / 2);
        case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
        // Goes below zero first: at t = 0.3 it gives about 0.073 - 0.153 = -0.08, a short move
        // backwards.
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * pi / 3));
        case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * pi / 3)) + 1;
        case Ease::OutBounce: return OutBounce(t);
    }
    return t;
}

// ---- handle ------------------------------------------------------------------

std::shared_ptr<TweenData> TweenHandle::Lock() const {
    auto d = data_.lock();
    if (d && d->generation != generation_) return nullptr;
    return d;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto d = Lock()) d->ease = ease;
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Refused once the tween has started, as progress is measured from the delay and the value
    // would jump.
    if (auto d = Lock(); d && !d->started) d->delay = math::IsFinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto d = Lock()) d->onComplete = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::SetRealTime(bool realTime) {
    if (auto d = Lock()) d->realTime = realTime;
    return *this;
}
// With `complete`, writes the end value and runs onComplete, even during the delay. Otherwise the
// value stays where it is and the callback does not run; the same happens if the target has gone.
void TweenHandle::Kill(bool complete) {
    auto d = Lock();
    if (!d || d->done) return;
    if (complete && d->Alive())
        d->Finish(true);
    else
        d->done = true;
}
bool TweenHandle::IsActive() const {
    auto d = Lock();
    return d && !d->done;
}

// ---- tweens ------------------------------------------------------------------

TweenHandle Tween::Move(Object* target, const Vector3& to, float duration) {
    if (Missing(target, "object")) return {};
    ObjectRef ref(target);
    return Property(
        target, to, duration, [ref] { return ref.Get()->GetTransform().Position(); },
        [ref](const Vector3& v) { ref.Get()->GetTransform().SetPosition(v); }, MixV);
}

TweenHandle Tween::MoveLocal(Object* target, const Vector3& to, float duration) {
    if (Missing(target, "object")) return {};
    ObjectRef ref(target);
    return Property(
        target, to, duration, [ref] { return ref.Get()->GetTransform().LocalPosition(); },
        [ref](const Vector3& v) { ref.Get()->GetTransform().SetLocalPosition(v); }, MixV);
}

TweenHandle Tween::MoveX(Object* t, float to, float d) { return Axis(t, 0, false, to, d); }
TweenHandle Tween::MoveY(Object* t, float to, float d) { return Axis(t, 1, false, to, d); }
TweenHandle Tween::MoveZ(Object* t, float to, float d) { return Axis(t, 2, false, to, d); }
TweenHandle Tween::MoveLocalX(Object* t, float to, float d) { return Axis(t, 0, true, to, d); }
TweenHandle Tween::MoveLocalY(Object* t, float to, float d) { return Axis(t, 1, true, to, d); }
TweenHandle Tween::MoveLocalZ(Object* t, float to, float d) { return Axis(t, 2, true, to, d); }

TweenHandle Tween::Scale(Object* target, const Vector3& to, float duration) {
    if (Missing(target, "object")) return {};
    ObjectRef ref(target);
    return Property(
        target, to, duration, [ref] { return ref.Get()->GetTransform().LocalScale(); },
        [ref](const Vector3& v) { ref.Get()->GetTransform().SetLocalScale(v); }, MixV);
}

TweenHandle Tween::Rotate(Object* target, const Vector3& toEuler, float duration) {
    return Turn(target, toEuler, duration, false);
}
TweenHandle Tween::RotateLocal(Object* target, const Vector3& toEuler, float duration) {
    return Turn(target, toEuler, duration, true);
}

// Passing the group as the component ends the tween when the group itself is gone, even if its
// object lives on.
TweenHandle Tween::Fade(CanvasGroup* group, float toAlpha, float duration) {
    if (Missing(group, "canvas group")) return {};
    Ref<CanvasGroup> ref(group);
    TweenHandle h = Property(
        group->GetObject(), math::Clamp01(toAlpha), duration, [ref] { return ref.Get()->alpha; },
        [ref](float a) { ref.Get()->alpha = a; }, MixF, group);
    return h;
}

TweenHandle Tween::Fade(Image* image, float toAlpha, float duration) {
    if (Missing(image, "image")) return {};
    Ref<Image> ref(image);
    return Property(
        image->GetObject(), toAlpha, duration, [ref] { return ref.Get()->color.a; },
        [ref](float a) { ref.Get()->color.a = a; }, MixF, image);
}

TweenHandle Tween::Colour(Image* image, const Color& to, float duration) {
    if (Missing(image, "image")) return {};
    Ref<Image> ref(image);
    return Property(
        image->GetObject(), to, duration, [ref] { return ref.Get()->color; },
        [ref](const Color& c) { ref.Get()->color = c; }, MixC, image);
}

// Takes the renderer's material at the time of the call. A material assigned later is not
// followed; the tween keeps writing to the first one.
TweenHandle Tween::Fade(Renderer* renderer, float toAlpha, float duration) {
    if (Missing(renderer, "renderer")) return {};
    return MaterialColour(renderer->GetMaterial(), renderer->GetObject(),
                          [toAlpha](Color c) { return Color{c.r, c.g, c.b, toAlpha}; }, duration);
}

TweenHandle Tween::Fade(const std::shared_ptr<Material>& material, float toAlpha, float duration) {
    if (Missing(material.get(), "material")) return {};
    return MaterialColour(material, nullptr, [toAlpha](Color c) { return Color{c.r, c.g, c.b, toAlpha}; }, duration);
}

TweenHandle Tween::Colour(Renderer* renderer, const Color& to, float duration) {
    if (Missing(renderer, "renderer")) return {};
    return MaterialColour(renderer->GetMaterial(), renderer->GetObject(), [to](Color) { return to; }, duration);
}

TweenHandle Tween::Colour(const std::shared_ptr<Material>& material, const Color& to, float duration) {
    if (Missing(material.get(), "material")) return {};
    return MaterialColour(material, nullptr, [to](Color) { return to; }, duration);
}

// An owner is optional: it ends the tween when it is destroyed and lets KillAll reach it.
TweenHandle Tween::Value(float from, float to, float duration, std::function<void(float)> setter, Object* owner) {
    // Calling an empty std::function would throw in the middle of the frame's pass.
    if (!setter) {
        Log::Warning("Value tween without a setter ignored");
        return {};
    }
    auto t = NewTween(duration);
    if (owner) {
        t->object = ObjectRef(owner);
        t->hasObject = true;
    }
    t->Drive<ValueDriver>(from, to, std::move(setter));
    return Register(std::move(t));
}

void Tween::KillAll(Object* target, bool complete) {
    // Checked first because Sys() goes through Engine::Get().
    if (!target || !Engine::Exists()) return;
    // Gathered before any is finished: outside the pass, a callback's new tween goes straight into
    // `tweens` and could reallocate the list under a running loop.
    std::vector<std::shared_ptr<TweenData>> hits;
    for (auto& t : Sys().tweens)
        if (!t->done && t->hasObject && t->object.Get() == target) hits.push_back(t);
    for (auto& t : Sys().pending)
        if (!t->done && t->hasObject && t->object.Get() == target) hits.push_back(t);
    for (auto& t : hits) {
        // The callback of an earlier hit may have ended this one.
        if (t->done) continue;
        if (complete && t->Alive())
            t->Finish(true);
        else
            t->done = true;
    }
}

bool Tween::IsTweening(const Object* target) {
    bool any = false;
    Sys().ForEach([&](TweenData& t) {
        if (!t.done && t.hasObject && t.object.Get() == target) any = true;
    });
    return any;
}

// Includes tweens still waiting out their delay.
int Tween::ActiveCount() {
    int n = 0;
    Sys().ForEach([&](TweenData& t) { n += t.done ? 0 : 1; });
    return n;
}

}  // namespace engine
