#pragma once
// The bear. Its velocity is not left to the physics world: every physics
// step this component composes one from the stick, its own hand-integrated
// vertical speed and a decaying extra "dash" velocity, and writes it into
// the player's body.
//
// PlayerController.cpp: creation, the frame and physics-step updates,
// running, jumping, slopes, the dash, platforms and fall damage.
// PlayerController_Abilities.cpp: attacking, grabbing, ledges, climbing,
// swimming and diving.
// PlayerController_Health.cpp: trigger reactions, health and the recoil,
// game over, revival, the car hooks, the hat and the fade-in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Animator;
class Body;
class Collider;
class Material;
class Object;
class Slider;
}  // namespace engine

class PlayerController : public engine::Component {
public:
    enum class PlayerState : int32_t { Normal = 0, Swimming = 1, Underwater = 2, Climbing = 3 };

    PlayerState playerState = PlayerState::Normal;
    uint8_t speed = 9;
    uint8_t jumpForce = 10;
    uint8_t gravity = 25;
    bool doubleJumped = false;
    bool isGrounded = false;
    bool lastGrounded = false;
    engine::Ref<engine::Body> body;
    engine::Vector3 dir;
    float yVelocity = 0;
    // Off-centre stick, not Normal, or not on the ground.
    static inline bool isMoving = false;
    bool canJumpClimb = false;
    bool isAttacking = false;
    bool canAttack = true;
    engine::ObjectRef attackTrigger;
    bool jumpedOnEnemy = false;
    engine::Vector3 dashDirection;
    bool isInvulnerable = false;
    float waterLevel = 0;
    // Box of the water volume the bear is in (the camera tests against it).
    static inline engine::Bounds waterBounds;
    engine::Vector2 waterMovement;
    engine::TemplateRef waterSplashFX;
    float oxygen = 20;
    engine::Ref<engine::Slider> oxygenIndicatior;
    engine::Ref<engine::Animator> anim;
    engine::ObjectRef healthIndicator;
    int32_t health = 3;
    // Set at game over until a revival: no damage, no second game over.
    bool gameOver = false;
    engine::ObjectRef lastEnemy;
    float groundCheckRadius = 0.399f;
    float groundCheckDistance = 0.532f;
    int groundCheckLayers = 1;  // layer mask
    // Material name; the bear's renderers share it.
    std::string playerMaterial = "bear";
    engine::TemplateRef jumpSound, attackSound, damageSound, footstepSound, swimSound;
    bool InCar = false;
    engine::Vector3 startPos;
    engine::Vector3 lastFootstepPos;
    engine::ObjectRef FX_cloud;
    bool gotKey = false;
    // Hat i (1-based stored value) shows mesh cosmeticMeshes[i-1] with
    // material cosmeticMaterials[i-1].
    std::vector<std::string> cosmeticMeshes, cosmeticMaterials;
    bool isGrabbing = false;
    engine::ObjectRef right_hand, left_hand, lHand, rHand, item_grab;
    engine::ObjectRef Sun;
    bool Incave = false;
    engine::ObjectRef platform;
    engine::Vector3 platformPrevPos;
    engine::Quaternion platformPrevRot;
    bool FallingDame = false;
    engine::ObjectRef UIUpgrade, CoinDetectUI;
    int32_t IDKey = 0;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnLateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Locomotion.
    void SetDash(const engine::Vector3& direction);
    void StopVelocity();
    void ChangePlayerState(PlayerState newState);

    // Abilities.
    void GrabItem();
    void Drop();
    void ExitClimb();
    void CheckGrabLedge();
    void InWater(bool value);

    // Health and the rest.
    void TakeDamage(engine::Object* other);
    void Die();
    void UpdateHealth();
    void Revive();
    void EndGame();
    void ReloadScene();
    void ShowKey(int keyID);
    int GetPlayerHP() const { return health; }
    void DisplayCosmetic();
    void GetTransformInCar(engine::Object* seat);
    void ExitCar();
    void UpgradeHealth();
    // What the rewarded ads of the upgrade and revive buttons grant.
    void UpgradeHealthReward();
    void ReviveReward();

    static void ResetStatics();

private:
    // Seconds left after a throw from a hang in which no ledge is caught:
    // the throw starts below the edge, where the bear would catch it again.
    float ledgeLetGo_ = 0;
    // Sets a state with its row of speed, jump force and gravity.
    void SetState(PlayerState state);
    void GroundCheck();
    engine::Vector3 GetGroundAngle();
    void NormalStep(bool jumpPressed, bool attackPressed);
    void SwimmingStep(bool jumpPressed, bool attackPressed);
    void UnderwaterStep(bool jumpPressed);
    void ClimbingStep(bool jumpPressed);
    void StartAttack();
    void ClimbEnter(engine::Collider& volume);
    void WaterEnter(engine::Collider& volume);
    void StoneZoneView(engine::Collider& volume);
    // Gives the free camera back after the bear left a stone-push zone. The
    // zone writes its flag in its own exit callback, which may run after the
    // player's, so the flag is read one physics step after the exit.
    void StoneZoneHandBack();
    bool leftStoneZone_ = false;
    void LoseOxygenHealth();
    // On `volume` from above (a stomp): the feet above its middle, not
    // brushing its side.
    bool LandsOn(const engine::Object& volume) const;
    // Kills the enemy whose head volume the bear landed on and bounces.
    void Stomp(engine::Object& head);
    void Sound(const engine::TemplateRef& sound, uint8_t min, uint8_t max);
    void ShowOxygen();
    void SetLayer8Collisions(bool on);
    // The world's gravity may also act on the bear's body (a scene setting).
    // The controller integrates its own gravity, so each write takes back the
    // pull of the coming step: the body then moves at exactly the velocity
    // given, and holds its height where that velocity's y is 0.
    void MoveAt(const engine::Vector3& velocity);
    engine::Vector3 GravityPull() const;
    // How far the bear's feet are above the ground the last ground check
    // found (0 or less once they touch it).
    float groundGap_ = 0;
    std::shared_ptr<engine::Material> Material() const;
    engine::Object* Model() const;
    engine::Object* UiObject(const char* path) const;

    engine::Routine DoubleJumpAnimation();
    engine::Routine AttackCooldown();
    engine::Routine JumpClimbCooldown();
    engine::Routine SwimAnimation();
    engine::Routine DamageCoolDown();
    engine::Routine Transition();
};
