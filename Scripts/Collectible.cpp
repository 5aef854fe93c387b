#include "Scripts/Collectible.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "Scripts/AutoDestroy.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Wait.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(Collectible);

using engine::Object;
using engine::Quaternion;
using engine::Vector3;

void Collectible::Fields(engine::FieldVisitor& v) {
    v.Field("collectFX", collectFX);
    v.Field("keyID", keyID);
    v.Field("euler", euler, {-1e6, 1e6});
}

void Collectible::OnCreate() {
    RegisterRoutine("CollectAnimation", [this] { return CollectAnimation(); });
}

void Collectible::OnStart() { StartRoutine(IdleTurn()); }

void Collectible::Collect() {
    if (collecting_) return;
    collecting_ = true;
    StartRoutine("CollectAnimation");
}

namespace {
// A turn about the vertical axis; one sine and cosine, no general slerp.
Quaternion Yaw(float degrees) {
    float half = degrees * 0.5f * engine::math::Deg2Rad;
    return {0, std::sin(half), 0, std::cos(half)};
}

// Two turns about the vertical axis, one after the other: still one about
// it, with no sine or cosine to work out.
Quaternion ThenYaw(const Quaternion& a, const Quaternion& b) {
    return {0, a.y * b.w + a.w * b.y, 0, a.w * b.w - a.y * b.y};
}

// The yaw of a rotation about the vertical axis only; false for any other.
bool YawOf(const Quaternion& q, float& degrees) {
    if (q.x != 0 || q.z != 0) return false;
    degrees = 2.0f * std::atan2(q.y, q.w) * engine::math::Rad2Deg;
    return true;
}

// How a turn about the vertical axis reaches the coin's own rotation.
enum class Under : uint8_t {
    Nothing,   // a root: the world rotation is its own
    Unturned,  // a parent with exactly no rotation in the world
    Turned,    // anything else: through the parent's inverse
};

Under WhatIsAbove(const engine::Transform& t) {
    const engine::Transform* parent = t.Parent();
    if (!parent) return Under::Nothing;
    const Quaternion r = parent->Rotation();
    // Bits, not values: a negative zero in the parent's rotation would make
    // the inverse turn flip the sign of a zero below.
    const bool unturned = std::bit_cast<uint32_t>(r.x) == 0 && std::bit_cast<uint32_t>(r.y) == 0 &&
                          std::bit_cast<uint32_t>(r.z) == 0 && r.w == 1;
    return unturned ? Under::Unturned : Under::Turned;
}

// The world rotation `yaw` (no tilt), as Transform::SetRotation would write
// it, bit for bit, without going through the parent's inverse when that
// changes nothing: under an unturned parent it only turns a negative zero
// into a positive one, which adding a zero does too.
void SetYaw(engine::Transform& t, const Quaternion& yaw, Under above) {
    switch (above) {
        case Under::Nothing: t.SetLocalRotation(yaw); break;
        case Under::Unturned: t.SetLocalRotation({0, yaw.y + 0.0f, 0, yaw.w + 0.0f}); break;
        case Under::Turned: t.SetRotation(yaw); break;
    }
}
}  // namespace

// Every coin of a level turns all the time, so a frame's turn costs no
// trigonometry: a whole step is the same rotation frame after frame, made
// again only when the frame time or the way round changes, and the coin's
// own pose and what lies above it are read back only when something else
// wrote to it or above it.
engine::Routine Collectible::IdleTurn() {
    engine::Transform& t = GetTransform();
    for (;;) {
        const float yaw = euler + 90;
        const Quaternion target = Yaw(yaw);
        float current;
        if (YawOf(t.Rotation(), current)) {
            // The shorter way round, at 50 degrees a second, as far as the
            // last tenth of a degree.
            float left = std::remainder(yaw - current, 360.0f);
            Quaternion at = Yaw(current);
            Under above = WhatIsAbove(t);
            float stepMade = 0;
            Quaternion stepTurn = Quaternion::Identity();
            while (std::fabs(left) > 0.1f) {
                const float full = std::copysign(50 * engine::Time::DeltaTime(), left);
                Quaternion next;
                if (std::fabs(left) > std::fabs(full)) {
                    if (full != stepMade) {
                        stepMade = full;
                        stepTurn = Yaw(full);
                    }
                    current += full;
                    left -= full;
                    next = ThenYaw(at, stepTurn);
                } else {
                    current += left;
                    left = 0;
                    next = Yaw(current);
                }
                SetYaw(t, next, above);
                at = next;
                // A write takes the newest stamp of all, so right after it
                // this transform's own stamp is its chain's.
                const uint64_t written = t.Version();
                co_await engine::NextFrame();
                if (t.ChainVersion() != written) {
                    // Turned or moved by someone else meanwhile: carry on
                    // from where it is now.
                    if (!YawOf(t.Rotation(), current)) break;
                    left = std::remainder(yaw - current, 360.0f);
                    at = Yaw(current);
                    above = WhatIsAbove(t);
                }
            }
        }
        // Tilted off the vertical axis: the general turn.
        while (Quaternion::Angle(t.Rotation(), target) > 0.1f) {
            t.SetRotation(Quaternion::RotateTowards(t.Rotation(), target, 50 * engine::Time::DeltaTime()));
            co_await engine::NextFrame();
        }
        t.SetRotation(target);
        euler = yaw;
        co_await Wait::For(0);
    }
}

engine::Routine Collectible::CollectAnimation() {
    engine::ObjectRef target = Object::Find("Player");
    if (!target) {
        engine::Log::Warning("Collectible " + GetObject()->Path() + ": no Player to fly to");
        collecting_ = false;
        co_return;
    }
    engine::Transform& t = GetTransform();
    float timer = 1;
    do {
        const float dt = engine::Time::DeltaTime();
        if (Object* player = target.Get()) {
            const Vector3 point = player->GetTransform().Position() + Vector3(0, 1, 0);
            t.SetPosition(t.Position() + (point - t.Position()) * (6 * dt));
        }
        t.SetLocalScale({timer, timer, timer});
        timer -= 2 * dt;
        co_await Wait::EndOfFrame();
    } while (timer > 0.1f);

    Object* self = GetObject();
    AutoDestroy::Spawn(collectFX, t.Position());
    if (self->CompareTag("Coin")) {
        if (GameManager* gm = GameManager::instance.Get()) gm->OnCoinCollected();
        else engine::Log::Warning("Collectible: no game manager counts the coin");
        Object::Destroy(self);
    } else if (self->CompareTag("Key")) {
        Object* player = target.Get();
        if (auto* controller = player ? player->GetComponent<PlayerController>() : nullptr)
            controller->ShowKey(keyID);
        else engine::Log::Warning("Collectible: no player carries the key");
        Object::Destroy(self);
    } else if (self->CompareTag("Heart")) {
        StartRoutine(HeartReturn());
    } else {
        engine::Log::Warning("Collectible " + self->Path() + ": tag '" + self->Tag() + "' is no pickup");
        collecting_ = false;
    }
}

engine::Routine Collectible::HeartReturn() {
    Object* self = GetObject();
    engine::Ref<engine::SphereCollider> sphere = self->GetComponent<engine::SphereCollider>();
    if (sphere) sphere->SetEnabled(false);
    GetTransform().SetLocalScale({0, 0, 0});
    std::shared_ptr<engine::Material> material;
    if (auto* renderer = self->GetComponent<engine::Renderer>()) {
        material = renderer->GetMaterial();
        if (material) material->color = engine::Color(1, 1, 1, 0);
    }
    co_await Wait::For(5);
    if (material) engine::Tween::Fade(material, 1, 5).SetEase(engine::Ease::Linear);
    engine::Ref<Collectible> self_ = this;
    engine::Tween::Scale(self, 1.0f, 5).SetEase(engine::Ease::Linear).OnComplete([sphere, self_] {
        if (auto* s = sphere.Get()) s->SetEnabled(true);
        if (auto* c = self_.Get()) c->collecting_ = false;
    });
}
