/*
 * Turns the stick and two touch buttons into the bear's body velocity, one physics step at a time.
 * OnPhysicsStep probes the ground, lets the method of the current state change the vertical speed
 * and the dash, composes dir from camera yaw, slope and dash, and writes it through MoveAt.
 * SetState supplies that chain with the figures of the state. OnUpdate serves the animator and the
 * running cloud, and OnLateUpdate carries the bear along with a platform whose earlier pose
 * GroundCheck recorded. OnStart must have found the body first, since a step returns early without
 * it.
 */
#include "Scripts/PlayerController.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "Scripts/AutoDestroy.h"
#include "Scripts/EngineLifetime.h"
#include "Scripts/LaunchPlateform.h"
#include "Scripts/Joystick.h"
#include "Scripts/TouchButton.h"
#include "Scripts/Wait.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Controls.h"

BW_REGISTER_COMPONENT(PlayerController);

namespace math = engine::math;
using engine::Object;
using engine::Quaternion;
using engine::Vector3;

namespace {
struct StateRow {
    uint8_t speed, jumpForce, gravity;
};
// Indexed by the number of PlayerState, so the rows must stay in the order of that enum. The steps
// for swimming and climbing apply no gravity, which their 0 matches.
constexpr StateRow kRows[] = {{9, 10, 25}, {5, 10, 0}, {5, 4, 5}, {4, 10, 0}};
// Fall speed that hurts on reaching the ground, and the gravity clamp.
constexpr float kFatalFallSpeed = -40.0f;

// Every component a positive zero, to the bit: laid along any slope (minus
// a multiple of a finite normal) it stays exactly this.
bool StandsStill(const Vector3& v) {
    return std::bit_cast<uint32_t>(v.x) == 0 && std::bit_cast<uint32_t>(v.y) == 0 &&
           std::bit_cast<uint32_t>(v.z) == 0;
}
}  // namespace

void PlayerController::Fields(engine::FieldVisitor& v) {
    v.Field("attackTrigger", attackTrigger);
    v.Field("groundCheckLayers", groundCheckLayers);
    v.Field("waterSplashFX", waterSplashFX);
    v.Field("playerMaterial", playerMaterial);
    v.Field("jumpSound", jumpSound);
    v.Field("attackSound", attackSound);
    v.Field("damageSound", damageSound);
    v.Field("footstepSound", footstepSound);
    v.Field("swimSound", swimSound);
    v.Field("cosmeticMeshes", cosmeticMeshes);
    v.Field("cosmeticMaterials", cosmeticMaterials);
}

void PlayerController::OnCreate() {
    EngineLifetime::AtShutdown(&isMoving, &PlayerController::ResetStatics);
    RegisterRoutine("DoubleJumpAnimation", [this] { return DoubleJumpAnimation(); });
    RegisterRoutine("AttackCooldown", [this] { return AttackCooldown(); });
    RegisterRoutine("JumpClimbCooldown", [this] { return JumpClimbCooldown(); });
    RegisterRoutine("SwimAnimation", [this] { return SwimAnimation(); });
    RegisterMethod("Revive", [this] { Revive(); });
    RegisterMethod("EndGame", [this] { EndGame(); });
    RegisterMethod("ReloadScene", [this] { ReloadScene(); });
    RegisterMethod("DisplayCosmetic", [this] { DisplayCosmetic(); });
    RegisterMethod("Die", [this] { Die(); });
}

void PlayerController::ResetStatics() {
    isMoving = false;
    waterBounds = engine::Bounds();
}

Object* PlayerController::Model() const { return GetObject()->Child(0); }

Object* PlayerController::UiObject(const char* path) const {
    // Relative to the manager's object, so hidden panels are found too.
    Object* manager = Object::Find("GameManager");
    return manager ? manager->FindChild(path) : nullptr;
}

std::shared_ptr<engine::Material> PlayerController::Material() const {
    // The flash must reach the bear's own pixels: the worn skin replaces the
    // body's material, so the body's is the one to tint when it has one.
    if (Object* bodyPart = GetObject()->FindChild("bear/body"))
        if (auto* renderer = bodyPart->GetComponent<engine::Renderer>())
            if (auto material = renderer->ActiveMaterial()) return material;
    return engine::Material::Shared(playerMaterial);
}

void PlayerController::OnStart() {
    StartRoutine(Transition());
    body = GetObject()->GetComponent<engine::Body>();
    if (!body) engine::Log::Error("PlayerController: '" + GetObject()->Name() + "' has no body");
    Object* model = Model();
    anim = model ? model->GetComponent<engine::Animator>() : nullptr;
    // A trigger set in the fields wins over this child, but the child is switched off in both
    // cases.
    if (Object* hit = GetObject()->FindChild("bear/Attack Trigger")) {
        if (!attackTrigger) attackTrigger = hit;
        hit->SetActive(false);
    }
    Sun = Object::Find("Sun");
    FX_cloud = Object::Find("Player/Run clouds");
    healthIndicator = UiObject("Canvas/Player UI/Health");
    if (Object* anchor = UiObject("Canvas/Player UI/Oxygen Anchor"))
        oxygenIndicatior = anchor->GetComponentInChildren<engine::Slider>(true);
    UIUpgrade = UiObject("Canvas/Player UI/UpgradeHealth");
    if (Object* up = UIUpgrade.Get()) {
        up->SetActive(true);
        if (auto* button = up->GetComponent<engine::Button>()) {
            button->onClick.Clear();
            button->onClickCalls.clear();
            button->onClick.Add([this] { UpgradeHealth(); });
        } else if (auto* touch = up->GetComponent<TouchButton>()) {
            touch->onClick = [this] { UpgradeHealth(); };
        }
    }
    CoinDetectUI = UiObject("Canvas/Player UI/DetectCoin");
    if (Object* detect = CoinDetectUI.Get()) detect->SetActive(engine::SceneManager::ActiveScene().name != "hub");
    if (auto* bar = oxygenIndicatior.Get()) {
        bar->SetMaxValue(oxygen);
        bar->SetValue(oxygen);
        bar->GetObject()->SetActive(false);
    }
    SetState(PlayerState::Normal);
    Material()->color = engine::Color::White();
    SetLayer8Collisions(true);
    startPos = GetTransform().Position();
    UpdateHealth();
    waterBounds = engine::Bounds();
    if (engine::SceneManager::ActiveScene().buildIndex == 0) isInvulnerable = true;
}

void PlayerController::SetState(PlayerState state) {
    playerState = state;
    int i = static_cast<int>(state);
    if (i < 0 || i > 3) return;
    speed = kRows[i].speed;
    jumpForce = kRows[i].jumpForce;
    gravity = kRows[i].gravity;
}

void PlayerController::ChangePlayerState(PlayerState newState) { SetState(newState); }

void PlayerController::SetLayer8Collisions(bool on) {
    engine::PhysicsWorld::Get().SetLayerCollision(8, 8, on);
}

void PlayerController::Sound(const engine::TemplateRef& sound, uint8_t min, uint8_t max) {
    AutoDestroy::PlayAt(sound, GetTransform().Position(), min, max);
}

void PlayerController::SetDash(const Vector3& direction) {
    dashDirection = direction;
    // A purely vertical direction also replaces the vertical speed, so a fall in progress does not
    // eat into the throw; a zero vector clears it.
    if (direction.x == 0 && direction.z == 0) yVelocity = direction.y;
}

// Clears the vertical speed and the dash, from which the next step would otherwise compose the old
// motion again, and stops the body at once.
void PlayerController::StopVelocity() {
    yVelocity = 0;
    dashDirection = Vector3();
    MoveAt(Vector3());
}

// Gives the speed the physics world will add in the coming step, or zero for a body it does not
// pull. With gravity -10 and a step of 0.02 s the pull is -0.2, so MoveAt(0) writes +0.2 and the
// step brings it to 0.
Vector3 PlayerController::GravityPull() const {
    const engine::Body* b = body.Get();
    if (!b || !b->useGravity || b->isKinematic) return Vector3();
    return engine::PhysicsWorld::Get().Gravity() * engine::Time::FixedStep();
}

void PlayerController::MoveAt(const Vector3& velocity) {
    if (engine::Body* b = body.Get()) b->SetVelocity(velocity - GravityPull());
}

void PlayerController::OnUpdate() {
    engine::Vector2 input = Joystick::input;
    if (input.SqrMagnitude() < 1e-10f && playerState == PlayerState::Normal)
        isMoving = !isGrounded;
    else
        isMoving = true;
    if (auto* b = body.Get()) b->interpolate = isMoving;
    auto* a = anim.Get();
    if (!a) return;
    a->SetFloat("speed", input.Magnitude());
    if (Object* cloud = FX_cloud.Get()) {
        float s = a->GetFloat("speed");
        if (s > 0 && a->GetInt("jump") <= 0)
            cloud->SetActive(true);
        else if (s < 0.1f)
            cloud->SetActive(a->GetBool("attack"));
        else
            cloud->SetActive(false);
    }
}

void PlayerController::GroundCheck() {
    lastGrounded = isGrounded;
    // The probe's travel when the capsule's foot touches the ground.
    float restGap = 0;
    // The sphere starts at the bear's origin. For an upright capsule 1.8 high, centred on that
    // origin, the foot is reached after 0.9 - 0 - 0.399 = 0.501, so a hit at 0.531 means a gap of
    // 0.03.
    if (auto* capsule = GetObject()->GetComponent<engine::CapsuleCollider>(); capsule && capsule->direction == 1)
        restGap = capsule->height * 0.5f - capsule->center.y - groundCheckRadius;
    groundGap_ = 0;
    // A rising bear is not probed: on the step after a jump the ground may still be within reach,
    // and a hit would end the jump at once.
    if (!(yVelocity > math::Epsilon)) {
        engine::RaycastHit hit;
        if (engine::Physics::SphereCast(GetTransform().Position(), groundCheckRadius, Vector3::Down(), hit,
                                        groundCheckDistance, static_cast<uint32_t>(groundCheckLayers),
                                        engine::QueryTriggers::Ignore)) {
            isGrounded = true;
            groundGap_ = hit.distance - restGap;
            if (hit.layer == 9) {
                // The pose is taken here just when the platform changes. Taking it in every step
                // would lose motion that OnLateUpdate has yet to apply, and not taking it would
                // throw the bear by the distance between two platforms.
                if (platform.Get() != hit.object) {
                    platform = hit.object;
                    platformPrevPos = hit.object->GetTransform().Position();
                    platformPrevRot = hit.object->GetTransform().Rotation();
                }
            } else {
                platform = nullptr;
            }
            return;
        }
    }
    isGrounded = false;
    platform = nullptr;
    // Leaving the ground also ends a ride as a child. A bear hanging from a ledge is let go here
    // too, and CheckGrabLedge attaches it again later in the same step.
    if (GetObject()->Parent()) GetObject()->SetParent(nullptr);
}

// Returns the zero vector where the ray finds nothing or a layer other than 0, which the caller
// takes as no slope; a platform on layer 9 is thus treated as flat.
Vector3 PlayerController::GetGroundAngle() {
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(GetTransform().Position(), Vector3::Down(), hit, groundCheckDistance,
                                 static_cast<uint32_t>(groundCheckLayers), engine::QueryTriggers::Ignore) &&
        hit.layer == 0)
        return hit.normal;
    return Vector3();
}

void PlayerController::NormalStep(bool jumpPressed, bool attackPressed) {
    engine::Animator* a = anim.Get();
    engine::Vector2 input = Joystick::input;
    if (isGrounded) {
        if (!lastGrounded) {
            doubleJumped = false;
            // Lasts for the landing step; the next grounded step without a jump press sets 0. It
            // does not push the bear down meanwhile, since OnPhysicsStep uses 0 for the height on
            // the ground.
            yVelocity = -10;
        }
        if (a && a->GetInt("jump") != 0) a->SetInt("jump", 0);
        canAttack = true;
        if (jumpPressed && !isAttacking) {
            yVelocity = jumpForce;
            if (a) a->SetInt("jump", 1);
            Sound(jumpSound, 90, 110);
        } else if (jumpPressed && input.SqrMagnitude() > 0.5f) {
            // The attack leap: a jump pressed during an attack throws the bear
            // forward instead.
            dashDirection = GetTransform().Rotation() * Vector3(0, 0.1f, static_cast<float>(speed));
            canAttack = false;
            doubleJumped = true;
            yVelocity = jumpForce;
            if (a) a->SetInt("jump", 1);
            Sound(jumpSound, 80, 90);
        } else if (!jumpPressed && lastGrounded) {
            yVelocity = 0;
        }
        Vector3 pos = GetTransform().Position();
        // Compared as squares: a footstep sounds after about 2.45 units, the root of 6, and not
        // for a bear that a platform carries with the stick at rest.
        if ((pos - lastFootstepPos).SqrMagnitude() > 6 && input.SqrMagnitude() >= 1e-10f) {
            lastFootstepPos = pos;
            Sound(footstepSound, 90, 250);
        }
    } else {
        if (a && a->GetInt("jump") == 0) a->SetInt("jump", -1);
        if (jumpPressed && !doubleJumped && !isAttacking) {
            doubleJumped = true;
            yVelocity = static_cast<float>(jumpForce) + 3.0f;
            StartRoutine("DoubleJumpAnimation");
            Sound(jumpSound, 120, 140);
        }
        // At 25 a second a jump starting at 10 peaks after 0.4 s and, if nothing stops it, reaches
        // the clamp of -40 after 2 s.
        yVelocity -= static_cast<float>(gravity) * engine::Time::DeltaTime();
        yVelocity = std::max(yVelocity, kFatalFallSpeed);
    }
    // AttackCooldown clears canAttack and the grounded branch above sets it again, so an attack in
    // the air cannot be repeated before landing.
    if (attackPressed && canAttack && !isAttacking) StartAttack();
}

void PlayerController::OnPhysicsStep() {
    if (leftStoneZone_) StoneZoneHandBack();
    if (InCar || LaunchPlateform::animateActive) return;
    engine::Body* b = body.Get();
    if (!b) return;
    const bool jumpPressed = TouchButton::jump;
    const bool attackPressed = TouchButton::attack;
    const float dt = engine::Time::DeltaTime();
    engine::Transform& t = GetTransform();
    engine::Vector2 input = Joystick::input;
    const bool stickAtRest = input.SqrMagnitude() < 1e-10f;

    // Written only when something changed it: a write of the same scale
    // would still have everything under the bear composed again and its
    // colliders looked at again by physics, every step.
    if (t.LocalScale() != Vector3(1, 1, 1)) t.SetLocalScale({1, 1, 1});
    GroundCheck();

    switch (playerState) {
        case PlayerState::Normal: NormalStep(jumpPressed, attackPressed); break;
        case PlayerState::Swimming: SwimmingStep(jumpPressed, attackPressed); break;
        case PlayerState::Underwater: UnderwaterStep(jumpPressed); break;
        case PlayerState::Climbing: ClimbingStep(jumpPressed); break;
    }

    if (jumpedOnEnemy) {
        jumpedOnEnemy = false;
        yVelocity = jumpForce;
        if (auto* a = anim.Get()) a->SetInt("jump", 1);
        doubleJumped = false;
    }

    if (playerState != PlayerState::Climbing) {
        float yaw = 0;
        if (engine::Camera* cam = engine::Camera::Main()) yaw = cam->GetTransform().EulerAngles().y;
        // On the ground and not jumping, the bear is set down on the ground
        // within the step (a landing, or a step down under the probe) in
        // place of falling at the landing speed for a fixed step.
        const bool setDown = playerState == PlayerState::Normal && isGrounded && yVelocity <= 0;
        // The stick is turned by the camera's yaw alone, so a camera looking down does not slow
        // the bear. With a yaw of 90 and the stick fully forward, (0, 0, 9) becomes (9, 0, 0).
        dir = Quaternion::Euler(0, yaw, 0) * Vector3(input.x * static_cast<float>(speed), setDown ? 0 : yVelocity,
                                                     input.y * static_cast<float>(speed));
        if (playerState == PlayerState::Normal && isGrounded) {
            // Standing on the ground, the bear asks nothing of the slope
            // below: the ray for it would change no bit of the move.
            if (!StandsStill(dir)) {
                // Removes the part of the move that points into or out of the slope. With n = (0,
                // 0.8, 0.6) and dir = (0, 0, 9) the dot product is 5.4, leaving (0, -4.32, 5.76),
                // a move down along the slope. A flat normal needs no change, and a zero one would
                // divide by zero.
                Vector3 n = GetGroundAngle();
                if ((n - Vector3::Up()).SqrMagnitude() >= 1e-10f && n.SqrMagnitude() >= 1e-10f)
                    dir = dir - n * (Vector3::Dot(dir, n) / Vector3::Dot(n, n));
            }
            // Closes the gap in a single step: 0.03 above the ground at 0.02 s gives 1.5
            // downwards. A gap of 0 or less is left alone, so the feet are not pressed in.
            if (setDown && groundGap_ > 0) dir.y -= groundGap_ / dt;
        }
    }

    if (dashDirection.SqrMagnitude() >= 1e-10f) {
        // The dash is added before it is shortened, so it acts for at least one step, even on the
        // ground. It loses the state's speed per second: an air attack's 13.5 at speed 9 fades in
        // about 1.5 s. The cut below a squared 0.1, a length near 0.32, comes before the 0.18
        // taken per 0.02 s step could overshoot zero.
        dir += dashDirection;
        dashDirection -= dashDirection.Normalized() * static_cast<float>(speed) * dt;
        if ((isGrounded && !isAttacking) || dashDirection.SqrMagnitude() < 0.1f) dashDirection = Vector3();
    }

    if (!GetObject()->Parent()) {
        // The ledge check follows the write because a catch zeroes the velocity and a throw
        // replaces it; in the other order dir would overwrite both.
        MoveAt(dir);
        if (playerState == PlayerState::Normal) CheckGrabLedge();
    } else {
        float step = engine::Time::FixedStep();
        t.SetPosition(t.Position() + Vector3(dir.x * step, 0, dir.z * step));
    }

    // Added onto the velocity MoveAt has just written, so the current carries the bear without
    // turning it: the facing below comes from dir.
    if (playerState == PlayerState::Swimming || playerState == PlayerState::Underwater)
        b->SetVelocity(b->Velocity() + Vector3(waterMovement.x, 0, waterMovement.y));

    if (!stickAtRest && playerState != PlayerState::Climbing)
        t.SetRotation(Quaternion::Euler(0, std::atan2(dir.x, dir.z) * math::Rad2Deg, 0));

    if (t.Position().y < -100) t.SetPosition(startPos);

    // MoveAt took the pull off what it wrote, so it is put back before comparing. The damage needs
    // ground within groundCheckDistance + 1, and FallingDame keeps one fall from costing more than
    // one health.
    if ((b->Velocity() + GravityPull()).y <= kFatalFallSpeed) {
        if (!FallingDame &&
            engine::Physics::Raycast(t.Position(), Vector3::Down(), groundCheckDistance + 1,
                                     static_cast<uint32_t>(groundCheckLayers), engine::QueryTriggers::Ignore)) {
            health -= 1;
            UpdateHealth();
            FallingDame = true;
            Sound(damageSound, 120, 140);
        }
    } else {
        FallingDame = false;
    }

    // Cleared at the end because CheckGrabLedge reads TouchButton::jump directly, and so that one
    // press acts in a single step.
    TouchButton::jump = false;
    TouchButton::attack = false;
}

void PlayerController::OnLateUpdate() {
    engine::Vector2 input = Joystick::input;
    auto* a = anim.Get();
    Object* model = Model();
    if (model && (playerState == PlayerState::Normal || playerState == PlayerState::Climbing) &&
        !(a && a->CurrentStateName() == "double_jump"))
        model->GetTransform().SetLocalRotation(Quaternion::Euler(0, 0, -10.0f * input.x));

    Object* p = platform.Get();
    if (!p) return;
    const engine::Transform& pt = p->GetTransform();
    // A platform that holds the bear as its child already moves and turns
    // it; riding it here as well would turn the bear twice.
    if (GetObject()->Parent()) {
        platformPrevPos = pt.Position();
        platformPrevRot = pt.Rotation();
        return;
    }
    engine::Transform& t = GetTransform();
    // The translation is scaled by the frame time while the turn is whole.
    t.SetPosition(t.Position() + (pt.Position() - platformPrevPos) * engine::Time::DeltaTime());
    Quaternion delta = pt.Rotation() * Quaternion::Inverse(platformPrevRot);
    float yaw = math::Repeat(delta.EulerAngles().y, 360.0f);
    t.RotateAround(pt.Position(), Vector3::Up(), yaw);
    platformPrevPos = pt.Position();
    platformPrevRot = pt.Rotation();
}

engine::Routine PlayerController::DoubleJumpAnimation() {
    if (auto* a = anim.Get()) a->SetInt("jump", 2);
    co_await Wait::For(0.5f);
    // The handle is read again after the wait, as the animator may be gone by then. If the bear
    // has landed meanwhile, this -1 lasts until the next grounded step sets 0.
    if (auto* a = anim.Get()) a->SetInt("jump", -1);
}
