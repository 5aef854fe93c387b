/*
 * Drives a deer that idles, roams around its spawn point and chases prey it senses, as a state
 * machine stepped once per update. Idle and roaming both end with a sensing pass that can switch
 * to the chase; the chase falls back to idle when the prey is lost or too far off. Hits run beside
 * this through the trigger callback, and the last one disables the component and schedules the
 * removal.
 */
#include "Scripts/ReindeerController.h"

#include "Scripts/Cinematic.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/EnemyShared.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(ReindeerController);

using engine::Object;
using engine::Vector3;

namespace {
// How many colliders one sensing pass looks at; the first is enough.
constexpr int kSenseBuffer = 8;
}  // namespace

void ReindeerController::Fields(engine::FieldVisitor& v) {
    v.Field("detectionRange", detectionRange, engine::FieldLimits{0, 1e6});
    v.Field("loseSightRange", loseSightRange, engine::FieldLimits{0, 1e6});
    v.Field("playerLayer", playerLayer);
    v.Field("walkSpeed", walkSpeed, engine::FieldLimits{0, 1000});
    v.Field("runSpeed", runSpeed, engine::FieldLimits{0, 1000});
    v.Field("roamRadius", roamRadius, engine::FieldLimits{0, 1e5});
    v.Field("roamDelay", roamDelay, engine::FieldLimits{0, 1e6});
    v.Field("deathSound", deathSound);
    v.Field("attackSound", attackSound);
    v.Field("deathFX", deathFX);
    v.Field("deathAnimationTime", deathAnimationTime, engine::FieldLimits{0, 1e6});
    v.Field("HP", HP);
    v.Field("hasHelper", hasHelper);
    v.Field("isShowHelper", isShowHelper);
    v.Field("text", text);
    v.Field("canRoaming", canRoaming);
}

// Registers the name that HitByPlayer later passes to Invoke; the two strings must match.
void ReindeerController::OnCreate() { RegisterMethod("Dispawn", [this] { Dispawn(); }); }

void ReindeerController::OnStart() {
    Object* self = GetObject();
    body = self->GetComponent<engine::Body>();
    Object* model = self->Child(0);
    animator = model ? model->GetComponent<engine::Animator>() : nullptr;
    agent = self->GetComponent<engine::NavAgent>();
    // Stored before FindNewRoamTarget, which picks its points around it.
    spawnPoint = GetTransform().Position();
    target = Object::Find("Player");
    FindNewRoamTarget();
    ChangeState(DeerState::Idle);
}

void ReindeerController::OnUpdate() { HandleState(); }

// Sensing runs after the idle or roaming step, so a chase it starts overrides a change of state
// made in the same update.
void ReindeerController::HandleState() {
    switch (currentState) {
        case DeerState::Chase: HandleChase(); break;
        case DeerState::Roaming:
            angry = false;
            walk = true;
            HandleRoaming();
            DetectPlayer();
            break;
        case DeerState::Idle:
            angry = false;
            walk = false;
            HandleIdle();
            DetectPlayer();
            break;
    }
}

void ReindeerController::HandleIdle() {
    roamTimer += engine::Time::DeltaTime();
    if (auto* a = agent.Get()) a->SetStopped(true);
    if (auto* an = animator.Get()) {
        an->SetBool("angry", false);
        an->SetBool("walk", false);
    }
    // Time spent idle adds up to roamDelay and then starts over, so each rest lasts the full
    // delay.
    if (roamTimer >= roamDelay) {
        roamTimer = 0;
        currentState = DeerState::Roaming;
    }
}

// The search is limited to playerLayer and only the first collider found is considered. If that
// one is no valid prey, the state stays as it is.
void ReindeerController::DetectPlayer() {
    engine::Collider* found[kSenseBuffer];
    int n = engine::Physics::OverlapSphere(GetTransform().Position(), detectionRange, found, kSenseBuffer,
                                           static_cast<uint32_t>(playerLayer));
    if (n <= 0 || !EnemyShared::Prey(found[0]->GetObject())) return;
    player = found[0]->GetObject();
    angry = true;
    currentState = DeerState::Chase;
}

void ReindeerController::HandleRoaming() {
    // With roaming off the deer stays in this state without moving, though HandleState still lets
    // it sense the player.
    if (!canRoaming) return;
    engine::NavAgent* a = agent.Get();
    if (a) {
        a->SetStopped(false);
        a->SetSpeed(walkSpeed);
    }
    if (auto* an = animator.Get()) {
        an->SetBool("walk", true);
        an->SetBool("angry", false);
    }
    if (a) a->SetDestination(roamTarget);
    engine::Transform& t = GetTransform();
    // Looking at a point it already stands on would give no direction, so the turn is skipped
    // within about 0.0001 units.
    if ((roamTarget - t.Position()).SqrMagnitude() > 1e-8f) t.LookAt(roamTarget);
    if (EnemyShared::AtRoamPoint(a)) {
        FindNewRoamTarget();
        ChangeState(DeerState::Idle);
    }
}

// loseSightRange is best kept above detectionRange: with 10 to detect and 15 to lose, prey at 12
// keeps a running chase going but does not start one. The other way round, the deer would flip
// between chase and idle.
void ReindeerController::HandleChase() {
    Object* sensed = EnemyShared::Prey(player.Get());
    if (!sensed) {
        player = nullptr;
        ChangeState(DeerState::Idle);
        return;
    }
    if (Vector3::Distance(GetTransform().Position(), sensed->GetTransform().Position()) <= loseSightRange) {
        if (auto* an = animator.Get()) an->SetBool("angry", true);
        if (auto* a = agent.Get()) {
            a->SetStopped(false);
            a->SetSpeed(runSpeed);
            a->SetDestination(sensed->GetTransform().Position());
        }
        return;
    }
    // Reached only when the prey got out of range, not when it stopped being valid. The flag is
    // set even without a cinematic manager, so the hint, or its warning, comes once.
    if (hasHelper && !isShowHelper) {
        Object* model = GetObject()->Child(0);
        engine::Transform& pose = model ? model->GetTransform() : GetTransform();
        if (CinematicManager* cinematics = CinematicManager::instance.Get())
            cinematics->StartCinematic(Cinematic(text, pose.Position(), pose.EulerAngles(),
                                                 CameraController::CameraMode::Free, 2.0f, "Dorizi", false));
        else
            engine::Log::Warning("ReindeerController: no cinematic manager for the hint shot");
        isShowHelper = true;
    }
    player = nullptr;
    ChangeState(DeerState::Idle);
}

// Entering idle restarts the rest timer and halts the agent, which is only told to stop while it
// is on the nav mesh. Other states just take the new value.
void ReindeerController::ChangeState(DeerState newState) {
    currentState = newState;
    if (newState != DeerState::Idle) return;
    roamTimer = 0;
    if (auto* a = agent.Get())
        if (a->IsOnNavMesh()) a->SetStopped(true);
}

// Picks around the spawn point, not the current position, so the deer cannot drift away over time.
// A radius of 10 and a circle point of (0.3, -0.5) give an offset of (3, 0, -5). With no nav mesh
// within 2 units, the spawn point is the target.
void ReindeerController::FindNewRoamTarget() {
    float cx = 0, cy = 0;
    EnemyShared::InsideUnitCircle(cx, cy);
    Vector3 p = spawnPoint + Vector3(roamRadius * cx, 0, roamRadius * cy);
    Vector3 hit;
    roamTarget = engine::Nav::SamplePosition(p, 2.0f, hit) ? hit : spawnPoint;
}

void ReindeerController::OnTriggerEnter(engine::Collider& other) {
    Object* o = other.GetObject();
    // Entering water costs a hit point just as an attack does.
    if (o->CompareTag("PlayerAttack") || o->CompareTag("Swim")) HitByPlayer();
}

// Each hit takes one point, and the deer dies when none are left. The dead flag keeps further hits
// during the death animation from scheduling a second removal.
void ReindeerController::HitByPlayer() {
    if (dead) return;
    HP -= 1;
    if (HP > 0) return;
    dead = true;
    if (auto* an = animator.Get()) an->SetTrigger("dead");
    EnemyShared::Begin(GetObject(), target.Get(), body.Get(), deathSound);
    Invoke("Dispawn", deathAnimationTime);
    // Stops the state machine, so no later update moves the deer or changes its animation while it
    // dies.
    SetEnabled(false);
}

void ReindeerController::Dispawn() { EnemyShared::Remove(GetObject(), deathFX); }
