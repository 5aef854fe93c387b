#pragma once
// Private state of the physics world, shared by its source files.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// One collision object of the library: a body's compound, or a collider with
// an object of its own (static, a trigger, a mesh).
struct PhysicsEntry {
    btCollisionObject* co = nullptr;
    Body* body = nullptr;          // set for a body's compound
    Collider* collider = nullptr;  // set for a collider's own object
    Body* owner = nullptr;         // the body a collider's own object follows
    Object* layerObject = nullptr;
    // The layer object's layer, as the last look before the step found it:
    // the pairs' filter reads it for every pair, every step.
    int layer = 0;
    uint32_t id = 0;
    bool trigger = false;
    bool dynamic = false;
    bool hasBody = false;
    // A trigger that follows a body moved without waking what it covers:
    // its body was awake, and so it was too (see PhysicsImpl::PlaceOwn).
    bool unwoken = false;
    // The first step whose collision detection sees the object's present
    // pose and shape.
    uint64_t moved = 0;
};

inline PhysicsEntry* EntryOf(const btCollisionObject* co) {
    return co ? static_cast<PhysicsEntry*>(co->getUserPointer()) : nullptr;
}

// What the walk over the step's manifolds asks of each side first, kept in
// the library's spare indices of its collision object, on the line of its
// entry pointer: the entry's id, and whether it slept through the step's
// collision detection (PhysicsImpl::SleptThroughCollisions, noted as it
// changes). Asleep on both sides, the pair's entries are not read.
inline void NoteId(btCollisionObject* co, uint32_t id) { co->setUserIndex(static_cast<int>(id)); }
inline uint32_t NotedId(const btCollisionObject* co) { return static_cast<uint32_t>(co->getUserIndex()); }
inline void NoteSlept(btCollisionObject* co, bool slept) { co->setUserIndex2(slept ? 1 : 0); }
// Unnoted (the library's -1) is awake.
inline bool SleptAsNoted(const btCollisionObject* co) { return co->getUserIndex2() == 1; }

struct PairContact {
    Vector3 point;  // midway between the two sides' points, as the events give them
    Vector3 normalToA;
    float distance = 0;
};

struct PairRecord {
    uint64_t key = 0;
    PhysicsEntry* a = nullptr;  // lower id
    PhysicsEntry* b = nullptr;
    Collider* ca = nullptr;
    Collider* cb = nullptr;
    // The bodies' objects, kept so that exits still reach them after a
    // collider has let go of its body.
    Object* bodyObjectA = nullptr;
    Object* bodyObjectB = nullptr;
    bool trigger = false;
    float depth = 0;
    int count = 0;
    // Past `count`, never read.
    PairContact contact[Collision::kMaxContacts];
};

// A touching pair in the lists of a step: its record stays where it was
// written (a record is large; at rest most pairs keep theirs for many steps,
// and the lists move only these).
struct PairRef {
    uint64_t key = 0;
    uint32_t slot = 0;  // in PhysicsImpl::records
    bool trigger = false;
    // Kept from the step before: both sides slept through this one.
    bool resting = false;
    // Taken out while the step's events went out (a collider left the
    // world): no later event of the step is sent for it.
    bool gone = false;
};

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

struct ContactEvent {
    ContactPhase phase;
    PairRecord pair;
};

// No scene of the game comes near this many touching pairs; a pile of
// bodies in one spot would make one contact record per pair, quadratic in
// the pile, and run out of memory.
inline constexpr int kMaxTouchingPairs = 20000;

struct FilterCallback : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    // The pairs kept so far; past kMaxTouchingPairs new ones are refused.
    const btOverlappingPairCache* pairs = nullptr;
    mutable bool overLimitSaid = false;
};

// The library's world, less two costs. Before each step it brings up to date
// only the bounds of what the step itself moves, the simulated bodies: the
// physics world places a kinematic body or a collider's own object itself,
// once, when it moves. And a body with no shape of its own (its colliders
// all have objects of their own, or it has none) stays out of the
// broadphase: it meets nothing, and would be one more leaf to place and to
// walk past at every move.
struct StepWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addCollisionObject(btCollisionObject* co, int group, int mask) override;
    void updateAabbs() override;
};

// The library's broadphase, less its pair search at each move: a leaf
// that moved is met with the other leaves by the engine's own walk of the
// trees (the fixed tree, then the moving one, each in the library's order),
// which takes no stack from the heap and tests the two children of a node
// together. The pairs come new in the same order, so the pair list, and
// with it the simulation, is the same.
struct StepBroadphase : btDbvtBroadphase {
    void setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi, btDispatcher* d) override;
};

struct PhysicsImpl {
    PhysicsImpl();
    ~PhysicsImpl();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    StepBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepWorld world;
    FilterCallback filter;

    // Registration order. One leaving leaves a hole (null) that the next
    // look before a step closes: a scene torn down one object at a time
    // would otherwise move the whole list for each.
    std::vector<Collider*> colliders;
    std::vector<Body*> bodies;
    size_t colliderHoles = 0, bodyHoles = 0;
    void CloseHoles();
    std::vector<ConfigurableJoint*> joints;
    std::vector<SpringJoint*> springs;
    uint32_t masks[32];
    std::unordered_set<uint64_t> ignores;
    // The layer matrix, a layer or the ignored pairs changed since the last
    // step's collision detection: every pair's filter is looked at again.
    // Until then a pair asleep on both sides is passed by unread, its filter
    // as it was found last (see NearCallback).
    bool filtersChanged = true;
    bool queriesHitTriggers = true;
    bool structureDirty = false;
    // Object::LayerChanges() when the entries' layers were last brought up
    // to date.
    uint64_t layersSeen = 0;
    // Colliders of their own whose scale changed where they stand: all the
    // structure sync has to look at when nothing else changed.
    std::vector<Collider*> rescaled;
    // Every pair's record, by slot; the free slots, reused first.
    std::vector<PairRecord> records;
    std::vector<uint32_t> freeRecords;
    uint32_t TakeRecord();
    void FreeRecord(uint32_t slot) { freeRecords.push_back(slot); }
    PairRecord& RecordOf(const PairRef& p) { return records[p.slot]; }
    std::vector<PairRef> pairs;  // touching after the last step, by key
    // The step's new records in pair order, as small sort keys, met in the
    // library's order (`index`), and the records merged one a pair.
    struct PairOrder {
        uint64_t key;
        float depth;
        uint32_t index;
        uint32_t slot;
    };
    std::vector<PairOrder> order;
    // The records of the last step kept as they were, marked by their place
    // in `pairs`: those are in pair order already, and need no sort (at rest
    // they are most of a large level's pairs).
    std::vector<uint8_t> keptMarks;
    // Where each manifold's kept record was found last step: most are where
    // they were.
    std::vector<uint32_t> keptAt;
    static constexpr uint32_t kNotKept = ~0u;
    std::vector<Collider*> syncColliders;
    // The colliders with an object of their own, in registration order: the
    // only ones whose poses the world places one by one. Made again from
    // `colliders` after a collider gains or loses its object.
    const std::vector<Collider*>& OwnColliders();
    std::vector<Collider*> ownColliders;
    // Those of them that follow a body.
    std::vector<Collider*> followers;
    bool ownCollidersValid = false;
    // Colliders of their own whose transforms were written since they were
    // last placed (PoseWatch owners are the colliders), and the list being
    // placed.
    std::vector<PoseWatch*> movedOwn;
    std::vector<PoseWatch*> placing;
    // The same for bodies (owners: the bodies), with moves asked for.
    std::vector<PoseWatch*> movedBodies;
    // Places a body where its transform or its move puts it.
    void PlaceBody(Body* b);
    // Places a collider of its own where its transform now puts it.
    void PlaceOwn(Collider* c);
    void WatchOwn(Collider* c);
    // Off its transform and off the queues.
    void Unwatch(PoseWatch& w);
    // Sorts a queue of watches (owners of type T) in joining order.
    template <class T>
    static void SortInJoinOrder(std::vector<PoseWatch*>& list);
    void Moved(PhysicsEntry* e) const { e->moved = steps; }
    // Colliders' own objects out of the world, ready for reuse.
    struct SpareEntry {
        PhysicsEntry* entry = nullptr;
        explicit SpareEntry(PhysicsEntry* e) : entry(e) {}
        SpareEntry(SpareEntry&& o) noexcept : entry(std::exchange(o.entry, nullptr)) {}
        SpareEntry& operator=(SpareEntry&& o) noexcept {
            std::swap(entry, o.entry);
            return *this;
        }
        ~SpareEntry();
        PhysicsEntry* release() { return std::exchange(entry, nullptr); }
    };
    std::vector<SpareEntry> spareEntries;
    void Spare(PhysicsEntry* e);
    PhysicsEntry* TakeSpareEntry();
    std::vector<Body*> syncBodies;
    // The step's kinematic bodies, written back after the dynamic ones, and
    // the bodies lent their carriers' velocities for it.
    std::vector<Body*> stepKinematics;
    std::vector<Body*> carriedBodies;
    std::vector<PairRef> merged;  // the step's pairs, then the ones before it
    // While the step's events go out, taken pairs are marked, not erased:
    // the walk holds places in the lists.
    bool delivering = false;
    // The collisions handed to handlers, one for each Send under way (a
    // handler may take a collider out, whose exits go out at once): each is
    // made once and filled again, its points past those in use kept zero.
    struct SentCollision {
        Collision collision;
        int filled = 0;
    };
    std::vector<std::unique_ptr<SentCollision>> sentCollisions;
    size_t sending = 0;
    bool anyGone = false;
    uint32_t nextSerial = 0;
    uint64_t nextOrder = 0;
    uint32_t nextEntry = 0;
    uint64_t steps = 0;
    uint64_t queries = 0;
    float lastStep = 0.02f;

    // Registration (components' enable and disable).
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Body* b);
    void RemoveBody(Body* b);
    void AddJoint(ConfigurableJoint* j);
    void RemoveJoint(ConfigurableJoint* j);
    void DropJointsOf(Body* b);

    // Structure and poses.
    void Sync();
    // Attaches, detaches or reshapes one collider as its place now asks.
    void SyncCollider(Collider* c);
    void CheckChanges();
    // A collider's shape fields or a body's settings differ from the ones
    // its shape or body was made with. Bytes equal to those last found so
    // answer at once; others are looked at as the key or the settings.
    static bool ShapeChanged(Collider* c);
    static void NoteShapeFields(Collider* c);
    static bool SettingsChanged(Body* b);
    static void NoteSettings(Body* b);
    void SyncPoses();
    void SyncOwnPoses(bool followersOnly);
    void Prepare();
    void Step(float dt);

    // Sleeping.
    static void Wake(Body* b);
    static bool MovingKinematic(const Body* b);
    // Wakes every body with a collision object overlapping the box.
    void WakeAround(const btVector3& lo, const btVector3& hi);
    void WakeAround(const btCollisionObject* co);
    void WakeAll() { wakeAll = true; }
    bool wakeAll = false;

    // Helpers.
    static bool StaticAllows(const PhysicsEntry* a, const PhysicsEntry* b);
    // The nearest body in the world above a body's object.
    static Body* BodyAbove(const Body* b);
    bool DynamicAllows(const PhysicsEntry* a, const PhysicsEntry* b) const;
    Collider* ColliderOf(const PhysicsEntry* e, int index) const;
    bool EnsureShape(Collider* c);
    btTransform ColliderWorld(const Collider* c) const;
    btTransform ObjectColliderPose(const Collider* c) const;
    bool Accept(const Collider* c, uint32_t mask, QueryTriggers triggers) const;

    template <class T, class Fn>
    static void Walk(const std::vector<T*>& list, Fn&& fn);

private:
    Body* FindBody(Collider* c) const;
    void Detach(Collider* c);
    // Detach, with the exits of what its own object touched.
    void LeaveWorld(Collider* c);
    // After a shape was made again in place.
    void Reshaped(Collider* c);
    void Attach(Collider* c, Body* b, bool own);
    void RebuildBody(Body* b);
    void ApplyProps(Body* b);
    void EnsureRigid(Body* b);
    void StepJoints(float dt);
    // Called for each body in the world, in order, before the step.
    void LendCarrierVelocity(Body* b, float dt);
    void ReturnCarrierVelocity(float dt);
    void BuildJoint(ConfigurableJoint* j);
    void ComputeEvents();
    // Asleep all through the step's collision detection.
    static bool SleptThroughCollisions(const PhysicsEntry* e);
    void DeliverStep();
    void Deliver(std::vector<ContactEvent>& list);
    // Whether an event of this pair still goes out.
    static bool Sendable(ContactPhase phase, const PairRecord& r);
    void SendPair(ContactPhase phase, const PairRecord& r, int points);
    void Send(ContactPhase phase, const PairRecord& r, int points, bool sideA, const Vector3& relative,
              const std::array<Object*, 2>& targets);
    template <class Pred>
    std::vector<ContactEvent> TakePairs(Pred pred);
    // The pairs marked gone out of the list, their records freed.
    void DropGone();
    Vector3 VelocityAt(const PhysicsEntry* e, const btVector3& point) const;

    friend class Body;
    friend class ConfigurableJoint;
};

// Each body or collider of a list, in its order, past the holes.
template <class T, class Fn>
void PhysicsImpl::Walk(const std::vector<T*>& list, Fn&& fn) {
    for (T* x : list)
        if (x) fn(x);
}

PhysicsImpl* ActivePhysics();
PhysicsImpl& EnsurePhysics();
inline uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

}  // namespace engine
