#pragma once
// The guardian: a tomb that wakes into a boss when the bear walks into its
// arena. After the intro queue it turns toward the bear and creeps at it,
// striking up close or slamming the ground (a shockwave ring from the pool)
// every `delayAttack` seconds. Beaten by an object named "block" hitting it.
#include <vector>

#include "Scripts/Cinematic.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

namespace engine {
class Animator;
class Body;
class CapsuleCollider;
class LegacyAnimation;
class ParticleSystem;
}  // namespace engine

class GuardianBoss : public engine::Component {
public:
    engine::ObjectRef boss;
    engine::Ref<engine::ParticleSystem> particleSpawnBoss;
    engine::ObjectRef tomb;
    engine::Ref<engine::LegacyAnimation> bossText;
    float rotationSpeed = 5;
    float meleeRange = 0;
    // Only drawn by the scene editor.
    float aoeRange = 0;
    engine::ObjectRef spawnShockwavePos;
    std::vector<Cinematic> startCinematics;
    std::vector<Cinematic> deathCinematic;
    float speed = 10;
    float delayAttack = 0;
    engine::TemplateRef shockWave;
    // Scene data the guardian keeps but never touches.
    engine::ObjectRef key;
    engine::ObjectRef brigde;
    bool activated = false;
    // The frame of the arena's fixed places and shots (see ArenaLayout).
    engine::ObjectRef layout;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Read-outs for tests.
    int Health() const { return hp; }
    bool CanAttack() const { return canAttack; }
    bool InIntro() const { return isInCinmeratic; }
    float TimeToAttack() const { return timeBtwAttack; }
    engine::Object* LastRing() const { return shockwaveGO.Get(); }

private:
    void StartBoss();
    bool InRange() const;
    engine::Routine Attack();
    engine::CapsuleCollider* Capsule() const;

    engine::Ref<engine::Body> rb;
    engine::ObjectRef player;
    engine::Ref<engine::Animator> anim;
    int hp = 1;
    float timeBtwAttack = 0;
    engine::Vector3 dir;
    bool isInCinmeratic = false;
    engine::ObjectRef shockwaveGO;
    bool canAttack = false;
    // The arena opens once: neither a later contact nor one after the
    // guardian's death replays it.
    bool entered = false;
};
