#pragma once
// The base of the state-machine enemies: the designers' tuning values, the
// start-up that finds the enemy's parts and the bear, and the death that one
// touch of the bear's attack volume brings.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
class Body;
class NavAgent;
}  // namespace engine

class EnemyManager : public engine::Component {
public:
    enum class EnemyState : int32_t { Idle = 0, Roaming = 1, Chasing = 2, Attacking = 3, Returning = 4, Dead = 5 };

    EnemyState currentState = EnemyState::Idle;
    uint8_t health = 0;
    uint8_t speed = 0;
    uint8_t jump = 0;
    uint8_t gravity = 0;
    float groundCheckDistance = 0;
    int groundCheckLayers = 0;  // layer mask
    // Compared with the squared distance to the bear.
    float range = 0;
    // Leave-chase threshold; each family says whether it is squared.
    float Chasing = 0;
    engine::TemplateRef deathSound;
    engine::TemplateRef attackSound;
    engine::TemplateRef deathFX;

    engine::Ref<engine::Body> body;
    engine::Ref<engine::Animator> anim;
    engine::ObjectRef target;
    bool dead = false;
    engine::Ref<engine::NavAgent> agent;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void HitByPlayer();
    bool GroundCheck() const;
    engine::Routine AttackSound();

protected:
    engine::Vector3 Position() const;
    // The bear to go after: none when there is none or its game is over.
    engine::Object* Prey() const;
    // That bear's position; the enemy's own when there is none.
    engine::Vector3 TargetPosition() const;
    void SetAnimBool(const char* name, bool value);

private:
    void Dispawn();
};
