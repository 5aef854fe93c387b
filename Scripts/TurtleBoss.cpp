#include "Scripts/TurtleBoss.h"

#include <cmath>

#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/ArenaLayout.h"
#include "Scripts/CameraController.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Wait.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(TurtleBoss);

using engine::Object;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr int kWallLayer = 0;
constexpr int kBearLayer = 8;
constexpr int kRocksPerRain = 20;
// Degrees per second while sliding.
constexpr float kSpinRate = 600;
// The look ahead for walls: a ball at the shell's middle height, clear of the
// floor, swept to the shell's half width past the coming step.
constexpr float kWallProbeHeight = 1.0f;
constexpr float kWallProbeRadius = 0.9f;
constexpr float kHalfWidth = 2.0f;

CameraController* MainCameraController() {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->GetObject()->GetComponent<CameraController>() : nullptr;
}

void SwitchMusic(int id) {
    if (GameManager* gm = GameManager::instance.Get()) gm->SwitchMusic(id);
}

void Byte(engine::FieldVisitor& v, std::string_view name, uint8_t& value) {
    int wide = value;
    v.Field(name, wide, {0, 255});
    value = static_cast<uint8_t>(wide);
}

// A contact is a wall hit only when the turtle slides into it: a contact
// normal (from the other side toward the turtle) opposes the slide by more
// than this. The floor under it is none, nor a wall it is leaving, which a
// body that was kinematic through a stun touches anew as it recovers.
constexpr float kSlidesInto = 0.1f;

// Where the intro drops the bear, from the sleeping turtle in the arena's
// frame: 7.5 from the north wall, so that the fight's camera finds its place
// behind the bear. Dropped 1.5 from the wall, the camera rose straight over
// the bear, looked on at the turtle, and the bear stayed below the picture
// until it had walked clear of the wall.
const Vector3 kBearDrop{0, 10, 19};

bool SlidesInto(const engine::Collision& collision, const engine::Vector2& direction) {
    // A contact without points (made by hand) is taken at its word.
    if (collision.ContactCount() == 0) return true;
    const Vector3 slide{direction.x, 0, direction.y};
    for (int i = 0; i < collision.ContactCount(); ++i)
        if (Vector3::Dot(slide, collision.Contact(i).normal) < -kSlidesInto) return true;
    return false;
}

Vector3 FlatUnitOrZero(const Vector3& offset) {
    Vector3 flat{offset.x, 0, offset.z};
    float len = flat.Magnitude();
    return len > 1e-5f ? flat / len : Vector3();
}

}  // namespace

void TurtleBoss::Fields(engine::FieldVisitor& v) {
    v.Field("activated", activated);
    v.Field("isInCinmeratic", isInCinmeratic);
    v.Field("speed", speed);
    v.Field("direction", direction);
    Byte(v, "bounces", bounces);
    v.Field("fallingRocksHolder", fallingRocksHolder);
    Byte(v, "fallingRockRadius", fallingRockRadius);
    v.Field("fallingRock", fallingRock);
    v.Field("stun", stun);
    Byte(v, "stunTime", stunTime);
    Byte(v, "health", health);
    v.Field("startCinematics", startCinematics);
    v.Field("deathCinematic", deathCinematic);
    v.Field("keyPrefab", keyPrefab);
    v.Field("deadBody", deadBody);
    v.Field("layout", layout);
}

void TurtleBoss::OnCreate() {
    body = GetObject()->GetComponent<engine::Body>();
    player = Object::Find("Player");
    if (Object* model = GetObject()->Child(0)) anim = model->GetComponent<engine::Animator>();
    SetTint(false);
    ArenaLayout::PlaceShots(layout, startCinematics);
    ArenaLayout::PlaceShot(layout, deathCinematic);
    RegisterRoutine("StartStun", [this] { return StartStun(); });
    RegisterRoutine("EndStun", [this] { return EndStun(); });
    RegisterRoutine("FallingRocks", [this] { return FallingRocks(); });
    RegisterRoutine("DamageIndicator", [this] { return DamageIndicator(); });
    RegisterMethod("DeathCinematic", [this] { DeathCinematic(); });
}

void TurtleBoss::SetSliding(bool on) {
    // The slide box and whatever volume hurts the bear with it.
    if (Object* holder = GetObject()->Child(1))
        for (auto* c : holder->GetComponents<engine::Collider>()) c->SetEnabled(on);
}

void TurtleBoss::SetTint(bool red) {
    Object* model = GetObject()->Child(0);
    Object* skin = model ? model->Child(0) : nullptr;
    auto* renderer = skin ? skin->GetComponent<engine::Renderer>() : nullptr;
    if (!renderer) return;
    if (auto material = renderer->SharedMaterial())
        material->color = red ? engine::Color{1, 0, 0, 1} : engine::Color{1, 1, 1, 1};
}

uint8_t TurtleBoss::BounceThreshold() const {
    switch (health) {
        case 3: return 1;
        case 2: return 3;
        default: return 5;
    }
}

void TurtleBoss::AimAtBear() {
    Object* bear = player.Get();
    Vector3 d = bear ? FlatUnitOrZero(bear->GetTransform().Position() - GetTransform().Position()) : Vector3();
    direction = {d.x, d.z};
}

void TurtleBoss::OnTriggerEnter(engine::Collider& other) {
    Object* o = other.GetObject();
    if (!activated && !entered && o->CompareTag("Player")) {
        entered = true;
        isInCinmeratic = true;
        if (Object* bear = player.Get()) {
            if (auto* pc = bear->GetComponent<PlayerController>()) pc->StopVelocity();
            bear->GetTransform().SetPosition(GetTransform().Position() + ArenaLayout::Offset(layout, kBearDrop));
        }
        if (Object* entry = GetObject()->FindChild("Enable Trigger")) entry->SetActive(false);
        SwitchMusic(0);
        if (CinematicManager* m = CinematicManager::instance.Get()) m->StartCinematicQueue(startCinematics);
        return;
    }
    // At health 0 the turtle is dead and waits to be removed: nothing more counts.
    if (stun && health > 0 && o->CompareTag("PlayerAttack")) Hit();
}

void TurtleBoss::Hit() {
    health -= 1;
    if (Object* bear = player.Get()) {
        Vector3 d = FlatUnitOrZero(bear->GetTransform().Position() - GetTransform().Position());
        if (auto* pc = bear->GetComponent<PlayerController>()) pc->SetDash({d.x * 20, 20, d.z * 20});
    }
    StopRoutine("FallingRocks");
    StopRoutine("StartStun");
    StartRoutine("EndStun");
    // Never below zero: a wrapped byte would make the next stun last minutes.
    stunTime = stunTime >= 2 ? static_cast<uint8_t>(stunTime - 2) : 0;
    speed += 5;
    if (Object* holder = fallingRocksHolder.Get())
        for (Object* rock : holder->Children()) Object::Destroy(rock);

    FirebaseManager* analytics = FirebaseManager::Instance();
    if (health != 0) {
        StartRoutine("DamageIndicator");
    } else {
        StopAllRoutines();
        stun = true;
        Invoke("DeathCinematic", 4);
        if (auto* a = anim.Get()) a->SetTrigger("dead");
        engine::Log::Info("Boss beaten: turtle");
        if (analytics) analytics->LogEvent("turtle_boss_defeated");
    }
    if (analytics) analytics->LogEvent("object_hit", {{"object_name", "turtle_attack"}});
}

void TurtleBoss::OnUpdate() {
    if (!isInCinmeratic) return;
    CinematicManager* m = CinematicManager::instance.Get();
    if (!m || !m->isRunning) StartBoss();
}

void TurtleBoss::StartBoss() {
    isInCinmeratic = false;
    if (CameraController* cam = MainCameraController()) {
        cam->mode = CameraController::CameraMode::Focus;
        // The intro leaves the camera where the bear came in, outside the
        // arena's wall: the fight is seen from its first frame.
        cam->PlaceAtFocus();
    }
    SetSliding(true);
    activated = true;
    StartRoutine("EndStun");
    engine::Transform& t = GetTransform();
    t.SetPosition(t.Position() + t.Rotation() * Vector3{0, 0, -22});
    SwitchMusic(2);
}

Vector3 TurtleBoss::WallAhead(float distance) const {
    // The slide is placed, not simulated, and a wall the turtle already
    // touches (it was stunned against it, or the bear was thrown past it)
    // raises no new contact: the way ahead is looked at before each move.
    const engine::Transform& t = GetTransform();
    const Vector3 slide{direction.x, 0, direction.y};
    const Vector3 from = t.Position() + Vector3{0, kWallProbeHeight, 0};
    // Kept from frame to frame: a cast into it allocates nothing.
    static std::vector<engine::RaycastHit> hits;
    engine::Physics::SphereCastAll(from, kWallProbeRadius, slide, hits, distance + kHalfWidth - kWallProbeRadius,
                                   1u << kWallLayer, engine::QueryTriggers::Ignore);
    for (const engine::RaycastHit& hit : hits) {
        if (!hit.object || hit.object == GetObject() || (hit.body && hit.body == body.Get())) continue;
        if (Vector3::Dot(slide, hit.normal) < -kSlidesInto) return Vector3{hit.normal.x, 0, hit.normal.z};
    }
    return Vector3();
}

void TurtleBoss::WallHit(const Vector3& normal) {
    bounces = static_cast<uint8_t>(bounces + 1);
    if (bounces >= BounceThreshold()) {
        bounces = 0;
        StartRoutine("FallingRocks");
        StartRoutine("StartStun");
        return;
    }
    AimAtBear();
    // A bear beyond the wall would send the turtle into it again: it
    // glances off the wall instead.
    Vector3 slide{direction.x, 0, direction.y};
    float into = Vector3::Dot(slide, normal);
    if (normal.SqrMagnitude() > 1e-6f && into < 0) {
        Vector3 off = slide - normal * (2 * into / normal.SqrMagnitude());
        off.y = 0;
        off = off.SqrMagnitude() > 1e-10f ? off.Normalized() : normal.Normalized();
        direction = {off.x, off.z};
    }
}

void TurtleBoss::OnPhysicsStep() {
    if (!activated || stun) return;
    float dt = engine::Time::DeltaTime();
    engine::Transform& t = GetTransform();
    if (Vector3 wall = WallAhead(dt * speed); wall.SqrMagnitude() > 0) {
        WallHit(wall);
        if (stun) return;
    }
    Vector3 next = t.Position() + Vector3{direction.x, 0, direction.y} * (dt * speed);
    if (auto* b = body.Get())
        b->MovePosition(next);
    else
        t.SetPosition(next);
    t.SetRotation(t.Rotation() * Quaternion::AngleAxis(kSpinRate * dt, Vector3::Up()));
}

void TurtleBoss::OnCollisionEnter(const engine::Collision& collision) {
    Object* other = collision.object;
    if (!other) return;
    if (other->Layer() == kWallLayer && !stun && SlidesInto(collision, direction)) {
        WallHit(Vector3());
        return;
    }
    if (!activated && other->Layer() == kBearLayer) BounceOnBoss();
}

void TurtleBoss::BounceOnBoss() {
    if (Object* bear = player.Get()) {
        auto* pc = bear->GetComponent<PlayerController>();
        if (pc) pc->StopVelocity();
        bear->GetTransform().SetPosition(bear->GetTransform().Position() + Vector3{0, 1, 0});
        if (pc) pc->SetDash({10, 10, 5});
    }
    if (CameraController* cam = MainCameraController()) cam->mode = CameraController::CameraMode::Wait;
    if (auto* a = anim.Get()) a->SetTrigger("wakeUp");
}

engine::Routine TurtleBoss::StartStun() {
    stun = true;
    if (auto* a = anim.Get()) a->SetBool("stun", true);
    if (auto* b = body.Get()) {
        b->SetVelocity(Vector3());
        b->SetKinematic(true);
    }
    SetSliding(false);
    if (CameraController* cam = MainCameraController()) cam->ShakeScreen(1);
    co_await Wait::For(static_cast<float>(stunTime));
    StartRoutine("EndStun");
}

engine::Routine TurtleBoss::EndStun() {
    if (auto* a = anim.Get()) a->SetBool("stun", false);
    co_await Wait::For(2);
    stun = false;
    if (auto* b = body.Get()) b->SetKinematic(false);
    AimAtBear();
    SetSliding(true);
}

engine::Routine TurtleBoss::FallingRocks() {
    for (int i = 0; i < kRocksPerRain; ++i) {
        co_await Wait::For(0.1f);
        Object* holder = fallingRocksHolder.Get();
        Object* bear = player.Get();
        if (!holder || !bear || !fallingRock) {
            engine::Log::Warning("TurtleBoss " + GetObject()->Path() + ": no rock holder, bear or rock template");
            co_return;
        }
        int r = fallingRockRadius;
        Vector3 b = bear->GetTransform().Position();
        float a = r > 0 ? static_cast<float>(engine::Random::Range(-r, r)) : 0.0f;
        float c = r > 0 ? static_cast<float>(engine::Random::Range(-r, r)) : 0.0f;
        Object::Instantiate(fallingRock, {b.x + a, holder->GetTransform().Position().y + 20, b.z + c},
                            Quaternion::Identity(), holder);
    }
}

engine::Routine TurtleBoss::DamageIndicator() {
    SetTint(true);
    co_await Wait::For(1);
    SetTint(false);
}

void TurtleBoss::DeathCinematic() {
    if (CinematicManager* m = CinematicManager::instance.Get()) m->StartCinematic(deathCinematic);
    if (keyPrefab) {
        Object* holder = fallingRocksHolder.Get();
        Vector3 at = (holder ? holder->GetTransform().Position() : GetTransform().Position()) + Vector3{0, 1, 0};
        Object::Instantiate(keyPrefab, at, Quaternion::Identity());
    }
    SetTint(false);
    if (Object* dead = deadBody.Get()) dead->SetActive(true);
    SwitchMusic(1);
    Object::Destroy(GetObject());
}
