/*
 * Reuses objects made from templates instead of creating them for each spawn. Spawning takes a
 * waiting copy with the same template name, or instantiates one and records it; recycling
 * deactivates the copy and parks it under a hidden root object. The bookkeeping lives in an engine
 * module and is keyed by object id. PooledObject adds a timed recycle that starts when its object
 * is enabled and is cancelled when it is disabled.
 */
#include "engine/pool/ObjectPool.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"

namespace engine {

BW_REGISTER_COMPONENT(PooledObject);

namespace {

// Packs both parts of the id into one number: generation 2 and index 5 give 8589934597. An id with
// the same index but another generation therefore gets its own entry.
uint64_t Key(SlotId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }

class PoolState : public EngineModule {
public:
    ObjectRef root;
    // Copies by template name, waiting for reuse.
    std::unordered_map<std::string, std::vector<ObjectRef>> free;
    // Every copy the pool made, by object, with its template name.
    std::unordered_map<uint64_t, std::string> made;
    // True while a copy waits for reuse. Recycle checks it so that no copy enters a free list
    // twice.
    std::unordered_map<uint64_t, bool> inPool;

    // Returns the parent for waiting copies, making a new one when the old is destroyed or belongs
    // to a scene other than the active one. The root is inactive, so anything under it is inactive
    // in the hierarchy.
    Object* Root() {
        Object* r = root.Get();
        SceneInfo active = SceneManager::ActiveScene();
        if (r && !r->IsDestroyed() && (!active.IsValid() || r->Scene() == active.handle)) return r;
        r = Object::Create("[ObjectPool]");
        r->SetActive(false);
        root = ObjectRef(r);
        return r;
    }

    // A waiting copy that can serve a spawn in the active scene.
    Object* TakeFree(const std::string& name) {
        auto& list = free[name];
        SceneInfo active = SceneManager::ActiveScene();
        while (!list.empty()) {
            // The copy recycled last is taken first. A waiting copy may have been destroyed in the
            // meantime, so dead entries are dropped here as they turn up.
            Object* o = list.back().Get();
            list.pop_back();
            if (!o || o->IsDestroyed()) continue;
            inPool[Key(IdOf(o))] = false;
            // Left under the pool of a scene that is no longer the active one:
            // it would come back in the wrong scene.
            if (active.IsValid() && o->Scene() != active.handle) {
                Object::Destroy(o);
                continue;
            }
            return o;
        }
        return nullptr;
    }
};

PoolState& Pool() { return Engine::Get().Module<PoolState>(); }

// Places a reused or new copy, with `local` telling whether the pose is relative to the parent. A
// missing template is logged and gives null.
Object* SpawnPlaced(const TemplateRef& tpl, Object* parent, const Vector3& pos, const Quaternion& rot, bool local) {
    if (!tpl) {
        Log::Error("ObjectPool: spawn of a missing template '" + tpl.name + "'");
        return nullptr;
    }
    // A destroyed parent counts as none, so a local pose then equals a world pose.
    if (parent && parent->IsDestroyed()) parent = nullptr;
    PoolState& pool = Pool();
    if (Object* o = pool.TakeFree(tpl.name)) {
        // The parent comes first because the local pose set below is relative to it. Activation
        // comes last, so that components enabled by it find the copy in its final place.
        o->SetParent(parent, false);
        Transform& t = o->GetTransform();
        if (local) {
            t.SetLocalPosition(pos);
            t.SetLocalRotation(rot);
        } else {
            t.SetPositionAndRotation(pos, rot);
        }
        o->SetActive(true);
        return o;
    }
    Vector3 worldPos = pos;
    Quaternion worldRot = rot;
    // Instantiate is given a world pose, so a local one is converted first. Under an unrotated,
    // unscaled parent at (10, 0, 0), local (1, 0, 0) becomes (11, 0, 0).
    if (local && parent) {
        worldPos = parent->GetTransform().TransformPoint(pos);
        worldRot = parent->GetTransform().Rotation() * rot;
    }
    Object* o = Object::Instantiate(tpl, worldPos, worldRot, parent);
    if (!o) return nullptr;
    if (local) {
        // Exact local values, whatever the rounding of the world round trip.
        o->GetTransform().SetLocalPosition(pos);
        o->GetTransform().SetLocalRotation(rot);
    }
    if (!o->ActiveSelf()) o->SetActive(true);
    // Recycle accepts just objects recorded here and uses the stored name to pick the free list.
    pool.made[Key(IdOf(o))] = tpl.name;
    pool.inPool[Key(IdOf(o))] = false;
    return o;
}

}  // namespace

Object* ObjectPool::Spawn(const TemplateRef& tpl, Object* parent, const Vector3& localPosition) {
    return SpawnPlaced(tpl, parent, localPosition, Quaternion::Identity(), true);
}

Object* ObjectPool::Spawn(const TemplateRef& tpl, Object* parent, const Vector3& localPosition,
                          const Quaternion& localRotation) {
    return SpawnPlaced(tpl, parent, localPosition, localRotation, true);
}

Object* ObjectPool::SpawnAt(const TemplateRef& tpl, const Vector3& worldPosition, const Quaternion& worldRotation) {
    return SpawnPlaced(tpl, nullptr, worldPosition, worldRotation, false);
}

// Objects the pool didn't make are destroyed with a warning, so callers can pass either kind.
// Null, an already destroyed object or an absent engine makes this a no-op.
void ObjectPool::Recycle(Object* copy) {
    if (!copy || copy->IsDestroyed() || !Engine::Exists()) return;
    PoolState& pool = Pool();
    uint64_t key = Key(IdOf(copy));
    auto it = pool.made.find(key);
    if (it == pool.made.end()) {
        Log::Warning("ObjectPool: '" + copy->Path() + "' did not come from the pool; destroyed instead");
        Object::Destroy(copy);
        return;
    }
    // A repeated recycle ends here; otherwise the copy would be listed twice and handed to two
    // spawns.
    if (pool.inPool[key]) return;
    // Marked before deactivation, so a Recycle of the same copy made from a disable handler
    // returns at the check above.
    pool.inPool[key] = true;
    Tween::KillAll(copy, false);
    copy->SetActive(false);
    copy->SetParent(pool.Root(), false);
    pool.free[it->second].push_back(ObjectRef(copy));
}

// True just while the copy waits in the pool; MadeByPool stays true while it is in use as well.
bool ObjectPool::IsPooled(const Object* copy) {
    if (!copy || !Engine::Exists()) return false;
    auto& in = Pool().inPool;
    auto it = in.find(Key(IdOf(copy)));
    return it != in.end() && it->second;
}

bool ObjectPool::MadeByPool(const Object* copy) {
    if (!copy || !Engine::Exists()) return false;
    return Pool().made.count(Key(IdOf(copy))) > 0;
}

// Counts live copies from all scenes. TakeFree destroys those outside a valid active scene, so a
// spawn can still instantiate when this is above 0.
int ObjectPool::FreeCount(const TemplateRef& tpl) {
    auto& list = Pool().free[tpl.name];
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const ObjectRef& r) {
        Object* o = r.Get();
        return o && !o->IsDestroyed();
    }));
}

void PooledObject::Fields(FieldVisitor& v) { v.Field("lifetime", lifetime, {0, 1e6}); }

// The name must match the one given to Invoke and CancelInvoke below, since the timer finds the
// method by it.
void PooledObject::OnCreate() {
    RegisterMethod("Recycle", [this] { Recycle(); });
}

// A spawn activates the copy again, so a reused copy gets a full new lifetime. A lifetime of 0
// starts no timer.
void PooledObject::OnEnable() {
    if (lifetime > 0) RecycleAfter(lifetime);
}

// A pending recycle must not outlive this spawn and end the next one early.
void PooledObject::OnDisable() { CancelInvoke("Recycle"); }

void PooledObject::Recycle() { ObjectPool::Recycle(GetObject()); }

// Replaces a pending recycle rather than adding one, so the latest call decides the moment.
// Negative delays become 0.
void PooledObject::RecycleAfter(float seconds) {
    CancelInvoke("Recycle");
    Invoke("Recycle", seconds > 0 ? seconds : 0);
}

}  // namespace engine
