#pragma once
// The turtle: after its intro it slides across the arena spinning, turning
// toward the bear at each wall hit. After enough wall hits (more as it loses
// health) it stops, stunned, while rocks rain around the bear; only then can
// the bear's attack hurt it. Three hits kill it.
#include <cstdint>
#include <vector>

#include "Scripts/Cinematic.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"

namespace engine {
class Animator;
class Body;
class BoxCollider;
}  // namespace engine

class TurtleBoss : public engine::Component {
public:
    bool activated = false;
    bool isInCinmeratic = false;
    engine::Ref<engine::Body> body;
    engine::ObjectRef player;
    float speed = 15;
    // Slide direction on the ground plane: x is world x, y is world z.
    engine::Vector2 direction{-1, 0};
    uint8_t bounces = 0;
    engine::ObjectRef fallingRocksHolder;
    uint8_t fallingRockRadius = 15;
    engine::TemplateRef fallingRock;
    bool stun = true;
    uint8_t stunTime = 10;
    uint8_t health = 3;
    engine::Ref<engine::Animator> anim;
    std::vector<Cinematic> startCinematics;
    Cinematic deathCinematic;
    engine::TemplateRef keyPrefab;
    engine::ObjectRef deadBody;
    // The frame of the arena's offsets and shots (see ArenaLayout).
    engine::ObjectRef layout;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    void StartBoss();
    void BounceOnBoss();
    void DeathCinematic();

    // Wall hits that stun the turtle at its current health.
    uint8_t BounceThreshold() const;

private:
    engine::Routine StartStun();
    engine::Routine EndStun();
    engine::Routine FallingRocks();
    engine::Routine DamageIndicator();
    void Hit();
    void AimAtBear();
    // The normal (flat) of a wall the coming slide of `distance` runs into,
    // or zero.
    engine::Vector3 WallAhead(float distance) const;
    // A wall hit counts toward the stun; otherwise the turtle turns (off the
    // wall, when `normal` is given and the bear lies beyond it).
    void WallHit(const engine::Vector3& normal);
    void SetTint(bool red);
    void SetSliding(bool on);

    // The arena opens once: later contacts of the bear never replay it.
    bool entered = false;
};
