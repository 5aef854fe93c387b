// The abilities of PlayerController: the attack with its air dash, grabbing
// and dragging items, hanging from ledges, climbing, swimming and diving.
#include <cmath>

#include "Scripts/River.h"
#include "Scripts/AutoDestroy.h"
#include "Scripts/Joystick.h"
#include "Scripts/PlayerController.h"
#include "Scripts/TouchButton.h"
#include "Scripts/Wait.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "engine/ui/Controls.h"

namespace math = engine::math;
using engine::Object;
using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr int kPlatformLayer = 9;
constexpr int kGrabbableLayer = 11;
}  // namespace

void PlayerController::StartAttack() {
    if (isGrabbing)
        Drop();
    else
        GrabItem();
    StartRoutine("AttackCooldown");
    Sound(attackSound, 90, 110);
}

// The blow has 0.2 s of wind-up and then 0.3 s in which the trigger is on. canAttack stays false
// at the end, to be restored by NormalStep on the ground, and isAttacking keeps OnPhysicsStep from
// ending the dash on landing before the 0.5 s are over.
engine::Routine PlayerController::AttackCooldown() {
    isAttacking = true;
    canAttack = false;
    if (auto* a = anim.Get()) a->SetBool("attack", true);
    // In the air with the stick pushed, the blow throws the bear forward at 1.5 times its speed,
    // 13.5 in the Normal state; otherwise it cancels a dash still running.
    if (!isGrounded && Joystick::input.Magnitude() > 0)
        dashDirection = GetTransform().Rotation() * Vector3(0, 0, static_cast<float>(speed) * 1.5f);
    else
        dashDirection = Vector3();
    co_await Wait::For(0.2f);
    if (Object* hit = attackTrigger.Get()) hit->SetActive(true);
    co_await Wait::For(0.3f);
    if (auto* a = anim.Get()) a->SetBool("attack", false);
    if (Object* hit = attackTrigger.Get()) hit->SetActive(false);
    isAttacking = false;
}

// Works in two casts: the sphere settles whether something on the grabbable layer is ahead, then
// the ray from the right hand settles which body is taken. isGrabbing is set at the very end, so
// an early return leaves the press as a plain attack.
void PlayerController::GrabItem() {
    const engine::Transform& t = GetTransform();
    const uint32_t mask = static_cast<uint32_t>(groundCheckLayers);
    engine::RaycastHit item;
    if (!engine::Physics::SphereCast(t.Position(), groundCheckRadius, t.Forward(), item, groundCheckDistance, mask) ||
        item.layer != kGrabbableLayer)
        return;
    Object* rightHand = GetObject()->FindChild("bear/hand_r");
    Object* leftHand = GetObject()->FindChild("bear/hand_l");
    if (!rightHand || !leftHand) return;
    engine::RaycastHit ray;
    if (!engine::Physics::Raycast(rightHand->GetTransform().Position(), t.Forward(), ray, groundCheckDistance, mask,
                                  engine::QueryTriggers::Ignore))
        return;
    right_hand = rightHand;
    left_hand = leftHand;
    engine::Body* itemBody = ray.body ? ray.body : ray.object->GetComponent<engine::Body>();
    if (!itemBody) return;
    Object* itemObject = itemBody->GetObject();

    itemBody->SetVelocity(Vector3());
    itemBody->SetAngularVelocity(Vector3());
    itemBody->continuousCollision = true;
    itemBody->interpolate = true;
    itemBody->solverIterations = 20;

    auto* joint = itemObject->GetComponent<engine::ConfigurableJoint>();
    if (!joint) joint = itemObject->AddComponent<engine::ConfigurableJoint>();
    Object* model = Model();
    joint->connectedBody = model ? model->GetComponent<engine::Body>() : nullptr;
    joint->autoConfigureConnectedAnchor = false;
    joint->anchor = Vector3();
    joint->connectedAnchor = Vector3();
    joint->xMotion = joint->yMotion = joint->zMotion = engine::JointMotion::Limited;
    joint->linearLimit = 2;
    joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = engine::JointMotion::Limited;
    joint->lowAngularXLimit = -15;
    joint->highAngularXLimit = 15;
    joint->targetPosition = Vector3();
    // No spring: drawn to the bear's own origin the item would push into
    // the bear, and the two would shove each other off with no input. The
    // damper carries it along at the bear's speed, the limit keeps it near.
    joint->positionSpring = 0;
    joint->positionDamper = 40;
    joint->Refresh();

    // Copies of the hands hold the item; the bear's own are hidden meanwhile.
    Object* rightPlace = itemObject->Child(1);
    Object* leftPlace = itemObject->Child(0);
    if (rightPlace) {
        Object* copy = Object::Instantiate(rightHand, rightPlace);
        copy->GetTransform().SetLocalPosition(Vector3());
        rHand = copy;
    }
    if (leftPlace) {
        Object* copy = Object::Instantiate(leftHand, leftPlace);
        copy->GetTransform().SetLocalPosition(Vector3());
        lHand = copy;
    }
    rightHand->SetActive(false);
    leftHand->SetActive(false);
    item_grab = itemObject;
    isGrabbing = true;
}

void PlayerController::Drop() {
    Object* item = item_grab.Get();
    if (!item) {
        // The item went away with its hands: the bear's own come back.
        if (Object* r = right_hand.Get()) r->SetActive(true);
        if (Object* l = left_hand.Get()) l->SetActive(true);
        isGrabbing = false;
        return;
    }
    // The copies belong to the item and would stay on it, so they are destroyed before the bear's
    // own hands are shown.
    if (Object* r = rHand.Get()) Object::Destroy(r);
    if (Object* l = lHand.Get()) Object::Destroy(l);
    if (Object* r = right_hand.Get()) r->SetActive(true);
    if (Object* l = left_hand.Get()) l->SetActive(true);
    if (auto* joint = item->GetComponent<engine::ConfigurableJoint>()) Object::Destroy(joint);
    if (auto* itemBody = item->GetComponent<engine::Body>()) {
        itemBody->continuousCollision = false;
        itemBody->interpolate = true;
    }
    if (Object* model = Model()) {
        if (Object* r = right_hand.Get()) r->SetParent(model, true);
        if (Object* l = left_hand.Get()) l->SetParent(model, true);
    }
    isGrabbing = false;
    item_grab = nullptr;
}

// A hang has no state of its own: the bear stays Normal, and this method must find the ledge again
// in each physics step to hold it. Where the probes fail, SetState(Normal) brings gravity back to
// 25 and the bear falls.
void PlayerController::CheckGrabLedge() {
    engine::Transform& t = GetTransform();
    const uint32_t mask = static_cast<uint32_t>(groundCheckLayers);
    auto* a = anim.Get();
    engine::RaycastHit hit;
    // A ledge is caught in the air: a bear on its feet that walks into a
    // crate as tall as itself stays on them, and an item in its hands is
    // dragged, not climbed.
    if (isGrounded) jumpedFromLedge = false;
    if (isGrounded || isGrabbing || jumpedFromLedge ||
        !engine::Physics::SphereCast(t.Position(), groundCheckRadius, t.Forward(), hit, groundCheckDistance, mask)) {
        if (a) a->SetBool("grabLedge", false);
        SetState(PlayerState::Normal);
        return;
    }
    if (hit.layer != kPlatformLayer && hit.layer != kGrabbableLayer) return;

    // Two rays, with heights above the bear's origin: the first must meet the wall at 0.8, the
    // second must meet its top from 2.0 up and 0.8 ahead. With groundCheckDistance at 0.532 the
    // second reaches 1.532 down, to 0.468, so it covers tops between 0.468 and 2.0.
    bool wall = engine::Physics::Raycast(t.TransformPoint(Vector3(0, 0.8f, 0)), t.Forward(), groundCheckDistance,
                                         mask, engine::QueryTriggers::Ignore);
    bool top = engine::Physics::Raycast(t.TransformPoint(Vector3(0, 2.0f, 0.8f)), -t.Up(), groundCheckDistance + 1,
                                        mask, engine::QueryTriggers::Ignore);
    if (!wall || !top) {
        if (a) a->SetBool("grabLedge", false);
        SetState(PlayerState::Normal);
        return;
    }
    // As a child of the ledge the bear moves with it between steps; GroundCheck detaches a bear in
    // the air, so this is done anew in each step of the hang.
    GetObject()->SetParent(hit.object, true);
    dashDirection = Vector3();
    yVelocity = 0;
    MoveAt(Vector3());
    // Overrides the Normal row, whose 25 would add falling speed in the next NormalStep; a later
    // SetState(Normal) undoes it.
    gravity = 0;
    if (auto* box = hit.object->GetComponent<engine::BoxCollider>()) {
        // Points from the nearest spot on the box to the bear. Flattened and reversed, it makes
        // the bear face the wall squarely: a spot 0.5 ahead on z gives away (0, 0, -1) and a look
        // along (0, 0, 1). An origin inside the box leaves nothing to normalize, and the rotation
        // stays.
        Vector3 away = t.Position() - box->ClosestPoint(t.Position());
        away.y = 0;
        away = away.Normalized();
        if (away.SqrMagnitude() > 0) t.SetRotation(Quaternion::LookRotation(-away, Vector3::Up()));
    }
    if (a) a->SetBool("grabLedge", true);

    if (TouchButton::jump) {
        // Let go of the edge: a bear held by the ledge would hang frozen
        // where the throw left it. It keeps off ledges until it stands.
        GetObject()->SetParent(nullptr, true);
        SetState(PlayerState::Normal);
        if (a) {
            a->SetInt("jump", 1);
            a->SetBool("grabLedge", false);
        }
        yVelocity = 0;
        // The 30 upwards lasts for one step: the next one composes the velocity anew from
        // yVelocity, now 0, and the dash of 10 up and 1 back.
        MoveAt(t.Up() * 30.0f);
        dashDirection = t.Rotation() * Vector3(0, 10, -1);
        canAttack = false;
        doubleJumped = true;
        jumpedFromLedge = true;
    }
}

void PlayerController::ClimbEnter(engine::Collider& volume) {
    SetState(PlayerState::Climbing);
    // Turned to the volume's yaw, since ClimbingStep takes sideways, up and into the face from the
    // bear's own rotation.
    GetTransform().SetRotation(Quaternion::Euler(0, volume.GetTransform().EulerAngles().y, 0));
    dashDirection = Vector3();
    yVelocity = 0;
    MoveAt(Vector3());
    if (auto* a = anim.Get()) a->SetBool("climbing", true);
    // Restarted, so that a cooldown left from an earlier climb cannot allow the jump before the
    // new 0.4 s are over.
    StopRoutine("JumpClimbCooldown");
    StartRoutine("JumpClimbCooldown");
}

engine::Routine PlayerController::JumpClimbCooldown() {
    canJumpClimb = false;
    co_await Wait::For(0.4f);
    canJumpClimb = true;
}

void PlayerController::ExitClimb() {
    SetState(PlayerState::Normal);
    if (auto* a = anim.Get()) a->SetBool("climbing", false);
    yVelocity = 0;
}

void PlayerController::ClimbingStep(bool jumpPressed) {
    engine::Transform& t = GetTransform();
    engine::Vector2 input = Joystick::input;
    // The 1 forward presses the bear against the face. With speed 4 and the stick fully up, the
    // local move is (0, 4, 1).
    dir = t.Rotation() * Vector3(input.x * static_cast<float>(speed), input.y * static_cast<float>(speed), 1);
    if (jumpPressed && canJumpClimb) {
        ExitClimb();
        // Moved a unit back to get clear of the face. ExitClimb has already made the state Normal,
        // so OnPhysicsStep composes dir afresh from yVelocity 0 and adds the dash of 8 up and 8
        // back.
        t.SetPosition(t.Position() - t.Forward());
        dashDirection = t.Rotation() * Vector3(0, 8, -8);
        canAttack = false;
        doubleJumped = true;
    }
}

void PlayerController::WaterEnter(engine::Collider& volume) {
    waterBounds = volume.WorldBounds();
    // A river's current would come from its component; rivers do not exist
    // yet, so every water is still.
    waterMovement = engine::Vector2();
    if (auto* river = volume.GetObject()->GetComponentInParent<River>()) waterMovement = river->swimMovement;
    InWater(true);
}

void PlayerController::ShowOxygen() {
    if (auto* bar = oxygenIndicatior.Get()) bar->SetValue(oxygen);
}

void PlayerController::InWater(bool value) {
    auto* a = anim.Get();
    if (value) {
        yVelocity = 0;
        dashDirection.y = 0;
        // The top of the box: a centre at 2 with an extent of 1.5 gives 3.5. The bear is put at
        // that height, and with no gravity applied while swimming it stays there.
        waterLevel = waterBounds.center.y + waterBounds.extents.y;
        Vector3 p = GetTransform().Position();
        GetTransform().SetPosition({p.x, waterLevel, p.z});
        if (a) a->SetInt("jump", 0);
        SetState(PlayerState::Swimming);
        oxygen = oxygenIndicatior ? oxygenIndicatior->MaxValue() : 20.0f;
        ShowOxygen();
        AutoDestroy::PlayAt(waterSplashFX, GetTransform().Position() - Vector3::Up(), 90, 110);
    } else {
        // Out of the water onto a climbing face (it may be entered first)
        // the bear climbs on.
        if (playerState != PlayerState::Climbing) SetState(PlayerState::Normal);
        // Leaving the water carries the bear on at twice the current; in still water this is zero
        // and just ends a running dash.
        dashDirection = Vector3(waterMovement.x * 2, 0, waterMovement.y * 2);
        if (Object* diver = GetObject()->Child(3)) diver->SetActive(false);
    }
    // On leaving, this rules out an attack and a double jump; landing gives both back.
    canAttack = false;
    doubleJumped = true;
    if (a) a->SetBool("swimming", value);
    if (auto* bar = oxygenIndicatior.Get()) bar->GetObject()->SetActive(value);
}

void PlayerController::SwimmingStep(bool jumpPressed, bool attackPressed) {
    auto* a = anim.Get();
    engine::Transform& t = GetTransform();
    if (attackPressed) {
        SetState(PlayerState::Underwater);
        if (a) a->SetTrigger("swimPressTrigger");
        if (Object* diver = GetObject()->Child(3)) diver->SetActive(true);
    }
    if (jumpPressed) {
        bool stickAtRest = Joystick::input.SqrMagnitude() < 1e-10f;
        bool bank = engine::Physics::Raycast(t.Position(), t.Forward(), 1.0f, static_cast<uint32_t>(groundCheckLayers),
                                             engine::QueryTriggers::Ignore);
        // With the stick pushed, a jump needs a bank within 1 unit ahead. The speed of 10 is not
        // reduced while swimming, so it lifts the bear until the state changes.
        if (stickAtRest || bank) {
            yVelocity = jumpForce;
            if (a) a->SetInt("jump", 1);
            doubleJumped = false;
        }
    }
    float maxOxygen = oxygenIndicatior ? oxygenIndicatior->MaxValue() : 20.0f;
    if (oxygen < maxOxygen) {
        oxygen = std::min(oxygen + 8.0f * engine::Time::DeltaTime(), maxOxygen);
        ShowOxygen();
    }
    Vector3 pos = t.Position();
    if ((pos - lastFootstepPos).SqrMagnitude() > 12) {
        lastFootstepPos = pos;
        Sound(swimSound, 70, 130);
    }
}

void PlayerController::UnderwaterStep(bool jumpPressed) {
    engine::Transform& t = GetTransform();
    // A stroke gives 4 upwards and loses 5 a second, so the bear sinks again after 0.8 s and is at
    // the limit of -5 after 1.8 s.
    yVelocity -= static_cast<float>(gravity) * engine::Time::DeltaTime();
    yVelocity = std::max(yVelocity, -5.0f);
    oxygen -= engine::Time::DeltaTime();
    if (jumpPressed) {
        yVelocity = jumpForce;
        StopRoutine("SwimAnimation");
        StartRoutine("SwimAnimation");
        Sound(swimSound, 90, 110);
    }
    if (t.Position().y > waterLevel) {
        SetState(PlayerState::Swimming);
        yVelocity = 0;
        Vector3 p = t.Position();
        t.SetPosition({p.x, waterLevel, p.z});
        if (Object* diver = GetObject()->Child(3)) diver->SetActive(false);
    }
    if (oxygen < math::Epsilon && !isInvulnerable) {
        health -= 1;
        UpdateHealth();
        Sound(damageSound, 120, 140);
        // Not zero, so that the next loss comes 5 s later rather than in the next step. From a
        // full 20 the first health goes after 20 s.
        oxygen = 5;
    }
    ShowOxygen();
}

engine::Routine PlayerController::SwimAnimation() {
    if (auto* a = anim.Get()) a->SetBool("swimPress", true);
    co_await Wait::For(0.3f);
    if (auto* a = anim.Get()) a->SetBool("swimPress", false);
}
