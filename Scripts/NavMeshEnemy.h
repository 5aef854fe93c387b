#pragma once
// An enemy that walks the navigation mesh: it waits at its spawn point, now
// and then walks to a random point near it, chases the bear that comes
// within `range` (squared distance) and gives up beyond `Chasing` (real
// distance). The species differ only in the steps they override.
#include "Scripts/EnemyManager.h"
#include "Scripts/IEnemiesController.h"
#include "engine/math/Vector3.h"

class NavMeshEnemy : public EnemyManager, public IEnemiesController {
public:
    engine::Vector3 targetPosition;
    engine::Vector3 startPosition;
    float roamTimer = 0;
    engine::ObjectRef player;
    float roamDelay = 3;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;

    void InitDetech() override;
    void ChasingPlayer() override;
    void AttackPlayer() override {}
    void ReturnPath() override;
    void Roaming() override;
    void DeathEnemies() override {}

protected:
    // The bear is within `range`, compared with the squared distance.
    bool flag() const;
    // A random point within 5 units of the start, moved onto the mesh; the
    // start itself when no mesh lies within 2 units of the drawn point.
    engine::Vector3 FindNewPosition() const;
    // The agent follows its path (released, not stopped), turns no longer by
    // itself, and the body stops fighting it.
    void ReleaseAgent(bool kinematicBody);
    // Turns the enemy toward where the agent is heading.
    void Face();
    // Arrived at the roam point (EnemyShared::AtRoamPoint), or gave it up: a
    // point snapped onto the mesh nearer a wall than the agent may stand is
    // never reached, and the enemy would walk in place against that wall for
    // good, blind to the bear.
    // One the agent has got no nearer to for `kRoamStallTime` is replaced by
    // where the enemy stands, so that it counts as reached from then on.
    bool ReachedRoamPoint();

    static constexpr float kRoamStallTime = 1.0f;
    // Less than this nearer is no progress: at the wall the remaining
    // distance wavers by a few hundredths as the agent slides back and forth.
    static constexpr float kRoamProgress = 0.1f;

private:
    void StopHere(engine::NavAgent& a);

    engine::Vector3 stallTarget;
    float stallBest = 0;
    float stallTime = 0;
};
