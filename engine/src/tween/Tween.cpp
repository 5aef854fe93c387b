#include "engine/tween/Tween.h"

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace engine {

struct TweenData {
    ObjectRef object;
    SlotId component;
    std::weak_ptr<void> resource;
    bool hasObject = false;
    bool hasResource = false;

    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    Ease ease = Ease::OutQuad;
    bool realTime = false;
    bool started = false;
    bool done = false;

    std::function<void()> begin;               // reads the start value
    std::function<void(float, bool)> apply;    // eased progress; true at the end
    std::function<void()> onComplete;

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
        if (begin) begin();
    }
    void Finish(bool runCallback) {
        if (!started) Start();
        apply(1.0f, true);
        done = true;
        if (runCallback && onComplete) {
            auto fn = std::move(onComplete);
            onComplete = nullptr;
            fn();
        }
    }
};

namespace {

constexpr float kBackOvershoot = 1.70158f;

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

class TweenSystem : public EngineModule {
public:
    std::vector<std::shared_ptr<TweenData>> tweens;
    std::vector<std::shared_ptr<TweenData>> pending;
    bool iterating = false;

    void Add(std::shared_ptr<TweenData> t) { (iterating ? pending : tweens).push_back(std::move(t)); }

    void AfterRoutines(float deltaTime, float realDeltaTime) override {
        iterating = true;
        for (size_t i = 0; i < tweens.size(); ++i) {
            // Copied: a callback may add tweens, which go to `pending`.
            std::shared_ptr<TweenData> t = tweens[i];
            if (t->done) continue;
            if (!t->Alive()) {
                t->done = true;
                continue;
            }
            Advance(*t, t->realTime ? realDeltaTime : deltaTime);
        }
        iterating = false;
        std::erase_if(tweens, [](const std::shared_ptr<TweenData>& t) { return t->done; });
        for (auto& t : pending) tweens.push_back(std::move(t));
        pending.clear();
    }

    void Shutdown() override {
        tweens.clear();
        pending.clear();
    }

    template <class F>
    void ForEach(F&& f) {
        for (auto& t : tweens) f(*t);
        for (auto& t : pending) f(*t);
    }

private:
    static void Advance(TweenData& t, float dt) {
        t.elapsed += dt;
        if (!t.started) {
            if (t.elapsed + 1e-6f < t.delay) return;
            t.Start();
        }
        float progress = t.duration <= 0 ? 1.0f : (t.elapsed - t.delay) / t.duration;
        if (progress + 1e-6f >= 1.0f) {
            t.Finish(true);
            return;
        }
        t.apply(Evaluate(t.ease, progress < 0 ? 0 : progress), false);
    }
};

TweenSystem& Sys() { return Engine::Get().Module<TweenSystem>(); }

std::shared_ptr<TweenData> NewTween(float duration) {
    auto t = std::make_shared<TweenData>();
    t->duration = math::IsFinite(duration) && duration > 0 ? duration : 0;
    return t;
}

TweenHandle Register(std::shared_ptr<TweenData> t) {
    TweenHandle h{std::weak_ptr<TweenData>(t)};
    Sys().Add(std::move(t));
    return h;
}

bool Missing(const void* target, const char* what) {
    if (target) return false;
    Log::Warning(std::string("Tween of a missing ") + what + " ignored");
    return true;
}

template <class T, class Get, class Set, class Mix>
TweenHandle Property(Object* object, T to, float duration, Get get, Set set, Mix mix,
                     const Component* component = nullptr) {
    auto t = NewTween(duration);
    t->object = ObjectRef(object);
    t->hasObject = true;
    if (component) t->component = IdOf(component);
    auto from = std::make_shared<T>();
    t->begin = [from, get] { *from = get(); };
    t->apply = [from, to, set, mix](float e, bool end) { set(end ? to : mix(*from, to, e)); };
    return Register(std::move(t));
}

Vector3 MixV(const Vector3& a, const Vector3& b, float e) { return Vector3::LerpUnclamped(a, b, e); }
float MixF(float a, float b, float e) { return a + (b - a) * e; }
Color MixC(const Color& a, const Color& b, float e) {
    return {MixF(a.r, b.r, e), MixF(a.g, b.g, e), MixF(a.b, b.b, e), MixF(a.a, b.a, e)};
}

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

TweenHandle MaterialColour(const std::shared_ptr<Material>& material, Object* owner, std::function<Color(Color)> target,
                           float duration) {
    auto t = NewTween(duration);
    if (owner) {
        t->object = ObjectRef(owner);
        t->hasObject = true;
    }
    t->resource = material;
    t->hasResource = true;
    std::weak_ptr<Material> weak = material;
    auto from = std::make_shared<Color>();
    auto to = std::make_shared<Color>();
    t->begin = [weak, from, to, target] {
        if (auto m = weak.lock()) {
            *from = m->color;
            *to = target(m->color);
        }
    };
    t->apply = [weak, from, to](float e, bool end) {
        if (auto m = weak.lock()) m->color = end ? *to : MixC(*from, *to, e);
    };
    return Register(std::move(t));
}

}  // namespace

float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float c1 = kBackOvershoot, c2 = c1 * 1.525f, c3 = c1 + 1;
    constexpr float pi = math::Pi;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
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

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto d = data_.lock()) d->ease = ease;
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto d = data_.lock(); d && !d->started) d->delay = math::IsFinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto d = data_.lock()) d->onComplete = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::SetRealTime(bool realTime) {
    if (auto d = data_.lock()) d->realTime = realTime;
    return *this;
}
void TweenHandle::Kill(bool complete) {
    auto d = data_.lock();
    if (!d || d->done) return;
    if (complete && d->Alive())
        d->Finish(true);
    else
        d->done = true;
}
bool TweenHandle::IsActive() const {
    auto d = data_.lock();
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

TweenHandle Tween::Value(float from, float to, float duration, std::function<void(float)> setter, Object* owner) {
    if (!setter) {
        Log::Warning("Value tween without a setter ignored");
        return {};
    }
    auto t = NewTween(duration);
    if (owner) {
        t->object = ObjectRef(owner);
        t->hasObject = true;
    }
    auto set = std::make_shared<std::function<void(float)>>(std::move(setter));
    t->apply = [set, from, to](float e, bool end) { (*set)(end ? to : MixF(from, to, e)); };
    return Register(std::move(t));
}

void Tween::KillAll(Object* target, bool complete) {
    if (!target || !Engine::Exists()) return;
    std::vector<std::shared_ptr<TweenData>> hits;
    for (auto& t : Sys().tweens)
        if (!t->done && t->hasObject && t->object.Get() == target) hits.push_back(t);
    for (auto& t : Sys().pending)
        if (!t->done && t->hasObject && t->object.Get() == target) hits.push_back(t);
    for (auto& t : hits) {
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

int Tween::ActiveCount() {
    int n = 0;
    Sys().ForEach([&](TweenData& t) { n += t.done ? 0 : 1; });
    return n;
}

}  // namespace engine
