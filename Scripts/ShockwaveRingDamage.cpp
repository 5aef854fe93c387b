/*
 * Each frame the ring grows, ages, and then looks for the bear in two stages: a generous capsule
 * query collects colliders, and exact height and rim tests narrow them down. A hit is stored under
 * a key for the target, which blocks further hits until the records are cleared. Because rings are
 * reused, the starting values are kept apart from the live ones, and enabling the ring restores
 * them.
 */
#include "Scripts/ShockwaveRingDamage.h"

#include <algorithm>
#include <cmath>

#include "Scripts/PlayerController.h"
#include "engine/core/Object.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/pool/ObjectPool.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(ShockwaveRingDamage);

using engine::Vector3;

ShockwaveRingDamage::ShockwaveRingDamage() {
    _lastHitTime.reserve(kMaxHits);
    _processedThisFrame.reserve(kMaxHits);
}

void ShockwaveRingDamage::Fields(engine::FieldVisitor& v) {
    v.Field("aX", aX, {0.0001, 100000});
    v.Field("bZ", bZ, {0.0001, 100000});
    v.Field("thickness", thickness, {0, 100000});
    v.Field("heightY", heightY, {0, 100000});
    v.Field("expandOverTime", expandOverTime);
    v.Field("expandSpeed", expandSpeed);
    v.Field("lifeTime", lifeTime);
    v.Field("targetMask", targetMask);
    v.Field("damage", damage);
    v.Field("perTargetCooldown", perTargetCooldown, {0, 3600});
    v.Field("verticalHitTolerance", verticalHitTolerance, {0, 100000});
    v.Field("disableInsteadOfDestroy", disableInsteadOfDestroy);
}

// Growth overwrites aX and bZ, so the starting values are copied here before the first frame can
// change them.
void ShockwaveRingDamage::OnCreate() {
    _authAX = aX;
    _authBZ = bZ;
    _authThickness = thickness;
    _authHeightY = heightY;
    _authExpand = expandOverTime;
    _authExpandSpeed = expandSpeed;
    _authLifeTime = lifeTime;
}

void ShockwaveRingDamage::OnEnable() { ResetState(); }

void ShockwaveRingDamage::OnDisable() {
    _lastHitTime.clear();
    _processedThisFrame.clear();
    _age = 0;
}

void ShockwaveRingDamage::ResetState() {
    aX = _authAX;
    bZ = _authBZ;
    thickness = _authThickness;
    heightY = _authHeightY;
    expandOverTime = _authExpand;
    expandSpeed = _authExpandSpeed;
    lifeTime = _authLifeTime;
    _lastHitTime.clear();
    _processedThisFrame.clear();
    _age = 0;
    // The height is frozen here: later tests follow the transform in x and z but keep this y.
    _ringY = GetTransform().Position().y;
}

void ShockwaveRingDamage::Initialize(float ax, float bz, float rimThickness, float sweepY, bool expand,
                                     float expandSpd, float lifetime) {
    // Both copies are set because ResetState overwrites the live values from the stored ones. It
    // also samples the height, so the object must be in place before this call.
    aX = _authAX = ax;
    bZ = _authBZ = bz;
    thickness = _authThickness = rimThickness;
    heightY = _authHeightY = sweepY;
    expandOverTime = _authExpand = expand;
    expandSpeed = _authExpandSpeed = expandSpd;
    lifeTime = _authLifeTime = lifetime;
    ResetState();
}

// Colliders on one body share a key, and those without a body are grouped by their root object. A
// body in slot 3 gives 6, an object in slot 3 gives 7; the caller skips 0.
int ShockwaveRingDamage::GetTargetKey(const engine::Collider* c) const {
    // Bodies and objects live in separate slot tables: odd and even keys keep
    // a body and an unrelated object from sharing one.
    if (engine::Body* body = c->AttachedBody()) return static_cast<int>(engine::IdOf(body).index) * 2;
    engine::Object* o = c->GetObject();
    if (!o) return 0;
    engine::Object* root = o->Root();
    return root ? static_cast<int>(engine::IdOf(root).index) * 2 + 1 : 0;
}

void ShockwaveRingDamage::Finish() { engine::ObjectPool::Recycle(GetObject()); }

bool ShockwaveRingDamage::AlreadyHit(int key) const {
    for (const auto& entry : _lastHitTime)
        if (entry.first == key) return true;
    return false;
}

void ShockwaveRingDamage::RecordHit(int key, float now) {
    // Only bears are recorded, so the list stays within its reserve.
    _lastHitTime.emplace_back(key, now);
}

bool ShockwaveRingDamage::ProcessedThisFrame(int key) const {
    return std::find(_processedThisFrame.begin(), _processedThisFrame.end(), key) != _processedThisFrame.end();
}

void ShockwaveRingDamage::OnUpdate() {
    float dt = engine::Time::DeltaTime();
    if (expandOverTime) {
        // With the defaults, 6 units per second for 1.5 seconds takes both half-axes from 5 to
        // about 14.
        aX += expandSpeed * dt;
        bZ += expandSpeed * dt;
    }
    _age += dt;
    // Checked before the hit test, so a ring hurts nobody in the frame it expires.
    if (lifeTime > 0 && _age >= lifeTime) {
        Finish();
        return;
    }
    _processedThisFrame.clear();

    engine::Transform& t = GetTransform();
    Vector3 centre = t.Position();
    float h = std::max(heightY, 0.01f) / 2;
    // The radius covers the longer half-axis plus the full thickness, so the query also returns
    // colliders well inside the ring or above it; the tests in the loop reject those.
    int count = engine::Physics::OverlapCapsule({centre.x, _ringY - h, centre.z}, {centre.x, _ringY + h, centre.z},
                                                thickness + std::max(aX, bZ), _hits.data(), kMaxHits,
                                                static_cast<uint32_t>(targetMask), engine::QueryTriggers::Collide);
    float minAxis = std::min(aX, bZ);
    // Half the rim's width as a fraction of the shorter half-axis. Thickness 0.8 on a 5 by 5 ring
    // gives 0.08, a rim from 4.6 to 5.4 units; at 10 by 10 it gives 0.04, still 0.8 units wide.
    // The floor keeps the band above zero.
    float band = std::max(minAxis > 0 ? thickness / minAxis : 0.0001f, 0.0001f) / 2;
    float now = engine::Time::Now();

    for (int i = 0; i < count; ++i) {
        engine::Collider* c = _hits[i];
        _hits[i] = nullptr;
        if (!c || !c->GetObject() || c->GetObject()->IsDestroyed() || !c->InWorld()) continue;
        int key = GetTargetKey(c);
        if (key == 0 || ProcessedThisFrame(key) || AlreadyHit(key)) continue;

        Vector3 bc = c->WorldBounds().center;
        // Measures how far the collider is from the ring's height: with a tolerance of 0.15, a
        // bear whose nearest point is 0.5 above the ring is missed.
        Vector3 q = c->ClosestPoint({bc.x, _ringY, bc.z});
        if (std::fabs(q.y - _ringY) > verticalHitTolerance) continue;
        Vector3 l = t.InverseTransformPoint({q.x, _ringY, q.z});
        float rx = l.x / aX, rz = l.z / bZ;
        // The value is 1 on the ellipse, less inside and more outside. With both half-axes 5, the
        // local point (3, 4) gives 0.6 and 0.8, hence exactly 1.
        float e = std::sqrt(rx * rx + rz * rz);
        if (std::fabs(e - 1) > band) continue;

        engine::Object* o = c->GetObject();
        // The tag and the controller must be on the collider's own object, even when the key came
        // from its body or root. Anything else is passed over without a record.
        if (!o->CompareTag("Player")) continue;
        auto* pc = o->GetComponent<PlayerController>();
        if (!pc) continue;
        // The ring is the hitter: the recoil throws the bear away from its
        // centre, whichever side of it the bear stands on.
        pc->TakeDamage(GetObject());
        RecordHit(key, now);
        _processedThisFrame.push_back(key);
    }
}
