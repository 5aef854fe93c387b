/*
 * Drives the yeti fight through a few flags shared by the trigger, the physics step and the
 * routines. The bear's first contact queues the opening shots; when they end, StartBoss sets the
 * camera and EndStun sets activated after a delay. From then on, a physics step that finds neither
 * a stun nor a running series draws one and starts PlayAttack. The series ends by lowering the
 * shield, until a PlayerAttack contact takes a health point and UnStun raises it again. At zero
 * health the routines stop and DeathCinematic is invoked by the name OnCreate registered.
 */
#include "Scripts/YetiBoss.h"

#include <algorithm>
#include <cmath>

#include "Scripts/ArenaLayout.h"
#include "Scripts/CameraController.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(YetiBoss);

using engine::Object;
using engine::ObjectPool;
using engine::Quaternion;
using engine::Tween;
using engine::Vector3;

namespace {

// In the arena's layout.
constexpr Vector3 kBearDrop{50, 5, -60};
constexpr Vector3 kFightCamera{50, 1.5f, -49.5f};
// Where a thrown snowball is parked before it goes back to the pool.
constexpr Vector3 kSnowballPark{50, -23, -75};
// Heights the bear, the shield and the key are moved to.
constexpr float kBearFloor = -2;
constexpr float kShieldDown = -8;
constexpr float kShieldUp = -6;
constexpr float kKeyShown = -1.5f;

// Drops the height and scales the rest to length one: {3, 7, 4} gives {0.6, 0, 0.8}. An offset
// that is almost straight up gives zero, as dividing by its tiny length would give a meaningless
// direction.
Vector3 FlatUnitOrZero(const Vector3& offset) {
    Vector3 flat{offset.x, 0, offset.z};
    float len = flat.Magnitude();
    return len > 1e-5f ? flat / len : Vector3();
}

void SwitchMusic(int id) {
    if (GameManager* gm = GameManager::instance.Get()) gm->SwitchMusic(id);
}

}  // namespace

void YetiBoss::Fields(engine::FieldVisitor& v) {
    v.Field("activated", activated);
    v.Field("isInCinmeratic", isInCinmeratic);
    v.Field("startCinematics", startCinematics);
    v.Field("deathCinematic", deathCinematic);
    v.Field("protection", protection);
    v.Field("handR", handR);
    v.Field("hp", hp, {0, 1000});
    v.Field("phaseSkill", phaseSkill);
    v.Field("stun", stun);
    v.Field("keyPrefab", keyPrefab);
    v.Field("returnToHub", returnToHub);
    v.Field("skills", skills);
    v.Field("snowballPrefab", snowballPrefab);
    v.Field("shockwavePrefab", shockwavePrefab);
    v.Field("moveDistance", moveDistance);
    v.Field("onAttack", onAttack);
    v.Field("layout", layout);
}

// Health counts from one and the list from zero: with the default {12, 9, 6}, hp 3 gives 6
// attacks, hp 2 gives 9 and hp 1 gives 12. Health outside the list keeps the length of the series
// before.
int YetiBoss::SeriesLength() const {
    if (hp >= 1 && hp <= static_cast<int>(phaseSkill.size())) return phaseSkill[static_cast<size_t>(hp - 1)];
    engine::Log::Warning("YetiBoss " + GetObject()->Path() + ": no series length for hp " + std::to_string(hp) +
                         " in phaseSkill; the series is left as it was");
    return currentSkillCount;
}

void YetiBoss::OnCreate() {
    player = Object::Find("Player");
    if (Object* model = GetObject()->Child(0)) anim = model->GetComponent<engine::Animator>();
    SetTint(false);
    currentSkillCount = SeriesLength();
    ArenaLayout::PlaceShots(layout, startCinematics);
    ArenaLayout::PlaceShots(layout, deathCinematic);
    RegisterMethod("DeathCinematic", [this] { DeathCinematic(); });
    RegisterRoutine("DamageIndicator", [this] { return DamageIndicator(); });
}

// The colour is written into the renderer's shared material and stays there until it is written
// again, so each red needs a later call that restores white.
void YetiBoss::SetTint(bool red) {
    Object* model = GetObject()->Child(0);
    Object* skin = model ? model->Child(0) : nullptr;
    auto* renderer = skin ? skin->GetComponent<engine::Renderer>() : nullptr;
    if (!renderer) return;
    if (auto material = renderer->SharedMaterial())
        material->color = red ? engine::Color{1, 0, 0, 1} : engine::Color{1, 1, 1, 1};
}

void YetiBoss::OnTriggerEnter(engine::Collider& other) {
    Object* o = other.GetObject();
    // activated stays false all through the opening shots, so entered is what keeps a second
    // contact from queueing them again.
    if (!activated && !entered && o->CompareTag("Player")) {
        entered = true;
        isInCinmeratic = true;
        if (Object* bear = player.Get()) {
            bear->GetTransform().SetPositionAndRotation(ArenaLayout::Point(layout, kBearDrop),
                                                       ArenaLayout::Rotation(layout, Quaternion::Euler(0, 180, 0)));
            // The bear may be gone when the tween ends, so the callback keeps a handle and looks
            // the object up again instead of holding the pointer.
            engine::ObjectRef bearRef = bear;
            Tween::MoveY(bear, ArenaLayout::Height(layout, kBearFloor), 0.2f).SetEase(engine::Ease::Linear).OnComplete([bearRef] {
                if (Object* b = bearRef.Get())
                    if (auto* pc = b->GetComponent<PlayerController>()) pc->StopVelocity();
            });
        }
        if (Object* entry = GetObject()->FindChild("Enable Trigger")) entry->SetActive(false);
        if (Object* wall = GetObject()->FindChild("Wall")) wall->SetActive(true);
        SwitchMusic(0);
        // Raises the shield and clears stun, but no attack can start yet: OnPhysicsStep also needs
        // activated, which EndStun sets later.
        UnStun();
        if (auto* a = anim.Get()) a->SetEnabled(true);
        if (CinematicManager* m = CinematicManager::instance.Get()) m->StartCinematicQueue(startCinematics);
        return;
    }
    // Once dead, later blows of the bear change nothing.
    if (!stun || hp <= 0 || !o->CompareTag("PlayerAttack")) return;

    hp -= 1;
    if (Object* bear = player.Get()) {
        // The blow throws the bear back along the ground, away from the yeti, with a lift of 10. A
        // bear directly above gets the lift alone.
        Vector3 d = FlatUnitOrZero(bear->GetTransform().Position() - GetTransform().Position());
        if (auto* pc = bear->GetComponent<PlayerController>()) pc->SetDash({d.x * 10, 10, d.z * 10});
    }
    if (hp == 0) {
        engine::Log::Info("Boss beaten: yeti");
        StopAllRoutines();
        // Keeps OnPhysicsStep from starting another series while the death plays out; the hp test
        // above turns away further hits.
        stun = true;
        Invoke("DeathCinematic", 1);
        if (auto* a = anim.Get()) a->SetTrigger("dead");
        return;
    }
    currentSkillCount = SeriesLength();
    if (Object* wall = GetObject()->FindChild("Wall")) wall->SetActive(false);
    StartRoutine("DamageIndicator");
    UnStun();
    if (auto* a = anim.Get()) {
        a->SetInt("attack", -1);
        a->SetBool("activated", true);
    }
    // PlayAttack leaves onAttack set when its series ends, so a hit that lands is what allows the
    // next series. Without this line the yeti would stand idle after its first stun.
    onAttack = false;
}

void YetiBoss::OnUpdate() {
    if (!isInCinmeratic) return;
    // Without a manager there are no shots to wait for, and the fight starts on the next update
    // instead of never.
    CinematicManager* m = CinematicManager::instance.Get();
    if (!m || !m->isRunning) StartBoss();
}

void YetiBoss::StartBoss() {
    // While this is set OnUpdate keeps calling StartBoss, which would start another EndStun on
    // every frame.
    isInCinmeratic = false;
    if (engine::Camera* cam = engine::Camera::Main()) {
        cam->GetTransform().SetPosition(ArenaLayout::Point(layout, kFightCamera));
        if (auto* cc = cam->GetObject()->GetComponent<CameraController>()) {
            cc->mode = CameraController::CameraMode::FixedFocusPlayer;
            cc->focusTarget = GetObject();
        }
    }
    StartRoutine(EndStun());
}

// Attacks may begin 3 s after the shots end: 1.2 s until the model is put back on its parent's
// origin, then 1.8 s until activated is set. The stun flag is not touched here, as UnStun cleared
// it when the bear came in.
engine::Routine YetiBoss::EndStun() {
    co_await engine::WaitSeconds(1.2f);
    if (Object* model = GetObject()->Child(0)) {
        Vector3 p = model->GetTransform().LocalPosition();
        engine::Log::Info("YetiBoss model local position before the fight: (" + std::to_string(p.x) + ", " +
                          std::to_string(p.y) + ", " + std::to_string(p.z) + ")");
        model->GetTransform().SetLocalPosition({0, 0, 0});
    }
    co_await engine::WaitSeconds(1.8f);
    activated = true;
    co_await engine::WaitSeconds(1);
}

void YetiBoss::OnPhysicsStep() {
    // Comes before the early return so that the raised shield stays solid while no attack may
    // start, as in the opening shots or in the middle of a series.
    PushBearOutOfShield();
    if (!activated || stun || onAttack) return;
    currentSkill = CreateListNoAdjacentRepeat(&skills, currentSkillCount);
    StartRoutine(PlayAttack());
}

engine::Routine YetiBoss::PlayAttack() {
    onAttack = true;
    // A copy: a new series may replace the member while this one finishes.
    const std::vector<int> series = currentSkill;
    for (int id : series) {
        if (auto* a = anim.Get()) a->SetInt("attack", id);
        co_await Attack(static_cast<float>(id));
    }
    // From here a hit counts. With onAttack still set, both flags hold back the next series until
    // that hit clears them.
    stun = true;
    if (auto* a = anim.Get()) a->SetInt("attack", 0);
    Stun();
}

// Runs the skill with this id and ends when it does. Whole numbers this small are exact as floats,
// so the comparisons hold. Another id ends at once and the series goes on to its next entry.
engine::Routine YetiBoss::Attack(float i) {
    if (i == 1)
        co_await SpawnSnowball();
    else if (i == 2)
        co_await SpawnShockWave(false);
    else if (i == 3)
        co_await SpawnShockWave(true);
}

// Lasts 5 s with or without a ball, so a missing template does not speed up the series: 2 s while
// the ball grows from 0.3 to 0.8 in the hand, then 3 s that cover its flight of 1 s.
engine::Routine YetiBoss::SpawnSnowball() {
    Object* ball = snowballPrefab && handR ? ObjectPool::Spawn(snowballPrefab, handR.Get(), {-1.5f, -1, 0}) : nullptr;
    if (!ball) engine::Log::Warning("YetiBoss " + GetObject()->Path() + ": no snowball template or hand");
    if (ball) {
        ball->GetTransform().SetLocalScale({0.3f, 0.3f, 0.3f});
        Tween::Scale(ball, 0.8f, 2);
    }
    engine::ObjectRef ballRef = ball;
    co_await engine::WaitSeconds(2);

    if (auto* a = anim.Get()) a->SetInt("attack", -1);
    // The ball may have been destroyed or switched off during the wait, so it is looked up again
    // before it is thrown.
    if (Object* b = ballRef.Get(); b && b->ActiveInHierarchy()) {
        // The aim is taken at the throw, not at the spawn, so a bear that moved in between is
        // still targeted. The flight is moveDistance long however near the bear is: from the
        // origin toward {3, 0, 4} the direction is {0.6, 0, 0.8}, and a distance of 20 ends at
        // {12, 0, 16}.
        Vector3 from = b->GetTransform().Position();
        Vector3 to = player ? player->GetTransform().Position() : from;
        Vector3 offset = to - from;
        float len = offset.Magnitude();
        Vector3 dir = len > 1e-5f ? offset / len : Vector3();
        Tween::Move(b, from + dir * moveDistance, 1).OnComplete([ballRef] {
            if (Object* done = ballRef.Get()) {
                done->GetTransform().SetLocalPosition(kSnowballPark);
                ObjectPool::Recycle(done);
            }
        });
    }
    co_await engine::WaitSeconds(3);
}

// Lasts 6.5 s: 2 s before the waves appear, then 4.5 s, which outlasts both the single wave's 4 s
// and the pair's 3 s. Shortening the last wait below those would let waves overlap the next
// attack.
engine::Routine YetiBoss::SpawnShockWave(bool isTwo) {
    co_await engine::WaitSeconds(2);
    if (auto* a = anim.Get()) a->SetInt("attack", -1);
    if (!shockwavePrefab) {
        engine::Log::Warning("YetiBoss " + GetObject()->Path() + ": no shockwave template");
    } else if (!isTwo) {
        Object* w = ObjectPool::Spawn(shockwavePrefab, GetObject(), {0, -0.5f, -8}, Quaternion::Euler(-90, 0, 0));
        engine::ObjectRef ref = w;
        if (w) Tween::MoveLocalZ(w, 30, 4).SetEase(engine::Ease::Linear).OnComplete([ref] { ObjectPool::Recycle(ref.Get()); });
    } else {
        // The two waves swap places along the yeti's local x, from -17 to 20 and from 20 to -17,
        // in the same 3 s, so they cross on the way.
        Object* a = ObjectPool::Spawn(shockwavePrefab, GetObject(), {-17, 0, 11}, Quaternion::Euler(-90, 90, 0));
        Object* b = ObjectPool::Spawn(shockwavePrefab, GetObject(), {20, 0, 11}, Quaternion::Euler(0, 90, 0));
        engine::ObjectRef refA = a, refB = b;
        if (a) Tween::MoveLocalX(a, 20, 3).SetEase(engine::Ease::Linear).OnComplete([refA] { ObjectPool::Recycle(refA.Get()); });
        if (b) Tween::MoveLocalX(b, -17, 3).SetEase(engine::Ease::Linear).OnComplete([refB] { ObjectPool::Recycle(refB.Get()); });
    }
    co_await engine::WaitSeconds(4.5f);
}

// Opens the shield only; PlayAttack has already set the stun flag that lets a hit count. The
// collider goes off at once, while the dome takes half a second to sink.
void YetiBoss::Stun() {
    if (Object* shield = protection.Get()) {
        Tween::MoveY(shield, ArenaLayout::Height(layout, kShieldDown), 0.5f);
        if (auto* c = shield->GetComponent<engine::Collider>()) c->SetEnabled(false);
    }
    activated = true;
}

void YetiBoss::UnStun() {
    stun = false;
    if (Object* shield = protection.Get()) {
        Tween::MoveY(shield, ArenaLayout::Height(layout, kShieldUp), 0.5f);
        if (auto* c = shield->GetComponent<engine::Collider>()) c->SetEnabled(true);
        // The collider is solid again before the tween has lifted the dome, so a bear inside is
        // moved out now instead of at the next physics step.
        PushBearOutOfShield();
    }
}

// Treats the shield as a sphere and the bear as an upright capsule, and moves the bear by the
// depth of their overlap. A disabled collider on either side ends it early, which is how the
// lowered shield lets the bear come close.
void YetiBoss::PushBearOutOfShield() {
    Object* shield = protection.Get();
    Object* bear = player.Get();
    auto* sphere = shield ? shield->GetComponent<engine::SphereCollider>() : nullptr;
    auto* capsule = bear ? bear->GetComponent<engine::CapsuleCollider>() : nullptr;
    if (!sphere || !capsule || !sphere->Enabled() || !capsule->Enabled() || !shield->ActiveInHierarchy()) return;
    const engine::Transform& st = shield->GetTransform();
    const Vector3 scale = st.LossyScale();
    const Vector3 centre = st.TransformPoint(sphere->center);
    // A sphere cannot stretch, so the largest axis of the scale counts: radius 0.5 at scale {4, 3,
    // 4} gives 2.
    const float radius = sphere->radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    // The bear's capsule stands upright: the nearest point of its axis.
    engine::Transform& bt = bear->GetTransform();
    const Vector3 middle = bt.TransformPoint(capsule->center);
    // Half the straight part between the capsule's round ends: height 2 and radius 0.5 give 0.5. A
    // capsule no taller than its two ends gives 0 and acts as a sphere.
    const float half = std::max(0.0f, capsule->height / 2 - capsule->radius);
    const Vector3 axis = middle + Vector3{0, std::clamp(centre.y - middle.y, -half, half), 0};
    const Vector3 off = axis - centre;
    const float gap = off.Magnitude();
    // With a shield radius of 2, a capsule radius of 0.5 and a gap of 2.1, the bear is 0.4 too
    // deep. Zero or less means they do not overlap.
    const float depth = radius + capsule->radius - gap;
    if (depth <= 0) return;
    // A centre lying on the bear's axis gives no direction to push in, so the bear goes straight
    // up.
    const Vector3 out = gap > 1e-5f ? off / gap : Vector3::Up();
    bt.SetPosition(bt.Position() + out * depth);
}

engine::Routine YetiBoss::DamageIndicator() {
    SetTint(true);
    co_await engine::WaitSeconds(1);
    SetTint(false);
}

// Runs a second after the last blow, through Invoke. Each step checks its own object, so a missing
// key or manager does not hold back the others.
void YetiBoss::DeathCinematic() {
    if (CinematicManager* m = CinematicManager::instance.Get()) m->StartCinematicQueue(deathCinematic);
    if (Object* key = keyPrefab.Get()) Tween::MoveY(key, ArenaLayout::Height(layout, kKeyShown), 1);
    if (Object* back = returnToHub.Get()) back->SetActive(true);
    // StopAllRoutines may have cut DamageIndicator off before it restored white.
    SetTint(false);
    SwitchMusic(1);
}
