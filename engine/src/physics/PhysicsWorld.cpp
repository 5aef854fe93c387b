#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/scene/SceneManager.h"
#include "physics/BroadphaseWalk.h"
#include "physics/DensePool.h"
#include "physics/LibraryHeap.h"
#include "physics/PhysicsImpl.h"

namespace engine {

namespace {

// Resting contacts hover around zero separation; a small slop keeps them
// from flickering between touching and not.
constexpr float kCollisionSlop = 0.005f;

PhysicsImpl* g_active = nullptr;

// A pair with no simulated body in it (a trigger on a kinematic body over
// the ground, a static trigger) that neither moved nor changed its shape
// gives the library's narrowphase the same input step after step: once the
// manifold has been through it this many times over the same poses it is
// kept as it stands. A manifold can take a few passes over one input to
// settle (convex pairs add points a pass at a time).
constexpr uint64_t kSettlingPasses = 3;

// What the pair remembers of its passes, kept in the library's spare pair
// field: the step after its last pass (0: none yet, or its contacts were
// cleared), and how many passes it has had over the poses it has now.
struct PairPasses {
    uint64_t after = 0;
    uint64_t count = 0;
    static PairPasses Of(const btBroadphasePair& pair) {
        uint64_t bits;
        std::memcpy(&bits, &pair.m_internalInfo1, sizeof bits);
        return {bits >> 8, bits & 0xff};
    }
    void Into(btBroadphasePair& pair) const {
        const uint64_t bits = (after << 8) | std::min<uint64_t>(count, 0xff);
        std::memcpy(&pair.m_internalInfo1, &bits, sizeof bits);
    }
};
static_assert(sizeof(void*) == sizeof(uint64_t), "the pair's spare field holds a step count");

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* co0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* co1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Asleep on both sides, the library meets nothing, and the filter would
    // find what it found when it was last looked at (nothing it reads has
    // changed): a refused pair's contacts were cleared then. So neither
    // side's entry is read, which at rest is most of a large level's pairs.
    if (g_active && !g_active->filtersChanged && g_active->ignores.empty() && !co0->isActive() &&
        !co1->isActive())
        return;
    auto* a = EntryOf(co0);
    auto* b = EntryOf(co1);
    if (!g_active || !a || !b) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    if (!g_active->DynamicAllows(a, b)) {
        // The pair stays in the broadphase but its contacts vanish, so a
        // matrix change also takes hold for bodies already touching.
        if (pair.m_algorithm) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
        }
        PairPasses{}.Into(pair);
        return;
    }
    if (a->dynamic || b->dynamic) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    PairPasses passes = PairPasses::Of(pair);
    const bool changed = passes.after == 0 || std::max(a->moved, b->moved) >= passes.after;
    if (!changed && passes.count >= kSettlingPasses && pair.m_algorithm) return;
    // Asleep on both sides: the library passes it by, and so no pass counts.
    if (!dispatcher.needsCollision(co0, co1)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    passes.count = changed ? 1 : passes.count + 1;
    passes.after = g_active->steps + 1;
    passes.Into(pair);
}

bool SamePose(const Vector3& a, const Vector3& b) { return a == b; }

// Equal to the last bit, the sign of a zero included (which == is not).
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The bounds the world keeps for an object, as updateSingleAabb makes them.
void LibraryBounds(const btCollisionObject* co, btVector3& lo, btVector3& hi) {
    co->getCollisionShape()->getAabb(co->getWorldTransform(), lo, hi);
    btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= margin;
    hi += margin;
}


// Drag as v / (1 + drag dt) per step, in the library's damping form.
float Damping(float drag, float dt) {
    if (!(drag > 0) || !(dt > 0)) return 0.0f;
    return 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
}

}  // namespace

void StepWorld::addCollisionObject(btCollisionObject* co, int group, int mask) {
    if (co->getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE) {
        btDiscreteDynamicsWorld::addCollisionObject(co, group, mask);
        return;
    }
    // In the world's list (stepped, sleeping, jointed), with no proxy.
    co->setWorldArrayIndex(m_collisionObjects.size());
    m_collisionObjects.push_back(co);
}

void StepWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* co = m_collisionObjects[i];
        if (co->isStaticOrKinematicObject() || !co->isActive() || !co->getBroadphaseHandle()) continue;
        updateSingleAabb(co);
    }
}

void StepBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi, btDispatcher* d) {
    // The library places the leaf and says, by asking for a clean-up, that
    // it moved far enough to look for new pairs; the look is made here.
    const bool cleanup = m_needcleanup;
    m_needcleanup = false;
    m_deferedcollide = true;
    btDbvtBroadphase::setAabb(proxy, lo, hi, d);
    m_deferedcollide = false;
    const bool moved = m_needcleanup;
    m_needcleanup = cleanup || moved;
    if (!moved) return;
    // Against the leaf's volume as the tree holds it (widened by the
    // library's margin and motion), as the library's own search does.
    auto* mover = static_cast<btDbvtProxy*>(proxy);
    const btDbvtNode* leaf = mover->leaf;
    const btVector3 wideLo = leaf->volume.Mins(), wideHi = leaf->volume.Maxs();
    auto off = [&](const btDbvtVolume& v) { return Apart(v, wideLo, wideHi); };
    auto meet = [&](const btDbvtNode* node) {
        if (node == leaf) return true;
        auto* a = static_cast<btDbvtProxy*>(node->data);
        auto* b = mover;
        if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);
        m_paircache->addOverlappingPair(a, b);
        ++m_newpairs;
        return true;
    };
    WalkTree(m_sets[1], off, meet);
    WalkTree(m_sets[0], off, meet);
}

PhysicsImpl* ActivePhysics() { return g_active; }
PhysicsImpl& EnsurePhysics() { return PhysicsWorld::Get().Impl(); }

bool FilterCallback::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a = EntryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* b = EntryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b || !PhysicsImpl::StaticAllows(a, b)) return false;
    if (pairs && pairs->getNumOverlappingPairs() >= kMaxTouchingPairs) {
        if (!overLimitSaid)
            Log::Error("Physics: scene '" + TextUtil::Escaped(SceneManager::ActiveScene().name) + "' has more than " +
                       std::to_string(kMaxTouchingPairs) + " touching pairs of colliders; further ones pass through");
        overLimitSaid = true;
        return false;
    }
    return true;
}

// ---- construction ----------------------------------------------------------

PhysicsImpl::PhysicsImpl() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    filter.pairs = world.getPairCache();
    dispatcher.setNearCallback(&NearCallback);
    // Static objects never move by themselves; their bounds are refreshed
    // when the world moves them.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = 10;
    for (auto& m : masks) m = 0xffffffffu;
    g_active = this;
    // Keeps the library's block lists linked in wherever a world is made.
    (void)LibraryHeapInUse();
}

PhysicsImpl::~PhysicsImpl() {
    Walk(std::vector<Collider*>(colliders), [&](Collider* c) {
        Detach(c);
        c->registered_ = false;
    });
    for (ConfigurableJoint* j : joints) {
        if (j->constraint_) {
            world.removeConstraint(j->constraint_);
            delete j->constraint_;
            j->constraint_ = nullptr;
        }
        j->registered_ = false;
    }
    for (SpringJoint* s : springs) s->registered_ = false;
    Walk(bodies, [&](Body* b) {
        if (b->inBullet_) world.removeRigidBody(b->rb_);
        b->inBullet_ = false;
        b->registered_ = false;
        Transform::Unwatch(b->poseWatch_);
        b->poseWatch_.queue = nullptr;
        b->poseWatch_.queued = false;
    });
    if (g_active == this) g_active = nullptr;
}

// ---- filtering -------------------------------------------------------------

Body* PhysicsImpl::BodyAbove(const Body* b) {
    for (Object* o = b->GetObject()->Parent(); o; o = o->Parent())
        if (Body* k = o->GetComponent<Body>(); k && k->InWorld()) return k;
    return nullptr;
}

namespace {
// A trigger on a body of its own that hangs from another body (an enemy's
// attack trigger, carried by the enemy) is part of that body.
bool TriggerOf(const PhysicsEntry* trigger, const PhysicsEntry* other) {
    return trigger->trigger && trigger->owner && other->body && PhysicsImpl::BodyAbove(trigger->owner) == other->body;
}
}  // namespace

bool PhysicsImpl::StaticAllows(const PhysicsEntry* a, const PhysicsEntry* b) {
    // A body never meets its own triggers, nor its triggers each other.
    if (a->body && a->body == b->owner) return false;
    if (b->body && b->body == a->owner) return false;
    if (a->owner && a->owner == b->owner) return false;
    if (TriggerOf(a, b) || TriggerOf(b, a)) return false;
    if (a->trigger || b->trigger) return a->hasBody || b->hasBody;
    return a->dynamic || b->dynamic;
}

bool PhysicsImpl::DynamicAllows(const PhysicsEntry* a, const PhysicsEntry* b) const {
    if (!(masks[a->layer] & (1u << b->layer))) return false;
    if (ignores.empty()) return true;
    auto each = [](const PhysicsEntry* e, auto&& fn) {
        if (e->collider) {
            fn(e->collider);
        } else if (e->body) {
            for (Collider* c : e->body->children_) fn(c);
        }
    };
    bool ignored = false;
    each(a, [&](Collider* ca) {
        if (ca->ignoreCount_ == 0) return;
        each(b, [&](Collider* cb) {
            if (cb->ignoreCount_ > 0 && ignores.count(PairKey(ca->serial_, cb->serial_))) ignored = true;
        });
    });
    return !ignored;
}

Collider* PhysicsImpl::ColliderOf(const PhysicsEntry* e, int index) const {
    if (!e) return nullptr;
    if (e->collider) return e->collider;
    if (!e->body || e->body->children_.empty()) return nullptr;
    auto& ch = e->body->children_;
    if (index >= 0 && index < static_cast<int>(ch.size())) return ch[static_cast<size_t>(index)];
    return ch.front();
}

bool PhysicsImpl::Accept(const Collider* c, uint32_t mask, QueryTriggers triggers) const {
    if (!c || !c->registered_ || !c->shape_ || !c->GetObject()) return false;
    if (c->isTrigger) {
        bool hit = triggers == QueryTriggers::Collide ||
                   (triggers == QueryTriggers::UseGlobal && queriesHitTriggers);
        if (!hit) return false;
    }
    return (mask >> c->GetObject()->Layer()) & 1u;
}

// ---- sleeping --------------------------------------------------------------

void PhysicsImpl::Wake(Body* b) {
    if (b && b->rb_ && b->inBullet_) b->rb_->activate(true);
}

void PhysicsImpl::WakeAround(const btVector3& lo, const btVector3& hi) {
    WalkTrees(
        broadphase, [&](const btDbvtVolume& v) { return Apart(v, lo, hi); },
        [](const btDbvtNode* leaf) {
            auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
            if (PhysicsEntry* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject)))
                Wake(e->body ? e->body : e->owner);
            return true;
        });
}

void PhysicsImpl::WakeAround(const btCollisionObject* co) {
    if (!co || !co->getBroadphaseHandle()) return;
    const btBroadphaseProxy* proxy = co->getBroadphaseHandle();
    WakeAround(proxy->m_aabbMin, proxy->m_aabbMax);
}

// ---- registration ----------------------------------------------------------

const std::vector<Collider*>& PhysicsImpl::OwnColliders() {
    if (!ownCollidersValid) {
        ownColliders.clear();
        followers.clear();
        Walk(colliders, [&](Collider* c) {
            if (!c->own_) return;
            ownColliders.push_back(c);
            if (c->own_->owner) followers.push_back(c);
        });
        ownCollidersValid = true;
    }
    return ownColliders;
}

void PhysicsImpl::AddCollider(Collider* c) {
    if (c->registered_) return;
    if (c->serial_ == 0) c->serial_ = ++nextSerial;
    c->registered_ = true;
    c->order_ = ++nextOrder;
    c->slot_ = colliders.size();
    colliders.push_back(c);
    structureDirty = true;
}

template <class Pred>
std::vector<ContactEvent> PhysicsImpl::TakePairs(Pred pred) {
    std::vector<ContactEvent> gone;
    for (PairRef& p : pairs) {
        if (p.gone || !pred(RecordOf(p))) continue;
        gone.push_back({ContactPhase::Exit, RecordOf(p)});
        p.gone = true;
    }
    if (gone.empty()) return gone;
    // While the step's events go out the walk holds places in the lists:
    // the pairs go when it ends.
    if (delivering)
        anyGone = true;
    else
        DropGone();
    return gone;
}

void PhysicsImpl::DropGone() {
    size_t kept = 0;
    for (const PairRef& p : pairs) {
        if (p.gone)
            FreeRecord(p.slot);
        else
            pairs[kept++] = p;
    }
    pairs.resize(kept);
}

uint32_t PhysicsImpl::TakeRecord() {
    if (freeRecords.empty()) {
        records.emplace_back();
        return static_cast<uint32_t>(records.size() - 1);
    }
    const uint32_t slot = freeRecords.back();
    freeRecords.pop_back();
    return slot;
}

void PhysicsImpl::RemoveCollider(Collider* c) {
    if (!c->registered_) return;
    PhysicsEntry* own = c->own_;
    auto gone = TakePairs([&](const PairRecord& r) {
        return r.ca == c || r.cb == c || (own && (r.a == own || r.b == own));
    });
    c->registered_ = false;
    colliders[c->slot_] = nullptr;
    ++colliderHoles;
    if (c->rescaleQueued_) {
        c->rescaleQueued_ = false;
        std::erase(rescaled, c);
    }
    Detach(c);
    structureDirty = true;
    Deliver(gone);
}

void PhysicsImpl::EnsureRigid(Body* b) {
    if (b->rb_) return;
    b->empty_ = new btEmptyShape();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->empty_, btVector3(1, 1, 1));
    info.m_friction = 0.6f;
    b->rb_ = DensePool<btRigidBody>::Make(info);
    b->entry_ = DensePool<PhysicsEntry>::Make();
    b->entry_->co = b->rb_;
    b->entry_->body = b;
    b->entry_->hasBody = true;
    b->rb_->setUserPointer(b->entry_);
    b->rb_->setSleepingThresholds(kSleepSpeed, kSleepTurn);
}

void PhysicsImpl::AddBody(Body* b) {
    if (b->registered_) return;
    EnsureRigid(b);
    if (b->serial_ == 0) b->serial_ = ++nextSerial;
    b->entry_->id = ++nextEntry;
    NoteId(b->rb_, b->entry_->id);
    b->entry_->layerObject = b->GetObject();
    b->entry_->layer = b->GetObject()->Layer();
    b->registered_ = true;
    b->order_ = ++nextOrder;
    b->dirty_ = true;
    b->slot_ = bodies.size();
    bodies.push_back(b);
    b->poseWatch_.owner = b;
    b->poseWatch_.queue = &movedBodies;
    b->GetTransform().Watch(b->poseWatch_);
    structureDirty = true;
}

void PhysicsImpl::RemoveBody(Body* b) {
    if (!b->registered_) return;
    PhysicsEntry* e = b->entry_;
    auto gone = TakePairs([&](const PairRecord& r) { return r.a == e || r.b == e; });
    b->registered_ = false;
    bodies[b->slot_] = nullptr;
    ++bodyHoles;
    Unwatch(b->poseWatch_);
    DropJointsOf(b);
    // What rested on it falls.
    if (b->inBullet_) WakeAround(b->rb_);
    // Its followers are static until the next sync finds them a body.
    if (b->followers_ > 0) {
        OwnColliders();
        for (Collider* c : followers)
            if (c->own_->owner == b) {
                c->own_->owner = nullptr;
                NoteSlept(c->own_->co, true);
            }
        b->followers_ = 0;
        ownCollidersValid = false;
    }
    if (b->inBullet_) world.removeRigidBody(b->rb_);
    b->inBullet_ = false;
    structureDirty = true;
    Deliver(gone);
}

// ---- structure -------------------------------------------------------------

Body* PhysicsImpl::FindBody(Collider* c) const {
    for (Object* o = c->GetObject(); o; o = o->Parent())
        for (auto& comp : o->Components())
            if (auto* b = detail::As<Body>(comp.get()); b && b->registered_) return b;
    return nullptr;
}

bool PhysicsImpl::EnsureShape(Collider* c) {
    Vector3 scale = c->GetTransform().LossyScale();
    uint64_t key = c->ShapeKey();
    if (c->shape_ && key == c->builtKey_ && scale == c->builtScale_) return true;
    if (c->shapeFailed_ && key == c->builtKey_ && scale == c->builtScale_) return false;
    // A new scale alone (a pick-up shrinking as it flies) makes the shape
    // again where it is: its collision object stays in the world with its
    // pairs, so nothing touching it sees an exit and an enter.
    const bool rescale = c->shape_ && key == c->builtKey_ && scale.IsFinite();
    if (rescale && c->MakeShape(scale, c->shape_)) {
        c->builtScale_ = scale;
        Reshaped(c);
        return true;
    }
    // The compound or the collision object holding the old shape lets go first.
    if (c->shape_ && (c->own_ || c->body_)) LeaveWorld(c);
    if (rescale) {
        // Refused, and said so: the shape goes.
        delete c->shape_;
        c->shape_ = nullptr;
        c->builtScale_ = scale;
        c->shapeFailed_ = true;
        return false;
    }
    delete c->shape_;
    c->shape_ = nullptr;
    c->builtKey_ = key;
    NoteShapeFields(c);
    c->builtScale_ = scale;
    c->shapeFailed_ = false;
    if (!scale.IsFinite()) {
        Log::Error("Collider on '" + c->GetObject()->Path() + "': scale is not finite");
        c->shapeFailed_ = true;
        return false;
    }
    c->shape_ = c->MakeShape(scale);
    if (!c->shape_) c->shapeFailed_ = true;
    return c->shape_ != nullptr;
}

void PhysicsImpl::Reshaped(Collider* c) {
    if (c->own_) {
        // What it left or reached wakes, as when it moves.
        btCollisionObject* co = c->own_->co;
        Moved(c->own_);
        const btBroadphaseProxy* proxy = co->getBroadphaseHandle();
        const btVector3 oldLo = proxy ? proxy->m_aabbMin : btVector3(), oldHi = proxy ? proxy->m_aabbMax : btVector3();
        WakeAround(co);
        world.updateSingleAabb(co);
        // A shape shrunk inside its old bounds (a pick-up flying off) has
        // woken all it could reach already.
        const bool inside = proxy && oldLo.x() <= proxy->m_aabbMin.x() && oldLo.y() <= proxy->m_aabbMin.y() &&
                            oldLo.z() <= proxy->m_aabbMin.z() && proxy->m_aabbMax.x() <= oldHi.x() &&
                            proxy->m_aabbMax.y() <= oldHi.y() && proxy->m_aabbMax.z() <= oldHi.z();
        if (!inside) WakeAround(co);
    } else if (c->body_) {
        c->body_->dirty_ = true;
        structureDirty = true;
    }
}

void PhysicsImpl::LeaveWorld(Collider* c) {
    if (!c->own_) {
        Detach(c);
        return;
    }
    PhysicsEntry* e = c->own_;
    auto gone = TakePairs([&](const PairRecord& r) { return r.a == e || r.b == e; });
    Detach(c);
    Deliver(gone);
}

btTransform PhysicsImpl::ObjectColliderPose(const Collider* c) const {
    const Transform& t = c->GetTransform();
    return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(c->LocalCenter())));
}

btTransform PhysicsImpl::ColliderWorld(const Collider* c) const {
    if (c->own_) return c->own_->co->getWorldTransform();
    Body* b = c->body_;
    if (b && b->inBullet_ && b->rb_->getCollisionShape() == c->shape_) return b->rb_->getWorldTransform();
    if (b && b->inBullet_ && b->compound_ && c->childIndex_ >= 0 && c->childIndex_ < b->compound_->getNumChildShapes())
        return b->rb_->getWorldTransform() * b->compound_->getChildTransform(c->childIndex_);
    return ObjectColliderPose(c);
}

// A collider's own object, taken out of the world, is kept for the next one
// put in, as new: a trigger rebuilt every frame (a shrinking pick-up) then
// allocates none. A few are kept, no more.
constexpr size_t kSpareEntries = 64;

void PhysicsImpl::Spare(PhysicsEntry* e) {
    btCollisionObject* co = e->co;
    if (spareEntries.size() >= kSpareEntries) {
        DensePool<btCollisionObject>::Free(co);
        DensePool<PhysicsEntry>::Free(e);
        return;
    }
    co->~btCollisionObject();
    new (co) btCollisionObject();
    *e = PhysicsEntry{};
    e->co = co;
    spareEntries.emplace_back(e);
}

PhysicsEntry* PhysicsImpl::TakeSpareEntry() {
    if (spareEntries.empty()) {
        auto* e = DensePool<PhysicsEntry>::Make();
        e->co = DensePool<btCollisionObject>::Make();
        return e;
    }
    PhysicsEntry* e = spareEntries.back().release();
    spareEntries.pop_back();
    return e;
}

PhysicsImpl::SpareEntry::~SpareEntry() {
    if (!entry) return;
    DensePool<btCollisionObject>::Free(entry->co);
    DensePool<PhysicsEntry>::Free(entry);
}

void PhysicsImpl::Detach(Collider* c) {
    if (c->own_) {
        if (Body* owner = c->own_->owner) --owner->followers_;
        Unwatch(c->poseWatch_);
        WakeAround(c->own_->co);
        world.removeCollisionObject(c->own_->co);
        Spare(c->own_);
        c->own_ = nullptr;
        ownCollidersValid = false;
    } else if (c->body_) {
        Body* b = c->body_;
        if (b->compound_ && c->shape_) b->compound_->removeChildShape(c->shape_);
        if (b->inBullet_ && b->rb_->getCollisionShape() == c->shape_) {
            // Its one shape, held directly: the body leaves the world until
            // its rebuild, which the shape may not outlive.
            DropJointsOf(b);
            WakeAround(b->rb_);
            world.removeRigidBody(b->rb_);
            b->rb_->setCollisionShape(b->empty_);
            b->inBullet_ = false;
        }
        std::erase(b->children_, c);
        std::erase(b->attached_, c);
        for (Collider* o : b->children_) o->childIndex_ = -1;
        b->dirty_ = true;
        structureDirty = true;
    }
    c->body_ = nullptr;
    c->childIndex_ = -1;
}

void PhysicsImpl::Attach(Collider* c, Body* b, bool own) {
    if (!EnsureShape(c)) return;
    c->builtTrigger_ = c->isTrigger;
    c->body_ = b;
    if (!own) {
        b->attached_.push_back(c);
        b->dirty_ = true;
        return;
    }
    PhysicsEntry* e = TakeSpareEntry();
    e->collider = c;
    e->owner = b;
    if (b) ++b->followers_;
    e->layerObject = c->GetObject();
    e->layer = c->GetObject()->Layer();
    e->id = ++nextEntry;
    NoteId(e->co, e->id);
    NoteSlept(e->co, SleptThroughCollisions(e));
    e->trigger = c->isTrigger;
    e->hasBody = b != nullptr;
    Moved(e);
    btCollisionObject* co = e->co;
    co->setCollisionShape(c->shape_);
    co->setUserPointer(e);
    co->setFriction(0.6f);
    int flags = c->isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    co->setCollisionFlags(flags);
    btTransform pose = ObjectColliderPose(c);
    co->setWorldTransform(pose);
    co->setInterpolationWorldTransform(pose);
    c->lastPos_ = FromBt(pose.getOrigin());
    c->lastRot_ = c->GetTransform().Rotation();
    // A static object never moves by itself; one that follows a body is
    // active while its body is (see Step).
    co->forceActivationState(b ? ACTIVE_TAG : ISLAND_SLEEPING);
    c->own_ = e;
    ownCollidersValid = false;
    WatchOwn(c);
    world.addCollisionObject(co, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    WakeAround(co);
}

void PhysicsImpl::ApplyProps(Body* b) {
    btRigidBody* rb = b->rb_;
    float mass = std::max(b->mass, 1e-7f);
    if (b->isKinematic) {
        rb->setCollisionFlags((rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                              ~btCollisionObject::CF_STATIC_OBJECT);
        rb->setMassProps(0, btVector3(0, 0, 0));
    } else {
        rb->setCollisionFlags(rb->getCollisionFlags() &
                              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        btVector3 inertia = ToBt(b->inertia_);
        rb->setMassProps(mass, inertia);
    }
    rb->setLinearFactor(btVector3(b->freezePositionX ? 0 : 1, b->freezePositionY ? 0 : 1, b->freezePositionZ ? 0 : 1));
    rb->setAngularFactor(btVector3(b->freezeRotationX ? 0 : 1, b->freezeRotationY ? 0 : 1, b->freezeRotationZ ? 0 : 1));
    if (b->useGravity) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(world.getGravity());
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
    // Without a shape there is nothing to sweep (nor a proxy to sweep by).
    if (b->continuousCollision && rb->getCollisionShape() != b->empty_) {
        btVector3 lo, hi;
        rb->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = hi - lo;
        float minExtent = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        rb->setCcdMotionThreshold(minExtent * 0.5f);
        rb->setCcdSweptSphereRadius(minExtent * 0.4f);
    } else {
        rb->setCcdMotionThreshold(0);
    }
    rb->updateInertiaTensor();
    b->applied_ = b->Snapshot();
    NoteSettings(b);
    b->entry_->dynamic = !b->isKinematic;
}

void PhysicsImpl::RebuildBody(Body* b) {
    EnsureRigid(b);
    btRigidBody* rb = b->rb_;
    // Joint frames are relative to the centre of mass, which may move.
    DropJointsOf(b);
    if (b->inBullet_) world.removeRigidBody(rb);
    b->inBullet_ = false;
    Transform& t = b->GetTransform();
    Vector3 pos = t.Position();
    Quaternion rot = t.Rotation();
    if (!pos.IsFinite() || !rot.IsFinite()) {
        Log::Error("Body on '" + b->GetObject()->Path() + "': pose is not finite; left out of the world");
        b->dirty_ = false;
        return;
    }
    b->children_.clear();
    for (Collider* c : b->attached_)
        if (c->body_ == b && !c->own_ && c->shape_ && c->registered_) b->children_.push_back(c);
    // In the world's order, as a walk over every collider would find them.
    std::sort(b->children_.begin(), b->children_.end(),
              [](const Collider* x, const Collider* y) { return x->order_ < y->order_; });
    delete b->compound_;
    b->compound_ = nullptr;

    // Centre of mass, world space.
    std::vector<Vector3> centers;
    std::vector<float> weights;
    float total = 0;
    for (Collider* c : b->children_) {
        centers.push_back(c->GetTransform().TransformPoint(c->LocalCenter()));
        float w = c->Volume(c->builtScale_);
        weights.push_back(w);
        total += w;
    }
    Vector3 com = pos;
    if (b->useCustomCenterOfMass && b->centerOfMass.IsFinite()) {
        com = t.TransformPoint(b->centerOfMass);
    } else if (!b->children_.empty()) {
        Vector3 sum;
        for (size_t i = 0; i < centers.size(); ++i)
            sum += centers[i] * (total > 0 ? weights[i] / total : 1.0f / static_cast<float>(centers.size()));
        com = sum;
    }
    Quaternion inv = Quaternion::Inverse(rot);
    b->comOffset_ = inv * (com - pos);
    b->localCom_ = t.InverseTransformPoint(com);

    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    float mass = std::max(b->mass, 1e-7f);
    // One collider centred on the centre of mass and turned with the body
    // is the body's shape itself: a compound would cost the library a pair
    // algorithm of its own, and allocations, for every pair it makes.
    const bool direct = b->children_.size() == 1 && centers[0] == com &&
                        b->children_[0]->GetTransform().Rotation() == rot;
    if (!b->children_.empty()) {
        if (!direct) b->compound_ = new btCompoundShape(b->children_.size() > 8);
        for (size_t i = 0; i < b->children_.size(); ++i) {
            Collider* c = b->children_[i];
            Quaternion localRot = inv * c->GetTransform().Rotation();
            Vector3 localPos = inv * (centers[i] - com);
            btTransform child(ToBt(localRot), ToBt(localPos));
            if (!direct) b->compound_->addChildShape(child, c->shape_);
            c->childIndex_ = static_cast<int>(i);
            float mi = mass * (total > 0 ? weights[i] / total : 1.0f / static_cast<float>(centers.size()));
            btVector3 li;
            c->shape_->calculateLocalInertia(mi, li);
            btMatrix3x3 r(ToBt(localRot));
            btMatrix3x3 diag(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
            btMatrix3x3 rotated = r * diag * r.transpose();
            btVector3 d = ToBt(localPos);
            float dd = d.length2();
            btMatrix3x3 shift(dd - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                              dd - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                              dd - d.z() * d.z());
            for (int row = 0; row < 3; ++row) inertia[row] += rotated[row] + shift[row] * mi;
        }
        rb->setCollisionShape(direct ? b->children_[0]->shape_ : b->compound_);
        b->inertia_ = {inertia[0][0], inertia[1][1], inertia[2][2]};
    } else {
        rb->setCollisionShape(b->empty_);
        b->inertia_ = {mass * 0.4f * 0.25f, mass * 0.4f * 0.25f, mass * 0.4f * 0.25f};
    }
    for (int i = 0; i < 3; ++i)
        if (!(b->inertia_[i] > 1e-9f)) b->inertia_[i] = 1e-9f;
    b->builtScale_ = t.LossyScale();
    btTransform pose(ToBt(rot), ToBt(com));
    rb->setCenterOfMassTransform(pose);
    Moved(b->entry_);
    ApplyProps(b);
    world.addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    ApplyProps(b);
    rb->activate(true);
    WakeAround(rb);
    b->lastPos_ = pos;
    b->lastRot_ = rot;
    b->inBullet_ = true;
    b->dirty_ = false;
    // A move asked for while it was out of the world is made now.
    if (b->hasMoveTarget_ || b->hasRotTarget_) b->poseWatch_.Queue();
}

void PhysicsImpl::SyncCollider(Collider* c) {
    if (!c->registered_) return;
    Body* want = FindBody(c);
    bool own = !want || c->isTrigger || c->Kind() == ColliderKind::Mesh;
    bool attached = c->own_ || c->body_;
    bool sameKind = own == (c->own_ != nullptr);
    bool samePlace = attached && want == c->body_ && sameKind && c->builtTrigger_ == c->isTrigger;
    bool sameKey = c->shape_ && c->builtKey_ == c->ShapeKey();
    // A new scale alone is taken where the shape is.
    if (samePlace && sameKey && EnsureShape(c)) return;
    LeaveWorld(c);
    if (c->registered_) Attach(c, want, own);
}

void PhysicsImpl::Sync() {
    if (!structureDirty && rescaled.empty()) return;
    // A copy: exits delivered on the way may change the registry. The
    // copies' storage is kept from one sync to the next (a sync started by
    // a handler on the way makes its own).
    std::vector<Collider*> list = std::move(syncColliders);
    if (!structureDirty) {
        // Only colliders of their own scaled where they stand (a pick-up
        // shrinking as it flies): nothing else can have changed, so only
        // they are looked at, in the order a walk over all would meet them.
        list.assign(rescaled.begin(), rescaled.end());
        rescaled.clear();
        std::sort(list.begin(), list.end(), [](const Collider* a, const Collider* b) { return a->order_ < b->order_; });
        for (Collider* c : list) c->rescaleQueued_ = false;
        for (Collider* c : list) SyncCollider(c);
        syncColliders = std::move(list);
        return;
    }
    structureDirty = false;
    for (Collider* c : rescaled) c->rescaleQueued_ = false;
    rescaled.clear();
    list.assign(colliders.begin(), colliders.end());
    Walk(list, [&](Collider* c) { SyncCollider(c); });
    std::vector<Body*> blist = std::move(syncBodies);
    blist.assign(bodies.begin(), bodies.end());
    Walk(blist, [&](Body* b) {
        if (b->registered_ && b->dirty_) RebuildBody(b);
    });
    structureDirty = false;
    syncColliders = std::move(list);
    syncBodies = std::move(blist);
}

namespace {
template <size_t N>
bool SameBytes(const unsigned char* a, const unsigned char* b) {
    return std::memcmp(a, b, N) == 0;
}

const unsigned char* SettingsOf(const Body* b, size_t& bytes) {
    auto* from = reinterpret_cast<const unsigned char*>(&b->mass);
    bytes = static_cast<size_t>(reinterpret_cast<const unsigned char*>(&b->continuousCollision + 1) - from);
    return from;
}
}  // namespace

void PhysicsImpl::NoteShapeFields(Collider* c) {
    if (c->shapeFieldsBytes_ == 0) return;
    std::memcpy(c->shapeFields_, reinterpret_cast<const unsigned char*>(c) + c->shapeFieldsAt_, c->shapeFieldsBytes_);
    c->shapeFieldsNoted_ = true;
}

[[gnu::always_inline]] inline bool PhysicsImpl::ShapeChanged(Collider* c) {
    const unsigned char* now = reinterpret_cast<const unsigned char*>(c) + c->shapeFieldsAt_;
    if (c->shapeFieldsNoted_ && (c->shapeFieldsBytes_ == 16 ? SameBytes<16>(now, c->shapeFields_)
                                                             : SameBytes<24>(now, c->shapeFields_)))
        return false;
    if (c->ShapeFieldsAsBuilt()) return false;
    if (c->ShapeKey() != c->builtKey_) return true;
    // Other bytes, the same key (a field written and put back).
    NoteShapeFields(c);
    return false;
}

void PhysicsImpl::NoteSettings(Body* b) {
    size_t bytes;
    const unsigned char* now = SettingsOf(b, bytes);
    static_assert(sizeof b->settingsBytes_ >= 37);
    // Settings that never compare equal (not a number) stay looked at.
    if (bytes > sizeof b->settingsBytes_ || b->Snapshot() != b->applied_) return;
    std::memcpy(b->settingsBytes_, now, bytes);
    b->settingsNoted_ = true;
}

[[gnu::always_inline]] inline bool PhysicsImpl::SettingsChanged(Body* b) {
    size_t bytes;
    const unsigned char* now = SettingsOf(b, bytes);
    if (b->settingsNoted_ && std::memcmp(now, b->settingsBytes_, bytes) == 0) return false;
    if (b->Snapshot() != b->applied_) return true;
    // A setting not in use (the centre of mass, not custom) or written back.
    NoteSettings(b);
    return false;
}

void PhysicsImpl::CheckChanges() {
    // Layers are read again only after one changed: reading every object's
    // layer each step costs a miss per object.
    const bool relayer = Object::LayerChanges() != layersSeen;
    layersSeen = Object::LayerChanges();
    if (relayer) filtersChanged = true;
    Walk(bodies, [&](Body* b) {
        if (relayer) b->entry_->layer = b->GetObject()->Layer();
        if (SettingsChanged(b)) {
            b->dirty_ = true;
            structureDirty = true;
        }
    });
    Walk(colliders, [&](Collider* c) {
        if (relayer && c->own_) c->own_->layer = c->GetObject()->Layer();
        if (c->isTrigger != c->builtTrigger_ || ShapeChanged(c) ||
            (c->shapeFailed_ && c->GetTransform().LossyScale() != c->builtScale_))
            structureDirty = true;
    });
}

// Watched things are placed in the order they came into the world: the
// broadphase's tree, and so the order of its pairs, depends on the order of
// its updates.
template <class T>
void PhysicsImpl::SortInJoinOrder(std::vector<PoseWatch*>& list) {
    std::sort(list.begin(), list.end(), [](const PoseWatch* a, const PoseWatch* b) {
        return static_cast<const T*>(a->owner)->order_ < static_cast<const T*>(b->owner)->order_;
    });
}

void PhysicsImpl::WatchOwn(Collider* c) {
    // A trigger sphere on its object's origin turned where it stands covers
    // the same space (see PlaceOwn): every coin and heart turns all the time.
    c->poseWatch_.blindToOwnTurn =
        c->isTrigger && c->Kind() == ColliderKind::Sphere && c->LocalCenter() == Vector3::Zero();
    c->poseWatch_.owner = c;
    c->poseWatch_.queue = &movedOwn;
    c->GetTransform().Watch(c->poseWatch_);
}

void PhysicsImpl::Unwatch(PoseWatch& w) {
    Transform::Unwatch(w);
    if (w.queued) {
        w.queued = false;
        std::erase(*w.queue, &w);
        std::erase(placing, &w);
    }
    w.queue = nullptr;
}

void PhysicsImpl::SyncOwnPoses(bool followersOnly) {
    if (movedOwn.empty()) return;
    placing.swap(movedOwn);
    SortInJoinOrder<Collider>(placing);
    for (size_t i = 0; i < placing.size(); ++i) {
        PoseWatch* w = placing[i];
        Collider* c = static_cast<Collider*>(w->owner);
        // Between the step and its write-backs only followers move; what
        // else was written waits for the look before the next step.
        if (followersOnly && !c->own_->owner) {
            movedOwn.push_back(w);
            continue;
        }
        w->Taken();
        PlaceOwn(c);
    }
    placing.clear();
}

void PhysicsImpl::PlaceOwn(Collider* c) {
    PhysicsEntry* e = c->own_;
    const Transform& t = c->GetTransform();
    const Vector3 centre = c->LocalCenter();
    // A collider centred on its object sits at the object's position,
    // which the transform keeps.
    const bool centred = centre == Vector3::Zero();
    Vector3 p = centred ? t.Position() : t.TransformPoint(centre);
    // A new scale in place is a new shape, moved or not.
    if (t.LossyScale() != c->builtScale_ && !c->rescaleQueued_) {
        c->rescaleQueued_ = true;
        rescaled.push_back(c);
    }
    const bool samePlace = SamePose(p, c->lastPos_);
    // A trigger sphere turned about its centre covers the same space (every
    // coin and heart turns all the time): the library keeps its old turn.
    if (samePlace && centred && c->isTrigger && c->Kind() == ColliderKind::Sphere) return;
    Quaternion q = t.Rotation();
    if (samePlace && q == c->lastRot_) return;
    if (!p.IsFinite() || !q.IsFinite()) return;
    btTransform pose(ToBt(q), ToBt(p));
    e->co->setWorldTransform(pose);
    e->co->setInterpolationWorldTransform(pose);
    Moved(e);
    c->lastPos_ = p;
    c->lastRot_ = q;
    // A sphere turning about its centre fills the same space: the
    // broadphase keeps its tree and nothing near it wakes.
    btVector3 lo, hi;
    LibraryBounds(e->co, lo, hi);
    const btBroadphaseProxy* proxy = e->co->getBroadphaseHandle();
    bool sameBounds = proxy && proxy->m_aabbMin == lo && proxy->m_aabbMax == hi;
    if (sameBounds && c->Kind() == ColliderKind::Sphere) return;
    // Whatever it left or reached wakes: a moved platform or trigger.
    btVector3 wakeLo = lo, wakeHi = hi;
    if (proxy) {
        wakeLo.setMin(proxy->m_aabbMin);
        wakeHi.setMax(proxy->m_aabbMax);
    }
    if (!sameBounds) world.updateSingleAabb(e->co);
    // A trigger that follows an awake body is awake for the step, so the
    // library pairs it with sleeping bodies too and its events go out: what
    // it sweeps over (the bear standing still under an enemy's swing, a
    // crate at rest) has no need to wake. Should its body fall asleep before
    // the step, the wake is made then.
    if (c->isTrigger && e->owner && e->owner->rb_ && e->owner->rb_->isActive()) {
        e->unwoken = true;
        return;
    }
    WakeAround(wakeLo, wakeHi);
}

void PhysicsImpl::SyncPoses() {
    if (!movedBodies.empty()) {
        placing.swap(movedBodies);
        SortInJoinOrder<Body>(placing);
        for (PoseWatch* w : placing) {
            w->Taken();
            PlaceBody(static_cast<Body*>(w->owner));
        }
        placing.clear();
    }
    SyncOwnPoses(false);
}

void PhysicsImpl::PlaceBody(Body* b) {
    if (!b->inBullet_) return;
    const Transform& t = b->GetTransform();
    Vector3 p = t.Position();
    Quaternion q = t.Rotation();
    bool moved = !(p == b->lastPos_ && q == b->lastRot_);
    if (b->hasMoveTarget_) {
        p = b->moveTarget_;
        moved = true;
    }
    if (b->hasRotTarget_) {
        q = b->rotTarget_;
        moved = true;
    }
    // A new scale is a new shape, moved or not (a platform grown where
    // it stands).
    if (t.LossyScale() != b->builtScale_) {
        b->dirty_ = true;
        structureDirty = true;
    }
    if (!moved) return;
    if (!p.IsFinite() || !q.IsFinite()) {
        Log::Error("Body on '" + b->GetObject()->Path() + "': pose is not finite; kept where it was");
        b->hasMoveTarget_ = b->hasRotTarget_ = false;
        b->lastPos_ = t.Position();
        b->lastRot_ = t.Rotation();
        return;
    }
    btTransform pose(ToBt(q), ToBt(p + q * b->comOffset_));
    Wake(b);
    Moved(b->entry_);
    if (b->isKinematic) {
        // Moved, not placed: the step turns the move into a velocity
        // that pushes what the body meets.
        b->rb_->setWorldTransform(pose);
    } else {
        b->rb_->setCenterOfMassTransform(pose);
        b->hasMoveTarget_ = b->hasRotTarget_ = false;
    }
    if (b->rb_->getBroadphaseHandle()) world.updateSingleAabb(b->rb_);
    if (!b->isKinematic) {
        b->lastPos_ = p;
        b->lastRot_ = q;
    } else if (!b->hasMoveTarget_ && !b->hasRotTarget_) {
        b->lastPos_ = p;
        b->lastRot_ = q;
    }
}

void PhysicsImpl::CloseHoles() {
    // In order, the slots kept true.
    auto close = [](auto& list, size_t& holes) {
        if (holes == 0) return;
        std::erase(list, nullptr);
        for (size_t i = 0; i < list.size(); ++i) list[i]->slot_ = i;
        holes = 0;
    };
    close(colliders, colliderHoles);
    close(bodies, bodyHoles);
}

void PhysicsImpl::Prepare() {
    CloseHoles();
    if (wakeAll) {
        wakeAll = false;
        Walk(bodies, Wake);
    }
    CheckChanges();
    Sync();
    SyncPoses();
    Sync();
}

// ---- the step --------------------------------------------------------------

void PhysicsImpl::Step(float dt) {
    g_active = this;
    lastStep = dt;
    Prepare();
    StepJoints(dt);
    // Colliders of their own that follow a body sleep and wake with it.
    OwnColliders();
    for (Collider* c : followers) {
        PhysicsEntry* e = c->own_;
        if (!e || !e->owner || !e->owner->rb_) continue;
        int state = e->owner->rb_->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
        if (e->co->getActivationState() != state) e->co->forceActivationState(state);
        if (e->unwoken && state == ISLAND_SLEEPING) WakeAround(e->co);
        e->unwoken = false;
    }
    // One walk over the bodies before the step.
    carriedBodies.clear();
    Walk(bodies, [&](Body* b) {
        b->isCarried_ = false;
        if (!b->inBullet_) return;
        btRigidBody* rb = b->rb_;
        const bool asleep = rb->getActivationState() == ISLAND_SLEEPING;
        if (asleep != b->asleepBefore_) {
            b->asleepBefore_ = asleep;
            NoteSlept(rb, asleep);
        }
        b->preVelocity_ = FromBt(rb->getLinearVelocity());
        b->preAngular_ = FromBt(rb->getAngularVelocity());
        if (b->pendingAngularAccel_ != Vector3::Zero()) {
            rb->setAngularVelocity(rb->getAngularVelocity() +
                                   ToBt(b->pendingAngularAccel_) * dt * rb->getAngularFactor());
            b->pendingAngularAccel_ = {};
        }
        if (b->drag != b->dampedDrag_ || b->angularDrag != b->dampedAngular_ || dt != b->dampedStep_) {
            rb->setDamping(Damping(b->drag, dt), Damping(b->angularDrag, dt));
            b->dampedDrag_ = b->drag;
            b->dampedAngular_ = b->angularDrag;
            b->dampedStep_ = dt;
        }
        LendCarrierVelocity(b, dt);
    });
    // Followers sleep through the step as their bodies do.
    for (Collider* c : followers)
        if (c->own_) NoteSlept(c->own_->co, SleptThroughCollisions(c->own_));
    world.stepSimulation(dt, 0);
    filtersChanged = false;
    ReturnCarrierVelocity(dt);
    ++steps;
    // Dynamic poses first: a kinematic body's move then takes the bodies it
    // carries as children along with it.
    // A pose the transform already holds, bit for bit, is not written again:
    // the write would stamp the object as moved, and everything under it and
    // every watch on it would look again for nothing. (Under a parent the
    // write goes through the parent's inverse and may round differently, so
    // it is always made.)
    // The body's own watch is not queued by it: the pose is the one physics
    // holds, so the look before the next step would find nothing to place
    // (the transform's other watches, and those below it, are told).
    auto writePose = [](Body* b, Transform& t, const Vector3& p, const Quaternion& q) {
        if (!t.Parent() && SameBits(t.LocalPosition(), p) && SameBits(t.LocalRotation(), q.Normalized())) return;
        PoseWatch& own = b->poseWatch_;
        const bool queued = own.queued;
        own.queued = true;
        t.SetPositionAndRotation(p, q);
        own.queued = queued;
    };
    auto writeBack = [&](Body* b) {
        Transform& t = b->GetTransform();
        if (b->isKinematic) {
            if (b->hasMoveTarget_ || b->hasRotTarget_) {
                Vector3 p = b->hasMoveTarget_ ? b->moveTarget_ : t.Position();
                Quaternion q = b->hasRotTarget_ ? b->rotTarget_ : t.Rotation();
                writePose(b, t, p, q);
                b->hasMoveTarget_ = b->hasRotTarget_ = false;
            }
        } else {
            const btTransform& w = b->rb_->getWorldTransform();
            Quaternion q = FromBt(w.getRotation());
            writePose(b, t, FromBt(w.getOrigin()) - q * b->comOffset_, q);
        }
        // What the transform reads back, so that the next comparison sees
        // only writes made by code.
        b->lastPos_ = t.Position();
        b->lastRot_ = t.Rotation();
    };
    stepKinematics.clear();
    Walk(bodies, [&](Body* b) {
        // Asleep through the whole step: nothing moved. Asked before its
        // kind, so that of a sleeping body only the line of its flags is
        // read again after the step.
        if (!b->inBullet_ || (b->asleepBefore_ && b->rb_->getActivationState() == ISLAND_SLEEPING &&
                              !b->hasMoveTarget_ && !b->hasRotTarget_))
            return;
        if (b->isKinematic)
            stepKinematics.push_back(b);
        else
            writeBack(b);
    });
    for (Body* b : stepKinematics) writeBack(b);
    SyncOwnPoses(true);
    ComputeEvents();
    DeliverStep();
}

// A dynamic body held under a kinematic one in the hierarchy is carried by
// it: when the carrier moves, its children follow. The simulation must see
// such a body at rest relative to its carrier, or contact friction would drag
// it along a second time (and a rising carrier would throw it up). For the
// step it moves and turns with the carrier on top of its own motion, from
// where the carrier's move puts it; afterwards that share is taken off its
// velocities and its pose again, and the hierarchy carries it.
namespace {
Body* KinematicCarrier(const Body* b) {
    Body* k = PhysicsImpl::BodyAbove(b);
    return k && k->isKinematic ? k : nullptr;
}
}  // namespace

void PhysicsImpl::LendCarrierVelocity(Body* b, float dt) {
    if (b->isKinematic || !b->rb_->isActive()) return;
    Body* k = KinematicCarrier(b);
    if (!k || !k->inBullet_) return;
    // The carrier's move over the step, and the velocities the library
    // works out from it.
    const btTransform& from = k->rb_->getInterpolationWorldTransform();
    const btTransform& to = k->rb_->getWorldTransform();
    btVector3 lin, ang;
    btTransformUtil::calculateVelocity(from, to, dt, lin, ang);
    if (lin.isZero() && ang.isZero()) return;
    btRigidBody* rb = b->rb_;
    // A move target carries the children only after the step; a pose
    // written by code has carried them already.
    btTransform shift = btTransform::getIdentity();
    if (k->hasMoveTarget_ || k->hasRotTarget_) {
        shift = to * from.inverse();
        rb->setCenterOfMassTransform(shift * rb->getWorldTransform());
    }
    btVector3 v = lin + ang.cross(rb->getCenterOfMassPosition() - to.getOrigin());
    b->carried_ = FromBt(v);
    b->carriedSpin_ = FromBt(ang);
    b->carryShift_ = FromBt(shift.getOrigin());
    b->carryShiftRot_ = FromBt(shift.getRotation());
    b->isCarried_ = true;
    carriedBodies.push_back(b);
    // Lent ahead of the body's drag, so that the step moves it by exactly
    // the carrier's share.
    rb->setLinearVelocity(rb->getLinearVelocity() + v * (1 + b->drag * dt));
    rb->setAngularVelocity(rb->getAngularVelocity() + ang * (1 + b->angularDrag * dt));
}

void PhysicsImpl::ReturnCarrierVelocity(float dt) {
    for (Body* b : carriedBodies) {
        if (!b->isCarried_) continue;
        b->isCarried_ = false;
        btRigidBody* rb = b->rb_;
        const btVector3 v = ToBt(b->carried_), ang = ToBt(b->carriedSpin_);
        rb->setLinearVelocity(rb->getLinearVelocity() - v);
        rb->setAngularVelocity(rb->getAngularVelocity() - ang);
        // The carrier's turn over the step, as the library integrates it.
        btTransform turn;
        btTransformUtil::integrateTransform(btTransform::getIdentity(), btVector3(0, 0, 0), ang, dt, turn);
        btTransform pose = rb->getWorldTransform();
        pose.setOrigin(pose.getOrigin() - v * dt);
        pose.setRotation((turn.getRotation().inverse() * pose.getRotation()).normalized());
        const btTransform shift(ToBt(b->carryShiftRot_), ToBt(b->carryShift_));
        rb->setCenterOfMassTransform(shift.inverse() * pose);
    }
}

bool PhysicsImpl::SleptThroughCollisions(const PhysicsEntry* e) {
    // Static colliders never wake; a body's own objects sleep with it.
    const Body* b = e->body ? e->body : e->owner;
    return !b || b->asleepBefore_;
}

void PhysicsImpl::ComputeEvents() {
    order.clear();
    keptMarks.assign(pairs.size(), 0);
    const int n = dispatcher.getNumManifolds();
    btPersistentManifold* const* all = n > 0 ? dispatcher.getInternalManifoldPointer() : nullptr;
    if (keptAt.size() < static_cast<size_t>(n)) keptAt.resize(static_cast<size_t>(n), kNotKept);
    auto byKey = [](const PairRef& p, uint64_t key) { return p.key < key; };
    // A record taken for a manifold that made none serves the next one.
    constexpr uint32_t kNoSlot = ~0u;
    uint32_t slot = kNoSlot;
    uint32_t met = 0;
    // Marks the pair's record of the last step as standing, when there is one.
    auto keep = [&](int i, uint64_t key) {
        uint32_t index = keptAt[static_cast<size_t>(i)];
        if (index >= pairs.size() || pairs[index].key != key) {
            auto at = std::lower_bound(pairs.begin(), pairs.end(), key, byKey);
            index = at != pairs.end() && at->key == key ? static_cast<uint32_t>(at - pairs.begin()) : kNotKept;
        }
        if (index == kNotKept) return false;
        keptAt[static_cast<size_t>(i)] = index;
        keptMarks[index] = 1;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = all[i];
        int np = m->getNumContacts();
        if (np == 0) continue;
        // Neither side awake when the step met its pairs: the library left
        // the manifold as it was, so the pair's record from the last step
        // stands as it is. The objects themselves say so, and give the key
        // (see NoteSlept): at rest, most of a large level's pairs, no entry
        // is read. A record found was made by the full look below, whose
        // tests still hold (a side's kind changes only as it leaves the
        // world with its pairs).
        const btCollisionObject* co0 = m->getBody0();
        const btCollisionObject* co1 = m->getBody1();
        if (SleptAsNoted(co0) && SleptAsNoted(co1) && keep(i, PairKey(NotedId(co0), NotedId(co1)))) continue;
        PhysicsEntry* e0 = EntryOf(co0);
        PhysicsEntry* e1 = EntryOf(co1);
        if (!e0 || !e1) continue;
        bool trig = e0->trigger || e1->trigger;
        if (!trig && !e0->dynamic && !e1->dynamic) continue;
        const uint64_t key = PairKey(e0->id, e1->id);
        if (SleptThroughCollisions(e0) && SleptThroughCollisions(e1) && keep(i, key)) continue;
        float threshold = trig ? 0.0f : kCollisionSlop;
        bool swap = e0->id > e1->id;
        if (slot == kNoSlot) slot = TakeRecord();
        PairRecord& r = records[slot];
        r.count = 0;
        r.a = swap ? e1 : e0;
        r.b = swap ? e0 : e1;
        r.key = key;
        r.trigger = trig;
        int deepest = -1;
        float best = 0;
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            float d = p.getDistance();
            if (d > threshold) continue;
            if (deepest < 0 || d < best) {
                deepest = j;
                best = d;
            }
            if (!trig && r.count < Collision::kMaxContacts) {
                PairContact& pc = r.contact[r.count];
                pc.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
                pc.normalToA = FromBt(swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
                pc.distance = d;
                ++r.count;
            }
        }
        if (deepest < 0) continue;
        const btManifoldPoint& dp = m->getContactPoint(deepest);
        r.ca = ColliderOf(r.a, swap ? dp.m_index1 : dp.m_index0);
        r.cb = ColliderOf(r.b, swap ? dp.m_index0 : dp.m_index1);
        if (!r.ca || !r.cb) continue;
        r.bodyObjectA = r.ca->body_ ? r.ca->body_->GetObject() : nullptr;
        r.bodyObjectB = r.cb->body_ ? r.cb->body_->GetObject() : nullptr;
        r.depth = best;
        order.push_back({key, best, met++, slot});
        slot = kNoSlot;
    }
    if (slot != kNoSlot) FreeRecord(slot);
    // A pair's manifolds are met by depth, then in the library's order.
    std::sort(order.begin(), order.end(), [](const PairOrder& x, const PairOrder& y) {
        if (x.key != y.key) return x.key < y.key;
        if (x.depth != y.depth) return x.depth < y.depth;
        return x.index < y.index;
    });
    // The new pairs and the kept ones, merged in pair order (a pair is
    // either kept whole or met anew: its sides slept through the step or
    // not). Several manifolds of one pair (compound children) make one
    // record, the deepest one's.
    merged.clear();
    size_t kept = 0;
    const size_t keptEnd = keptMarks.size();
    auto nextKept = [&] {
        while (kept < keptEnd && !keptMarks[kept]) ++kept;
    };
    auto putKept = [&] {
        merged.push_back(pairs[kept]);
        merged.back().resting = true;
    };
    nextKept();
    for (const PairOrder& o : order) {
        for (; kept < keptEnd && pairs[kept].key < o.key; ++kept, nextKept()) putKept();
        const PairRecord& from = records[o.slot];
        if (!merged.empty() && merged.back().key == o.key) {
            PairRecord& into = RecordOf(merged.back());
            for (int k = 0; k < from.count && into.count < Collision::kMaxContacts; ++k)
                into.contact[into.count++] = from.contact[k];
            FreeRecord(o.slot);
            continue;
        }
        merged.push_back({o.key, o.slot, from.trigger, false, false});
    }
    for (; kept < keptEnd; ++kept, nextKept()) putKept();
    pairs.swap(merged);
}

// The step's events, in pair order, from the lists themselves: the pairs of
// the last step (now in `merged`) against this step's. A record of the last
// step goes back to the free ones once its pair's events are out, unless
// the pair kept it.
void PhysicsImpl::DeliverStep() {
    const std::vector<PairRef>& before = merged;
    delivering = true;
    size_t i = 0, j = 0;
    while (i < before.size() || j < pairs.size()) {
        if (j >= pairs.size() || (i < before.size() && before[i].key < pairs[j].key)) {
            // An exit of the step carries no contact points.
            SendPair(ContactPhase::Exit, RecordOf(before[i]), 0);
            FreeRecord(before[i].slot);
            ++i;
            continue;
        }
        const PairRef& p = pairs[j];
        const bool stay = i < before.size() && before[i].key == p.key;
        const ContactPhase phase = stay ? ContactPhase::Stay : ContactPhase::Enter;
        // Bodies at rest on each other say nothing until one wakes; a body
        // at rest in a trigger goes on hearing its stay.
        const bool quiet = stay && p.resting && !p.trigger;
        if (!quiet && !p.gone) {
            const PairRecord& r = RecordOf(p);
            if (Sendable(phase, r)) SendPair(phase, r, r.count);
        }
        if (stay && before[i].slot != p.slot) FreeRecord(before[i].slot);
        i += stay;
        ++j;
    }
    delivering = false;
    merged.clear();
    if (anyGone) DropGone();
    anyGone = false;
}

Vector3 PhysicsImpl::VelocityAt(const PhysicsEntry* e, const btVector3& point) const {
    Body* b = e->body ? e->body : e->owner;
    if (!b || !b->rb_ || !b->inBullet_) return {};
    btVector3 rel = point - b->rb_->getCenterOfMassPosition();
    if (b->isKinematic) return FromBt(b->rb_->getVelocityInLocalPoint(rel));
    return b->preVelocity_ + FromBt(ToBt(b->preAngular_).cross(rel));
}

namespace {
// The objects a side's handlers sit on: its collider's, and its body's where
// that is another; those with no handler are left out.
std::array<Object*, 2> Listeners(const Collider* self, Object* bodyObject) {
    std::array<Object*, 2> targets{self->GetObject(), bodyObject};
    if (targets[1] == targets[0]) targets[1] = nullptr;
    for (Object*& o : targets)
        if (o && !o->HearsContacts()) o = nullptr;
    return targets;
}
}  // namespace

void PhysicsImpl::SendPair(ContactPhase phase, const PairRecord& r, int points) {
    const std::array<Object*, 2> onA = Listeners(r.ca, r.bodyObjectA), onB = Listeners(r.cb, r.bodyObjectB);
    if (!onA[0] && !onA[1] && !onB[0] && !onB[1]) return;
    // Each side's relative velocity is the other's turned round.
    Vector3 va, vb;
    if (!r.trigger && points > 0 && phase != ContactPhase::Exit) {
        const btVector3 at = ToBt(r.contact[0].point);
        va = VelocityAt(r.a, at);
        vb = VelocityAt(r.b, at);
    }
    Send(phase, r, points, true, vb - va, onA);
    Send(phase, r, points, false, va - vb, onB);
}

void PhysicsImpl::Send(ContactPhase phase, const PairRecord& r, int points, bool sideA, const Vector3& relative,
                       const std::array<Object*, 2>& targets) {
    if (!targets[0] && !targets[1]) return;
    Collider* self = sideA ? r.ca : r.cb;
    Collider* other = sideA ? r.cb : r.ca;
    // A trigger's handlers take the other collider alone: no collision to
    // fill in (it is large, eight contact points).
    Collision* made = nullptr;
    if (!r.trigger) {
        if (sending == sentCollisions.size()) sentCollisions.push_back(std::make_unique<SentCollision>());
        SentCollision& sent = *sentCollisions[sending];
        for (int k = points; k < sent.filled; ++k) sent.collision.contacts[k] = ContactPoint{};
        sent.filled = points;
        made = &sent.collision;
        Collision& coll = *made;
        coll.collider = other;
        coll.body = other->body_;
        coll.object = other->GetObject();
        coll.contactCount = points;
        for (int k = 0; k < points; ++k) {
            ContactPoint& cp = coll.contacts[k];
            cp.point = r.contact[k].point;
            cp.normal = sideA ? r.contact[k].normalToA : -r.contact[k].normalToA;
            cp.separation = r.contact[k].distance;
            cp.thisCollider = self;
            cp.otherCollider = other;
        }
        coll.relativeVelocity = relative;
    }
    // Held while the handlers run, so that a Send they cause fills another.
    struct Held {
        size_t& sending;
        size_t taken;
        ~Held() { sending -= taken; }
    } held{sending, made != nullptr};
    sending += held.taken;
    for (Object* o : targets) {
        if (!o || o->IsDestroyed()) continue;
        // Index loop: a handler may add components.
        for (size_t k = 0; k < o->Components().size(); ++k) {
            Component* comp = o->Components()[k].get();
            if (r.trigger) {
                switch (phase) {
                    case ContactPhase::Enter: comp->OnTriggerEnter(*other); break;
                    case ContactPhase::Stay: comp->OnTriggerStay(*other); break;
                    case ContactPhase::Exit: comp->OnTriggerExit(*other); break;
                }
            } else {
                const Collision& coll = *made;
                switch (phase) {
                    case ContactPhase::Enter: comp->OnCollisionEnter(coll); break;
                    case ContactPhase::Stay: comp->OnCollisionStay(coll); break;
                    case ContactPhase::Exit: comp->OnCollisionExit(coll); break;
                }
            }
        }
    }
}

bool PhysicsImpl::Sendable(ContactPhase phase, const PairRecord& r) {
    // A handler earlier on may have taken a collider out; its exits went
    // out then.
    return phase == ContactPhase::Exit || (r.ca->registered_ && r.cb->registered_);
}

void PhysicsImpl::Deliver(std::vector<ContactEvent>& list) {
    for (const ContactEvent& ev : list) {
        if (Sendable(ev.phase, ev.pair)) SendPair(ev.phase, ev.pair, ev.pair.count);
    }
}

// ---- the module ------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::Gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(const Vector3& g) {
    if (!g.IsFinite()) {
        Log::Error("Physics gravity must be finite");
        return;
    }
    impl_->world.setGravity(ToBt(g));
    impl_->WakeAll();
    PhysicsImpl::Walk(impl_->bodies, [&](Body* b) {
        if (b->useGravity && b->rb_) b->rb_->setGravity(ToBt(g));
    });
}

static bool ValidLayer(int l) { return l >= 0 && l < 32; }

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return (impl_->masks[a] >> b) & 1u;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Error("Layer collision " + std::to_string(a) + ", " + std::to_string(b) + ": layers run from 0 to 31");
        return;
    }
    impl_->WakeAll();
    impl_->filtersChanged = true;
    auto set = [&](int x, int y) {
        if (collide)
            impl_->masks[x] |= 1u << y;
        else
            impl_->masks[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
}

uint32_t PhysicsWorld::LayerMask(int layer) const { return ValidLayer(layer) ? impl_->masks[layer] : 0; }

void PhysicsWorld::SetLayerMask(int layer, uint32_t mask) {
    if (!ValidLayer(layer)) {
        Log::Error("Layer mask for layer " + std::to_string(layer) + ": layers run from 0 to 31");
        return;
    }
    // The matrix stays symmetric.
    for (int other = 0; other < 32; ++other) SetLayerCollision(layer, other, (mask >> other) & 1u);
}

void PhysicsWorld::ResetLayerMatrix() {
    impl_->WakeAll();
    impl_->filtersChanged = true;
    for (auto& m : impl_->masks) m = 0xffffffffu;
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    PhysicsImpl& p = *impl_;
    if (a.serial_ == 0) a.serial_ = ++p.nextSerial;
    if (b.serial_ == 0) b.serial_ = ++p.nextSerial;
    uint64_t key = PairKey(a.serial_, b.serial_);
    bool has = p.ignores.count(key) > 0;
    if (ignore == has) return;
    p.WakeAll();
    p.filtersChanged = true;
    int d = ignore ? 1 : -1;
    if (ignore)
        p.ignores.insert(key);
    else
        p.ignores.erase(key);
    a.ignoreCount_ += d;
    b.ignoreCount_ += d;
}

bool PhysicsWorld::IsIgnored(const Collider& a, const Collider& b) const {
    if (a.serial_ == 0 || b.serial_ == 0) return false;
    return impl_->ignores.count(PairKey(a.serial_, b.serial_)) > 0;
}

bool PhysicsWorld::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }
int PhysicsWorld::SolverIterations() const { return impl_->world.getSolverInfo().m_numIterations; }

void PhysicsWorld::SetSolverIterations(int iterations) {
    if (iterations < 1 || iterations > 255) {
        Log::Error("Solver iterations must be from 1 to 255, not " + std::to_string(iterations));
        return;
    }
    impl_->world.getSolverInfo().m_numIterations = iterations;
}

void PhysicsWorld::SyncTransforms() { impl_->Prepare(); }

uint64_t PhysicsWorld::StateHash() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    };
    PhysicsImpl::Walk(impl_->bodies, [&](Body* b) {
        if (!b->inBullet_) return;
        const btTransform& t = b->rb_->getWorldTransform();
        btScalar v[13];
        v[0] = t.getOrigin().x(), v[1] = t.getOrigin().y(), v[2] = t.getOrigin().z();
        btQuaternion q = t.getRotation();
        v[3] = q.x(), v[4] = q.y(), v[5] = q.z(), v[6] = q.w();
        v[7] = b->rb_->getLinearVelocity().x(), v[8] = b->rb_->getLinearVelocity().y();
        v[9] = b->rb_->getLinearVelocity().z(), v[10] = b->rb_->getAngularVelocity().x();
        v[11] = b->rb_->getAngularVelocity().y(), v[12] = b->rb_->getAngularVelocity().z();
        mix(v, sizeof v);
    });
    return h;
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(impl_->bodies.size() - impl_->bodyHoles); }
uint64_t PhysicsWorld::StepCount() const { return impl_->steps; }
uint64_t PhysicsWorld::QueryCount() const { return impl_->queries; }

int PhysicsWorld::SleepingCount() const {
    int n = 0;
    PhysicsImpl::Walk(impl_->bodies, [&](Body* b) { n += b->IsSleeping(); });
    return n;
}

void PhysicsWorld::BeforePhysicsStep(float step) {
    g_active = impl_.get();
    impl_->Prepare();
}

void PhysicsWorld::PhysicsStep(float step) { impl_->Step(step); }

void PhysicsWorld::Shutdown() {}

}  // namespace engine
