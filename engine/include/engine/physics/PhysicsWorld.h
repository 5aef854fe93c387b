#pragma once
// The physics world: an engine module over a rigid-body library. It owns the
// layer collision matrix, gravity and the query defaults, steps the
// simulation once per fixed step and delivers contact callbacks after it.
//
// Per fixed step: before the components' physics-step callbacks, bodies
// whose object pose differs from what the world last wrote are placed there
// (dynamic bodies teleport, kinematic ones move and push); after them, the
// same check again, one simulation step, dynamic poses written back to
// their transforms, then trigger and collision enter / stay / exit computed
// from the exact contacts and delivered, one entry per pair, to every
// component (enabled or not) of each participant's collider object and body
// object. A collider leaving the world (disabled, hidden, destroyed) gets its
// exits delivered at once, while it still exists.
#include <cstdint>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
struct PhysicsImpl;

class PhysicsWorld : public EngineModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    static PhysicsWorld& Get() { return Engine::Get().Module<PhysicsWorld>(); }

    Vector3 Gravity() const;
    void SetGravity(const Vector3& g);

    // The 32 x 32 layer matrix; a change applies to pairs already touching.
    bool LayersCollide(int a, int b) const;
    void SetLayerCollision(int a, int b, bool collide);
    uint32_t LayerMask(int layer) const;  // layers that `layer` collides with
    void SetLayerMask(int layer, uint32_t mask);
    void ResetLayerMatrix();

    // Contacts between the two colliders' bodies are suppressed. With a body
    // of several colliders this applies to the body pair as a whole.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsIgnored(const Collider& a, const Collider& b) const;

    bool QueriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);
    int SolverIterations() const;
    void SetSolverIterations(int iterations);

    // Applies pending additions and poses written by code now, so that
    // queries see them before the next step.
    void SyncTransforms();

    // A hash of every body's pose and velocity, in world order.
    uint64_t StateHash() const;
    int BodyCount() const;
    uint64_t StepCount() const;
    // Rays and sweeps asked of the world so far, and bodies asleep now.
    uint64_t QueryCount() const;
    int SleepingCount() const;

    void BeforePhysicsStep(float step) override;
    void PhysicsStep(float step) override;
    void Shutdown() override;

    PhysicsImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<PhysicsImpl> impl_;
};

// Registers the "physics" scene section (gravity, layer matrix, query
// defaults). Call once at start-up; calling it also links the physics
// component types into the program so scene files can name them.
void RegisterPhysicsSceneSection();

}  // namespace engine
