#pragma once
// The stomp enemy: it stands still until the bear comes near, then turns
// toward it and runs at it, hopping if it is a jumping kind. The bear's
// attack does not hurt it; a stomp on its "Death Trigger" or water does.
#include <cstdint>

#include "Scripts/IEnemy.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

namespace engine {
class Animator;
class Body;
}  // namespace engine

class Enemy : public engine::Component, public IEnemy {
public:
    enum class MovementType : int32_t { Walk = 0, Jump = 1, Swim = 2 };

    MovementType movementType = MovementType::Walk;
    uint8_t speed = 8;
    // Hop speed of a jumping enemy; also widens the height window below it
    // in which the bear wakes it.
    uint8_t jump = 10;
    uint8_t gravity = 25;
    float groundCheckDistance = 0.5f;
    int groundCheckLayers = 0;  // layer mask
    // Activation radius; squared at start.
    float range = 20;
    engine::TemplateRef deathSound;
    engine::TemplateRef attackSound;
    engine::TemplateRef deathFX;
    float deathAnimationTime = 1;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void HitByPlayer() override;

    bool IsDead() const { return dead; }
    bool IsActive() const { return lastActive; }
    float VerticalSpeed() const { return yVelocity; }

private:
    void GroundCheck();
    engine::Routine AttackSound();
    void Dispawn();

    engine::Ref<engine::Body> body;
    engine::Vector3 dir;
    float yVelocity = 0;
    bool isGrounded = false;
    engine::ObjectRef target;
    engine::Ref<engine::Animator> anim;
    bool lastActive = false;
    bool dead = false;
};
