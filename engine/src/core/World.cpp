/*
 * Owns the objects, runs their components' callbacks and decides when they are freed. Ids pair a
 * slot index with a generation that rises when the slot is freed, so old ids stop resolving.
 * Components sit in one sorted list per callback kind, and each entry carries a flag telling
 * whether it runs. Within a frame starts come before updates, then delayed calls, late updates and
 * the flush. Destruction first marks, then the flush runs callbacks and frees. Lists are never
 * reshuffled during a walk: insertions wait and removals leave gaps.
 */
#include "World.h"

#include <algorithm>
#include <cassert>
#include <cxxabi.h>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

World& TheWorld() { return Engine::Get().GetWorld(); }

namespace {
// The engine's world while it exists: every handle read passes here, so it
// is not looked up through the engine each time.
World* g_world = nullptr;
}  // namespace

// Without a world every id reads as null, so handles held past the engine's end get an answer
// instead of an assert.
Object* ResolveObject(SlotId id) { return g_world ? g_world->Resolve(id) : nullptr; }
Component* ResolveComponent(SlotId id) { return g_world ? g_world->ResolveComponent(id) : nullptr; }
SlotId IdOf(const Object* o) { return g_world ? g_world->IdOf(o) : SlotId{}; }
SlotId IdOf(const Component* c) { return g_world ? g_world->IdOf(c) : SlotId{}; }

namespace detail {
void ForEachObject(FunctionRef<void(Object*)> visit) {
    if (Engine::Exists()) TheWorld().ForEachObject(visit);
}
Object* FirstObject(FunctionRef<bool(Object*)> match) {
    return Engine::Exists() ? TheWorld().FirstObject(match) : nullptr;
}
}  // namespace detail

// ---- registry --------------------------------------------------------------

namespace {
struct RegistryState {
    // Types are held by pointer so that their addresses stay fixed when the vector grows:
    // components keep a pointer to their type's name.
    std::vector<std::unique_ptr<ComponentType>> types;
};
RegistryState& Types() {
    // Built on first use, so types can be registered from static initializers in whatever order
    // those run.
    static RegistryState s;
    return s;
}
}  // namespace

const ComponentType& ComponentRegistry::Add(ComponentType type) {
    for (auto& t : Types().types) {
        if (t->name == type.name) {
            *t = std::move(type);
            return *t;
        }
    }
    Types().types.push_back(std::make_unique<ComponentType>(std::move(type)));
    return *Types().types.back();
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    for (auto& t : Types().types)
        if (t->name == name) return t.get();
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    for (auto& t : Types().types)
        if (t->type == type) return t.get();
    return nullptr;
}

// Affects components added afterwards. Existing ones keep the order copied into them, which their
// list positions depend on. An unknown name changes nothing.
void ComponentRegistry::SetExecutionOrder(std::string_view name, int order) {
    for (auto& t : Types().types)
        if (t->name == name) t->executionOrder = order;
}

// Turns a compiler's type name into the bare class name, so engine::Camera becomes Camera. If
// demangling fails, the raw name is used.
std::string ComponentRegistry::Demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : name;
    // The demangler allocates its buffer with malloc, so it is released with free, which accepts
    // null.
    std::free(d);
    // Keep the class name only.
    if (auto pos = out.rfind("::"); pos != std::string::npos) out = out.substr(pos + 2);
    return out;
}

// ---- slots -----------------------------------------------------------------

World::World() {
    // The order must match the indices in ListFor.
    const uint32_t kinds[] = {kCallsUpdate, kCallsPhysicsStep, kCallsLateUpdate, kCallsPreRender, kCallsOverlay};
    for (size_t i = 0; i < std::size(lists_); ++i) lists_[i].kind = kinds[i];
    objects_.emplace_back();     // slot 0 is never used
    components_.emplace_back();
    // Created first, so it stands at the front of scenes_ and its objects win name searches over
    // equal names in later scenes. The survivesLoads flag keeps it from being unloaded or found by
    // name.
    surviveScene_ = CreateScene("SurviveLoads", -1);
    Scene(surviveScene_)->survivesLoads = true;
    g_world = this;
}

World::~World() {
    if (g_world == this) g_world = nullptr;
}

SlotId World::Register(Object* o) {
    uint32_t index;
    if (!freeObjects_.empty()) {
        index = freeObjects_.back();
        freeObjects_.pop_back();
    } else {
        index = static_cast<uint32_t>(objects_.size());
        objects_.emplace_back();
    }
    // The slot takes ownership of the object here; freeing the slot deletes it.
    objects_[index].object.reset(o);
    o->id_ = {index, objects_[index].generation};
    return o->id_;
}

SlotId World::Register(Component* c) {
    uint32_t index;
    if (!freeComponents_.empty()) {
        index = freeComponents_.back();
        freeComponents_.pop_back();
    } else {
        index = static_cast<uint32_t>(components_.size());
        components_.emplace_back();
    }
    // Component slots only point: the owner is the object's components_ list.
    components_[index].component = c;
    c->id_ = {index, components_[index].generation};
    return c->id_;
}

Object* World::Resolve(SlotId id) const {
    if (id.index == 0 || id.index >= objects_.size()) return nullptr;
    const ObjectSlot& s = objects_[id.index];
    // If slot 7 is freed at generation 2 it moves to 3, and an id of {7, 2} stays null even after
    // the slot is reused.
    return s.generation == id.generation ? s.object.get() : nullptr;
}

Component* World::ResolveComponent(SlotId id) const {
    if (id.index == 0 || id.index >= components_.size()) return nullptr;
    const ComponentSlot& s = components_[id.index];
    return s.generation == id.generation ? s.component : nullptr;
}

SlotId World::IdOf(const Object* o) const {
    if (!o) return {};
    return Resolve(o->id_) == o ? o->id_ : SlotId{};
}

SlotId World::IdOf(const Component* c) const {
    if (!c) return {};
    return ResolveComponent(c->id_) == c ? c->id_ : SlotId{};
}

// ---- scenes ----------------------------------------------------------------

SceneHandle World::CreateScene(std::string name, int buildIndex) {
    SceneRecord r;
    // Handles count up and are not reused, so the handle of an unloaded scene finds nothing. 0
    // stands for no scene.
    r.handle = ++nextScene_;
    r.name = std::move(name);
    r.buildIndex = buildIndex;
    // This can move the records, so a SceneRecord pointer must not be held across the creation of
    // a scene.
    scenes_.push_back(std::move(r));
    Relayout();
    return nextScene_;
}

SceneRecord* World::Scene(SceneHandle h) {
    for (auto& s : scenes_)
        if (s.handle == h) return &s;
    return nullptr;
}

SceneRecord* World::SceneByName(std::string_view name) {
    for (auto& s : scenes_)
        if (s.name == name && !s.survivesLoads) return &s;
    return nullptr;
}

void World::UnloadScene(SceneHandle h) {
    SceneRecord* s = Scene(h);
    if (!s || s->survivesLoads) return;
    std::vector<Object*> roots = s->roots;
    for (Object* r : roots) MarkDestroyed(r);
    // Runs the callbacks now, not at the end of the frame, and also frees whatever else was
    // already marked in other scenes.
    FlushDestroyed();
    // Erased by handle, since callbacks in the flush may have created scenes and moved the record.
    std::erase_if(scenes_, [h](const SceneRecord& r) { return r.handle == h; });
    Relayout();
    // The next root object created without a scene then gets a fresh "Untitled" one.
    if (activeScene_ == h) activeScene_ = 0;
}

namespace {
// Depth first from `o`; the first object `match` takes, if any. A template,
// so that a walk of every object calls its visitor straight.
template <class Match>
Object* FirstUnder(Object* o, const Match& match) {
    // A parent is tried before its children. The lists are walked in place, so match must not add,
    // move or remove objects.
    if (match(o)) return o;
    for (Object* c : o->Children())
        if (Object* found = FirstUnder(c, match)) return found;
    return nullptr;
}

template <class Match>
Object* FirstIn(const std::vector<SceneRecord>& scenes, const Match& match) {
    for (auto& s : scenes)
        for (Object* r : s.roots)
            if (Object* found = FirstUnder(r, match)) return found;
    return nullptr;
}
}  // namespace

Object* World::FirstObject(FunctionRef<bool(Object*)> match) { return FirstIn(scenes_, match); }

Object* World::FindByName(std::string_view name, bool rooted) {
    // Remembered results hold only for the layout in which they were found; after a change they
    // are all dropped.
    if (nameHitsLayout_ != layout_) {
        nameHits_.clear();
        nameHitsLayout_ = layout_;
    }
    for (const NameHit& hit : nameHits_)
        if (hit.rooted == rooted && hit.name == name) return hit.object;
    // A failed search is remembered too, so asking repeatedly for a missing name does not walk the
    // tree each time. Once 64 names are held, further ones are searched for on every call.
    Object* found = FirstIn(scenes_, [&](Object* o) {
        return !o->destroyed_ && o->activeInHierarchy_ && o->name_ == name && (!rooted || !o->parent_);
    });
    // A bound, for code that makes up names as it goes.
    if (nameHits_.size() < 64) nameHits_.push_back({std::string(name), rooted, found});
    return found;
}

// Visits inactive and destroyed objects as well; the visitor has to filter them.
void World::ForEachObject(FunctionRef<void(Object*)> visit) {
    FirstIn(scenes_, [&](Object* o) {
        visit(o);
        return false;
    });
}

// ---- objects ---------------------------------------------------------------

Object* World::NewObject(std::string name, Object* parent, SceneHandle scene) {
    Object* o = new Object();
    Relayout();
    o->name_ = std::move(name);
    o->creationSeq_ = NextSeq();
    Register(o);
    // With a parent the scene argument is ignored, because Attach takes the parent's scene.
    if (parent) {
        Attach(o, parent);
    } else {
        if (scene == 0) {
            if (activeScene_ == 0) activeScene_ = CreateScene("Untitled", -1);
            scene = activeScene_;
        }
        o->scene_ = scene;
        if (SceneRecord* s = Scene(scene)) s->roots.push_back(o);
        o->activeInHierarchy_ = o->activeSelf_;
    }
    return o;
}

// Expects a child that is already out of its former list and not an ancestor of the parent;
// neither is checked here. Only the child's own activity is computed, so descendants need
// RefreshActive or Activate afterwards.
void World::Attach(Object* child, Object* parent) {
    Relayout();
    child->parent_ = parent;
    child->transform_.ForgetWorldPose();
    parent->children_.push_back(child);
    // Each object stores its scene, so the whole subtree has to be updated.
    std::function<void(Object*)> setScene = [&](Object* o) {
        o->scene_ = parent->scene_;
        for (Object* c : o->children_) setScene(c);
    };
    setScene(child);
    child->activeInHierarchy_ = child->activeSelf_ && parent->activeInHierarchy_;
}

// Leaves scene_ as it was, which lets callers put the object back among that scene's roots. A root
// has no parent, so taking it off the root list leaves its world pose valid.
void World::Detach(Object* child) {
    Relayout();
    if (child->parent_) {
        auto& v = child->parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), child), v.end());
        child->parent_ = nullptr;
        child->transform_.ForgetWorldPose();
    } else if (SceneRecord* s = Scene(child->scene_)) {
        auto& v = s->roots;
        v.erase(std::remove(v.begin(), v.end(), child), v.end());
    }
}

void World::RefreshActive(Object* o) {
    Relayout();
    bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
    // Computed before the children, which read this flag from their parent. No callbacks run here.
    o->activeInHierarchy_ = o->activeSelf_ && parentActive;
    for (Object* c : o->children_) RefreshActive(c);
}

Component* World::AddComponent(Object* o, const ComponentType& type, bool runCreation) {
    std::unique_ptr<Component> owned = type.make();
    Component* c = owned.get();
    c->object_ = o;
    c->transform_ = &o->transform_;
    c->typeName_ = &type.name;
    c->callbacks_ = type.callbacks;
    o->callbacks_ |= type.callbacks;
    c->executionOrder_ = type.executionOrder;
    c->creationSeq_ = NextSeq();
    Register(c);
    o->components_.push_back(std::move(owned));
    // The component joins its lists even while disabled; the entry's flag decides whether it is
    // called.
    for (UpdateList& list : lists_)
        if (c->callbacks_ & list.kind) Insert(list, c);
    if (runCreation && o->activeInHierarchy_ && !o->destroyed_) {
        // Set before the call, so that a creation step that activates its own object does not run
        // creation twice.
        c->created_ = true;
        c->OnCreate();
        // The creation step may have disabled or destroyed the component or deactivated the
        // object, so everything is checked again.
        if (c->enabled_ && !c->destroyed_ && o->activeInHierarchy_) EnableComponent(c);
    }
    return c;
}

void World::Insert(UpdateList& list, Component* c) {
    if (iterating_ > 0) {
        // A walk relies on fixed positions, so the component waits until the outermost walk has
        // ended.
        pendingInserts_.push_back({list.kind, c});
        return;
    }
    // Among orders -10, 0, 0 and 100, a new component of order 0 goes after both zeros, as its
    // creation number is higher. Its running state is read now, so changes made while it waited
    // are included.
    UpdateEntry e{c->executionOrder_, Runs(c), c->creationSeq_, c};
    auto it = std::upper_bound(list.entries.begin(), list.entries.end(), e,
                               [](const UpdateEntry& a, const UpdateEntry& b) {
                                   return a.order != b.order ? a.order < b.order : a.seq < b.seq;
                               });
    list.entries.insert(it, e);
    list.runningKnown = false;
}

// Takes a single kind, not a combination; whatever is not named falls to the overlay list.
World::UpdateList& World::ListFor(uint32_t kind) {
    switch (kind) {
        case kCallsUpdate: return lists_[0];
        case kCallsPhysicsStep: return lists_[1];
        case kCallsLateUpdate: return lists_[2];
        case kCallsPreRender: return lists_[3];
        default: return lists_[4];
    }
}

void World::GatherRunning(UpdateList& list) {
    list.running.clear();
    list.runningAt.clear();
    for (size_t i = 0; i < list.entries.size(); ++i)
        if (list.entries[i].runs) {
            list.running.push_back(list.entries[i].component);
            // The position in entries is kept beside the pointer so that Walk can carry on in the
            // full list. If the first and third of three entries run, runningAt holds 0 and 2.
            list.runningAt.push_back(static_cast<uint32_t>(i));
        }
    list.runningKnown = true;
}

void World::RemoveFromLists(Component* c) {
    for (UpdateList& list : lists_)
        if (UpdateEntry* e = EntryOf(list, c)) {
            // The entry is emptied, not erased, because a walk may be passing over it.
            // FlushDestroyed erases it later.
            e->component = nullptr;
            e->runs = false;
            list.runningKnown = false;
        }
    for (auto& p : pendingInserts_)
        if (p.second == c) p.second = nullptr;
    for (auto& q : startQueue_)
        if (q == c) q = nullptr;
    listsDirty_ = true;
}

World::UpdateEntry* World::EntryOf(UpdateList& list, const Component* c) {
    // Lists are sorted by (order, creation): a binary search finds the entry.
    const UpdateEntry key{c->executionOrder_, false, c->creationSeq_, nullptr};
    auto it = std::lower_bound(list.entries.begin(), list.entries.end(), key,
                               [](const UpdateEntry& a, const UpdateEntry& b) {
                                   return a.order != b.order ? a.order < b.order : a.seq < b.seq;
                               });
    return it != list.entries.end() && it->component == c ? &*it : nullptr;
}

// Entries hold a copy of the running state so that a walk need not read each component. It has to
// be refreshed when the component is enabled, disabled, started or marked destroyed. A component
// still waiting for insertion has no entry and is skipped.
void World::MirrorRuns(Component* c) {
    const bool runs = Runs(c);
    for (UpdateList& list : lists_)
        if (c->callbacks_ & list.kind)
            if (UpdateEntry* e = EntryOf(list, c); e && e->runs != runs) {
                e->runs = runs;
                list.runningKnown = false;
            }
}

void World::EnableComponent(Component* c) {
    if (c->enabledCalled_ || c->destroyed_) return;
    // Set before the callback, so enabling again from inside OnEnable does nothing.
    c->enabledCalled_ = true;
    MirrorRuns(c);
    c->OnEnable();
    // The queue flag keeps a component that is switched off and on before its start from being
    // queued twice.
    if (!c->started_ && !c->inStartQueue_) {
        c->inStartQueue_ = true;
        startQueue_.push_back(c);
    }
}

void World::DisableComponent(Component* c) {
    // Pairs the callbacks: OnDisable runs only after a matching OnEnable.
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    MirrorRuns(c);
    c->OnDisable();
}

// Creation then enable for each component, object by object, parents first.
void World::CreateAndEnable(Object* o) {
    if (!o->activeInHierarchy_ || o->destroyed_) return;
    // Index loop: a creation step may add components to its own object.
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->destroyed_) continue;
        if (!c->created_) {
            c->created_ = true;
            c->OnCreate();
        }
        // A creation step may have switched the object off; the remaining components then wait for
        // the next activation.
        if (!o->activeInHierarchy_) return;
        if (c->enabled_ && !c->destroyed_) EnableComponent(c);
    }
    // Copied because the callbacks may change the list. A child created meanwhile is activated by
    // Object::Create itself.
    std::vector<Object*> children = o->children_;
    for (Object* child : children) CreateAndEnable(child);
}

void World::Activate(Object* root) {
    // The flags must come first, as CreateAndEnable turns back at inactive objects.
    RefreshActive(root);
    CreateAndEnable(root);
}

void World::DisableTree(Object* o) {
    for (auto& c : o->components_) DisableComponent(c.get());
    // Comes after the disable callbacks, so routines that those start are stopped too.
    Engine::Get().Scheduler().StopAllOfObject(IdOf(o));
    // A child switched off by its own flag is already disabled, and so is everything below it.
    for (Object* child : o->children_)
        if (child->activeSelf_) DisableTree(child);
}

void World::Deactivate(Object* root) {
    // Callbacks first, while the subtree still reads as active.
    DisableTree(root);
    RefreshActive(root);
}

void World::MarkDestroyed(Object* o) {
    if (!o || o->destroyed_) return;
    Relayout();
    // The whole subtree is marked at once, so searches and updates skip it from now on, while its
    // memory and callbacks wait for the flush.
    std::function<void(Object*)> mark = [&](Object* x) {
        x->destroyed_ = true;
        for (auto& c : x->components_) {
            c->destroyed_ = true;
            MirrorRuns(c.get());
        }
        for (Object* child : x->children_) mark(child);
    };
    mark(o);
    // Only the top object is queued; DestroyNow takes its descendants along.
    destroyObjects_.push_back(o);
}

void World::MarkDestroyed(Component* c) {
    if (!c || c->destroyed_) return;
    c->destroyed_ = true;
    MirrorRuns(c);
    destroyComponents_.push_back(c);
}

void World::DestroyComponentNow(Component* c) {
    Object* o = c->object_;
    SlotId cid = IdOf(c);
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    if (c->created_) c->OnDestroy();
    // Routines and delayed calls are dropped after the callbacks, so that ones added in OnDisable
    // or OnDestroy go too.
    Engine::Get().Scheduler().StopAllOf(cid);
    for (auto& d : delayed_)
        if (d.component == cid) d.cancelled = true;
    RemoveFromLists(c);
    if (cid.index) {
        components_[cid.index].component = nullptr;
        // From here on, ids that were handed out for this component read as null.
        ++components_[cid.index].generation;
        freeComponents_.push_back(cid.index);
    }
    auto& v = o->components_;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->get() == c) {
            // This deletes the component, so it has to be the last step. Erasing keeps the others
            // in the order they were added.
            v.erase(it);
            break;
        }
    }
}

void World::DestroyNow(Object* o) {
    // Callbacks of the whole subtree run while it is still attached.
    std::function<void(Object*)> callbacks = [&](Object* x) {
        SlotId oid = IdOf(x);
        // All components of an object are disabled before the first one is destroyed, and a parent
        // is finished before its children.
        for (auto& c : x->components_) {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
        for (auto& c : x->components_)
            if (c->created_) c->OnDestroy();
        Engine::Get().Scheduler().StopAllOfObject(oid);
        for (Object* child : std::vector<Object*>(x->children_)) callbacks(child);
    };
    callbacks(o);
    // FreeObject does not touch the list that holds the object, so it has to be taken out first.
    Detach(o);
    FreeObject(o);
}

// Releases memory and slots from the bottom up and runs no callbacks, as DestroyNow has already
// done that for the whole subtree.
void World::FreeObject(Object* o) {
    Relayout();
    for (Object* child : o->children_) {
        child->parent_ = nullptr;
        FreeObject(child);
    }
    o->children_.clear();
    for (auto& c : o->components_) {
        SlotId cid = IdOf(c.get());
        Engine::Get().Scheduler().StopAllOf(cid);
        for (auto& d : delayed_)
            if (d.component == cid) d.cancelled = true;
        RemoveFromLists(c.get());
        if (cid.index) {
            components_[cid.index].component = nullptr;
            ++components_[cid.index].generation;
            freeComponents_.push_back(cid.index);
        }
    }
    SlotId id = IdOf(o);
    for (auto& d : delayed_)
        if (d.object == id) d.cancelled = true;
    if (id.index) {
        // Raised before the deletion, so the id already reads as null while the destructor runs.
        ++objects_[id.index].generation;
        freeObjects_.push_back(id.index);
        objects_[id.index].object.reset();  // deletes o
    }
}

void World::FlushDestroyed() {
    // Destroy callbacks may destroy more; keep going until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<Component*> comps;
        // Swapped out so that marks made by callbacks collect in an empty list, which the next
        // round of the loop takes.
        comps.swap(destroyComponents_);
        for (Component* c : comps) {
            // Its object may be gone already.
            if (IdOf(c).IsNull()) continue;
            DestroyComponentNow(c);
        }
        std::vector<Object*> objs;
        objs.swap(destroyObjects_);
        for (Object* o : objs) {
            if (IdOf(o).IsNull()) continue;
            // A child marked with its parent goes with the parent.
            bool parentMarked = false;
            for (Object* p = o->parent_; p; p = p->parent_)
                if (p->destroyed_) parentMarked = true;
            if (parentMarked) continue;
            DestroyNow(o);
        }
    }
    // A flush can also come from a callback inside a walk, for instance through UnloadScene. The
    // emptied entries then stay until a flush outside a walk.
    if (listsDirty_ && iterating_ == 0) {
        for (UpdateList& list : lists_) {
            std::erase_if(list.entries, [](const UpdateEntry& e) { return e.component == nullptr; });
            list.runningKnown = false;
        }
        listsDirty_ = false;
    }
}

// ---- the frame's steps -----------------------------------------------------

void World::RunStarts() {
    // Starts follow the execution order too (the scene controller's start
    // comes before the components that read what it found), then creation.
    std::stable_sort(startQueue_.begin(), startQueue_.end(), [](const Component* a, const Component* b) {
        // Emptied entries sort to the end and two of them count as equal, which keeps the ordering
        // consistent for the sort.
        if (!a || !b) return a != nullptr && b == nullptr;
        return a->executionOrder_ != b->executionOrder_ ? a->executionOrder_ < b->executionOrder_
                                                        : a->creationSeq_ < b->creationSeq_;
    });
    // Index loop: starts may create components that start in this same step.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        c->inStartQueue_ = false;
        // A component disabled since it was queued loses its place here; EnableComponent queues it
        // again later.
        if (c->started_ || c->destroyed_ || !c->enabledCalled_) continue;
        c->started_ = true;
        // Brings the update entries up to date before OnStart; the frame's updates come after this
        // step.
        MirrorRuns(c);
        c->OnStart();
    }
    startQueue_.clear();
}

void World::RunUpdates(uint32_t kind) {
    // One walk per callback, so that each call is made straight, with no
    // choice of callback per entry.
    switch (kind) {
        case kCallsUpdate: Walk<&Component::OnUpdate>(ListFor(kind)); break;
        case kCallsPhysicsStep: Walk<&Component::OnPhysicsStep>(ListFor(kind)); break;
        case kCallsLateUpdate: Walk<&Component::OnLateUpdate>(ListFor(kind)); break;
        case kCallsPreRender: Walk<&Component::OnPreRender>(ListFor(kind)); break;
        default: Walk<&Component::OnOverlay>(ListFor(kind)); break;
    }
}

template <void (Component::*Callback)()>
void World::Walk(UpdateList& list) {
    // Gathered only outside a walk: one of this list may be going on.
    if (!list.runningKnown && iterating_ == 0) GatherRunning(list);
    // A count, not a flag, since a callback may lead to another walk inside this one.
    ++iterating_;
    // While iterating, entries are only marked (insertions wait, removals
    // leave a null entry), so positions hold. A callback that changes which
    // entries run makes the gathered positions stale: the walk goes on over
    // every entry after the one just called, as if it had looked at each.
    const std::vector<UpdateEntry>& entries = list.entries;
    // The pointer stays valid because lists are gathered only when no walk is on.
    Component* const* running = list.running.data();
    // When the list was stale inside another walk, n and next are both 0 and the second loop
    // covers every entry.
    const size_t n = list.runningKnown ? list.running.size() : 0;
    size_t next = list.runningKnown ? entries.size() : 0;
    for (size_t k = 0; k < n; ++k) {
        // Components lie scattered over the heap and each call starts by
        // reading its own: asked for a few entries ahead, it has arrived by
        // its turn.
        if (k + 4 < n) __builtin_prefetch(running[k + 4]);
        (running[k]->*Callback)();
        if (!list.runningKnown) {
            // With runningAt 0, 2, 5, a change during the second call continues at entry 3, where
            // each flag is read afresh.
            next = list.runningAt[k] + 1;
            break;
        }
    }
    for (size_t i = next; i < entries.size(); ++i)
        if (entries[i].runs) (entries[i].component->*Callback)();
    --iterating_;
    if (iterating_ == 0 && !pendingInserts_.empty()) {
        auto pending = std::move(pendingInserts_);
        pendingInserts_.clear();
        // No walk is on now, so these go straight into their lists. A component added during a
        // walk is therefore first called by a later one.
        for (auto& [k, c] : pending)
            if (c) Insert(ListFor(k), c);
    }
}

void World::RunDelayedCalls(double now) {
    // Calls added while firing wait for the next frame.
    size_t n = delayed_.size();
    for (size_t i = 0; i < n; ++i) {
        DelayedCall& call = delayed_[i];
        if (call.cancelled || call.due > now) continue;
        // No component means a delayed destruction from Object::Destroy.
        if (call.component.IsNull()) {
            call.cancelled = true;
            if (Object* o = Resolve(call.object)) MarkDestroyed(o);
            continue;
        }
        if (call.repeat && call.rate > 0) {
            // Counted from the due time, not from now, so lateness does not add up: due at 2.0
            // with a rate of 0.5 and fired at 2.3, the next is 2.5. After a long frame it catches
            // up by one call per frame.
            call.due += call.rate;
        } else {
            // A repeating call with a rate of 0 or less also ends here after firing once.
            call.cancelled = true;
        }
        Component* c = ResolveComponent(call.component);
        if (!c || c->destroyed_) {
            call.cancelled = true;
            continue;
        }
        // The method may add delayed calls and so move the list: it runs on
        // a copy of the name, kept in a buffer that a repeating call reuses.
        firingMethod_.assign(call.method);
        if (!c->CallMethod(firingMethod_)) {
            Log::Warning("Delayed call to unknown method '" + firingMethod_ + "' on " + c->TypeName());
            // Reached by index because the method may have moved the list. Cancelling keeps a
            // repeating call from warning every time it comes due.
            delayed_[i].cancelled = true;
        }
    }
    // Erased after the loop so that the indices hold while it runs.
    std::erase_if(delayed_, [](const DelayedCall& d) { return d.cancelled; });
}

void World::QuitAll() {
    ForEachObject([](Object* o) {
        if (!o->activeInHierarchy_ || o->destroyed_) return;
        // Only enabled components are told. Engine::Quit calls this before anything is destroyed,
        // so they can still reach one another.
        for (auto& c : o->components_)
            if (c->enabledCalled_) c->OnQuit();
    });
}

void World::DestroyEverything() {
    // Unlike UnloadScene, this also takes the objects that survive scene loads.
    for (auto& s : scenes_)
        for (Object* r : std::vector<Object*>(s.roots)) MarkDestroyed(r);
    FlushDestroyed();
    scenes_.clear();
    Relayout();
    activeScene_ = 0;
}

}  // namespace engine
