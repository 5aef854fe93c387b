/*
 * Runs the enemy as a state machine, one step of currentState per frame. Idle leads to Roaming
 * when the timer runs out or to Chasing when the bear is near; Roaming ends in Idle, and a lost
 * chase passes through Returning back to Idle. The moving steps release the agent, give it a
 * destination and then turn the enemy with Face, since the agent's own turning is switched off.
 */
#include "Scripts/NavMeshEnemy.h"

#include <cmath>

#include "Scripts/EnemyShared.h"
#include "engine/core/Object.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Body.h"
#include "engine/time/Time.h"

using engine::Quaternion;
using engine::Vector3;

void NavMeshEnemy::Fields(engine::FieldVisitor& v) {
    EnemyManager::Fields(v);
    v.Field("roamDelay", roamDelay, engine::FieldLimits{0, 1e6});
}

void NavMeshEnemy::OnStart() {
    // Roam points are drawn around this spot, not around wherever the enemy stands later.
    startPosition = Position();
    EnemyManager::OnStart();
}

void NavMeshEnemy::OnUpdate() {
    // Tested before the switch so that no step can move a dead enemy into another state.
    if (dead) {
        currentState = EnemyState::Dead;
        return;
    }
    switch (currentState) {
        case EnemyState::Idle: InitDetech(); break;
        case EnemyState::Roaming: Roaming(); break;
        case EnemyState::Chasing: ChasingPlayer(); break;
        case EnemyState::Returning: ReturnPath(); break;
        default: break;
    }
}

// A range of 25 means the bear is noticed within 5 units.
bool NavMeshEnemy::flag() const { return Prey() && (Position() - TargetPosition()).SqrMagnitude() < range; }

Vector3 NavMeshEnemy::FindNewPosition() const {
    float cx = 0, cy = 0;
    EnemyShared::InsideUnitCircle(cx, cy);
    Vector3 p(startPosition.x + 5 * cx, startPosition.y, startPosition.z + 5 * cy);
    Vector3 hit;
    if (engine::Nav::SamplePosition(p, 2.0f, hit)) return hit;
    return startPosition;
}

// The timer runs only while idle and is not cleared by a detection: with a delay of 3 and 2
// seconds already waited, the enemy roams about 1 second after it comes back from a chase.
void NavMeshEnemy::InitDetech() {
    currentState = flag() ? EnemyState::Chasing : EnemyState::Idle;
    roamTimer += engine::Time::DeltaTime();
    if (auto* a = agent.Get()) a->SetStopped(true);
    // A timeout wins over a detection on the same frame.
    if (roamTimer >= roamDelay) {
        roamTimer = 0;
        currentState = EnemyState::Roaming;
        targetPosition = FindNewPosition();
    }
}

void NavMeshEnemy::ReleaseAgent(bool kinematicBody) {
    if (auto* a = agent.Get()) {
        a->SetStopped(false);
        a->SetUpdateRotation(false);
    }
    if (kinematicBody)
        if (auto* b = body.Get()) b->SetKinematic(true);
}

void NavMeshEnemy::Face() {
    engine::NavAgent* a = agent.Get();
    if (!a) return;
    Vector3 v = a->Velocity();
    // Below a speed of about 0.32 the direction is too unsteady to turn by.
    if (v.SqrMagnitude() <= 0.1f) return;
    Vector3 d = v.Magnitude() > 0.00001f ? v.Normalized() : Vector3();
    d.y = 0;
    if (d.SqrMagnitude() == 0) return;
    engine::Transform& t = GetTransform();
    t.SetRotation(Quaternion::RotateTowards(t.Rotation(), Quaternion::LookRotation(d),
                                            360.0f * engine::Time::DeltaTime()));
}

bool NavMeshEnemy::ReachedRoamPoint() {
    engine::NavAgent* a = agent.Get();
    if (!a) return true;
    if (EnemyShared::AtRoamPoint(a)) {
        // Where it stands is the point from now on, so that a species that
        // releases its agent again before the next roam stands still.
        StopHere(*a);
        return true;
    }
    // Until the path is ready its remaining distance says nothing about progress.
    if (a->PathPending()) return false;
    const float remaining = a->RemainingDistance();
    // stallBest moves only on real progress, so slow gains add up: from 4.0, a remaining 3.95
    // keeps the clock running, while 3.89 restarts it.
    if (targetPosition != stallTarget || remaining < stallBest - kRoamProgress) {
        stallTarget = targetPosition;
        stallBest = remaining;
        stallTime = 0;
        return false;
    }
    stallTime += engine::Time::DeltaTime();
    if (stallTime < kRoamStallTime) return false;
    StopHere(*a);
    return true;
}

void NavMeshEnemy::StopHere(engine::NavAgent& a) {
    // Roaming sends targetPosition to the agent each frame, so the field has to change along with
    // the destination.
    targetPosition = stallTarget = Position();
    a.SetDestination(targetPosition);
}

void NavMeshEnemy::Roaming() {
    ReleaseAgent(true);
    SetAnimBool("walk", true);
    SetAnimBool("angry", false);
    if (auto* a = agent.Get()) a->SetDestination(targetPosition);
    Face();
    if (ReachedRoamPoint()) {
        SetAnimBool("walk", false);
        SetAnimBool("angry", false);
        currentState = EnemyState::Idle;
    }
}

void NavMeshEnemy::ChasingPlayer() {
    if (Vector3::Distance(Position(), TargetPosition()) > Chasing || !Prey()) {
        currentState = EnemyState::Returning;
        return;
    }
    SetAnimBool("angry", true);
    ReleaseAgent(false);
    if (auto* a = agent.Get()) a->SetDestination(TargetPosition());
    Face();
}

// There is no walk home here: the enemy idles where it lost the bear, and its next roam point lies
// near the start again.
void NavMeshEnemy::ReturnPath() { currentState = EnemyState::Idle; }
