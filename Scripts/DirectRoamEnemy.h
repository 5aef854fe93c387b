#pragma once
// An enemy that moves its own position straight toward a point: it roams
// around its start point and chases the bear that comes within `range` and
// is no more than 2 units below it; the chase ends when the squared distance
// grows beyond `Chasing`. Crocodile and bee differ in their pace, their
// height during the chase and the animator flags they write.
#include "Scripts/EnemyManager.h"
#include "Scripts/IEnemiesController.h"
#include "engine/math/Vector3.h"

class DirectRoamEnemy : public EnemyManager, public IEnemiesController {
public:
    engine::Vector3 targetPosition;
    engine::Vector3 startPosition;
    engine::ObjectRef player;
    // Game time when the last roam point was chosen.
    float lastRoamTime = 0;
    // Redrawn on every roaming frame.
    float roamDelay = 3;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;

    void InitDetech() override;
    void ChasingPlayer() override;
    void AttackPlayer() override {}
    void ReturnPath() override {}
    void Roaming() override;
    void DeathEnemies() override {}

protected:
    struct Style {
        float minRoamDelay, maxRoamDelay;
        float chaseSpeedFactor;
        bool holdChaseHeight;  // the chase keeps the enemy at kChaseHeight
    };
    static constexpr float kChaseHeight = -2.0f;
    virtual Style GetStyle() const = 0;
    // Animator writes of the species.
    virtual void OnRoamFrame() {}
    virtual void OnRoamWalk(bool walking) {}
    virtual void OnChaseFrame() {}

    bool flag() const;
    engine::Vector3 FindNewPosition() const;
};
