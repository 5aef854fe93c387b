#pragma once
// The reindeer: a navigation-mesh animal with health points. It idles, roams
// around its spawn point, chases the bear it senses within a sphere and
// gives up beyond a larger distance; the first time it loses the bear it can
// show a short hint shot.
#include <string>

#include "Scripts/IEnemy.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

namespace engine {
class Animator;
class Body;
class NavAgent;
}  // namespace engine

class ReindeerController : public engine::Component, public IEnemy {
public:
    enum class DeerState : int32_t { Idle = 0, Roaming = 1, Chase = 2 };

    float detectionRange = 8;
    float loseSightRange = 12;
    int playerLayer = 0;  // layer mask of what the sensing sphere reports
    float walkSpeed = 2;
    float runSpeed = 5;
    float roamRadius = 5;
    float roamDelay = 3;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::NavAgent> agent;
    engine::TemplateRef deathSound;
    // Kept for the scene data; the reindeer makes no attack sound.
    engine::TemplateRef attackSound;
    engine::TemplateRef deathFX;
    engine::Ref<engine::Body> body;
    float deathAnimationTime = 0;
    int HP = 0;
    bool hasHelper = false;
    bool isShowHelper = false;
    // Localisation key of the hint shot's caption.
    std::string text;
    bool canRoaming = true;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void HitByPlayer() override;

    DeerState State() const { return currentState; }
    bool IsDead() const { return dead; }
    const engine::Vector3& RoamTarget() const { return roamTarget; }

private:
    void HandleState();
    void HandleIdle();
    void HandleRoaming();
    void HandleChase();
    void DetectPlayer();
    void ChangeState(DeerState newState);
    void FindNewRoamTarget();
    void Dispawn();

    engine::ObjectRef player;
    engine::Vector3 spawnPoint;
    engine::Vector3 roamTarget;
    DeerState currentState = DeerState::Idle;
    float roamTimer = 0;
    engine::ObjectRef target;
    bool angry = false;
    bool walk = false;
    bool dead = false;
};
