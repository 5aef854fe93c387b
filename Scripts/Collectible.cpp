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

// The first step is made at the start, the next one a frame later.
void Collectible::OnStart() {
    turnedFrame_ = engine::Time::FrameCount();
    IdleTurn();
}

void Collectible::OnUpdate() {
    const uint64_t frame = engine::Time::FrameCount();
    if (frame == turnedFrame_) return;
    turnedFrame_ = frame;
    IdleTurn();
}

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
}  // namespace

Collectible::Under Collectible::WhatIsAbove(const engine::Transform& t) {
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
void Collectible::SetYaw(engine::Transform& t, const Quaternion& yaw, Under above) {
    switch (above) {
        case Under::Nothing: t.SetLocalRotation(yaw); break;
        case Under::Unturned: t.SetLocalRotation({0, yaw.y + 0.0f, 0, yaw.w + 0.0f}); break;
        case Under::Turned: t.SetRotation(yaw); break;
    }
}

// Every coin of a level turns all the time, so a frame's turn costs no
// trigonometry: a whole step is the same rotation frame after frame, made
// again only when the frame time or the way round changes, and the coin's
// own pose and what lies above it are read back only when something else
// wrote to it or above it. It is one update a frame, not a routine, which
// would cost more to resume than the step itself.
void Collectible::IdleTurn() {
    engine::Transform& t = GetTransform();
    bool yawing = false;
    switch (turnAt_) {
        case TurnAt::NewTurn:
            yaw_ = euler + 90;
            target_ = Yaw(yaw_);
            yawing = YawOf(t.Rotation(), current_);
            if (yawing) {
                // The shorter way round, at 50 degrees a second, as far as
                // the last tenth of a degree.
                left_ = std::remainder(yaw_ - current_, 360.0f);
                at_ = Yaw(current_);
                above_ = WhatIsAbove(t);
                stepMade_ = 0;
                stepTurn_ = Quaternion::Identity();
            }
            break;
        case TurnAt::Yawing:
            yawing = true;
            if (t.ChainVersion() != written_) {
                // Turned or moved by someone else meanwhile: carry on from
                // where it is now.
                yawing = YawOf(t.Rotation(), current_);
                if (yawing) {
                    left_ = std::remainder(yaw_ - current_, 360.0f);
                    at_ = Yaw(current_);
                    above_ = WhatIsAbove(t);
                }
            }
            break;
        case TurnAt::Tilted: break;
    }
    if (yawing && std::fabs(left_) > 0.1f) {
        const float full = std::copysign(50 * engine::Time::DeltaTime(), left_);
        Quaternion next;
        if (std::fabs(left_) > std::fabs(full)) {
            if (full != stepMade_) {
                stepMade_ = full;
                stepTurn_ = Yaw(full);
            }
            current_ += full;
            left_ -= full;
            next = ThenYaw(at_, stepTurn_);
        } else {
            current_ += left_;
            left_ = 0;
            next = Yaw(current_);
        }
        SetYaw(t, next, above_);
        at_ = next;
        // A write takes the newest stamp of all, so right after it this
        // transform's own stamp is its chain's.
        written_ = t.Version();
        turnAt_ = TurnAt::Yawing;
        return;
    }
    // Tilted off the vertical axis: the general turn.
    if (Quaternion::Angle(t.Rotation(), target_) > 0.1f) {
        t.SetRotation(Quaternion::RotateTowards(t.Rotation(), target_, 50 * engine::Time::DeltaTime()));
        turnAt_ = TurnAt::Tilted;
        return;
    }
    t.SetRotation(target_);
    euler = yaw_;
    turnAt_ = TurnAt::NewTurn;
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
