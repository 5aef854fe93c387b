/*
 * Steers a navigation agent toward a roam point or the bear. Roaming falls back to Idle on
 * arrival, and InitDetech picks Chasing or Roaming again, adding to roamTimer on each call.
 */
#include "Scripts/DarkRabbit.h"

#include "engine/core/Registry.h"

#include "engine/nav/NavAgent.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(DarkRabbit);

using engine::Vector3;

void DarkRabbit::OnStart() {
    startPosition = Position();
    targetPosition = FindNewPosition();
    EnemyManager::OnStart();
}

void DarkRabbit::InitDetech() {
    currentState = flag() ? EnemyState::Chasing : EnemyState::Roaming;
    roamTimer += engine::Time::DeltaTime();
    if (auto* a = agent.Get()) a->SetStopped(true);
    // Checked last, so when the timer runs out Roaming replaces even a Chasing set above.
    if (roamTimer >= roamDelay) {
        roamTimer = 0;
        currentState = EnemyState::Roaming;
        targetPosition = FindNewPosition();
    }
}

void DarkRabbit::Roaming() {
    ReleaseAgent(true);
    SetAnimBool("walk", true);
    if (auto* a = agent.Get()) a->SetDestination(targetPosition);
    Face();
    if (ReachedRoamPoint()) {
        SetAnimBool("walk", false);
        currentState = EnemyState::Idle;
    }
}

void DarkRabbit::ChasingPlayer() {
    // `Chasing` is a plain distance here: at 10, the rabbit turns to Returning once the bear is
    // over 10 units away.
    if (!Prey() || Vector3::Distance(Position(), TargetPosition()) > Chasing) {
        currentState = EnemyState::Returning;
        return;
    }
    ReleaseAgent(false);
    if (auto* a = agent.Get()) a->SetDestination(TargetPosition());
    Face();
}
