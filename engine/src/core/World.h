#pragma once
// The engine's object model: slot tables behind the handles, the scenes,
// the per-callback update lists, the start queue and the destroy queue.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace engine {

struct SceneRecord {
    SceneHandle handle = 0;
    std::string name;
    int buildIndex = -1;
    std::vector<Object*> roots;
    bool survivesLoads = false;
};

class World {
public:
    World();
    ~World();

    // Slot tables.
    SlotId Register(Object* o);
    SlotId Register(Component* c);
    Object* Resolve(SlotId id) const;
    Component* ResolveComponent(SlotId id) const;
    SlotId IdOf(const Object* o) const;
    SlotId IdOf(const Component* c) const;

    // Scenes.
    SceneHandle CreateScene(std::string name, int buildIndex);
    SceneRecord* Scene(SceneHandle h);
    SceneRecord* SceneByName(std::string_view name);
    SceneHandle ActiveScene() const { return activeScene_; }
    void SetActiveScene(SceneHandle h) { activeScene_ = h; }
    SceneHandle SurviveScene() const { return surviveScene_; }
    std::vector<SceneRecord>& Scenes() { return scenes_; }
    // Marks every object of the scene destroyed and flushes them now.
    void UnloadScene(SceneHandle h);

    // Objects.
    Object* NewObject(std::string name, Object* parent, SceneHandle scene);
    void Attach(Object* child, Object* parent);  // no pose change
    void Detach(Object* child);
    void MarkDestroyed(Object* o);
    void MarkDestroyed(Component* c);
    // Creation and enable for everything under `root` that is active in the
    // hierarchy: used after a scene or a copy has been fully built.
    void Activate(Object* root);
    void Deactivate(Object* root);
    void RefreshActive(Object* root);
    // Sets the flag without callbacks (objects still being built).
    void SetActiveSelfQuiet(Object* o, bool active) {
        o->activeSelf_ = active;
        RefreshActive(o);
    }
    Component* AddComponent(Object* o, const ComponentType& type, bool runCreation);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void ForEachObject(FunctionRef<void(Object*)> visit);
    Object* FirstObject(FunctionRef<bool(Object*)> match);
    // The first active object of that name (a root, when `rooted`), as a
    // walk of every object would find it. Game code looks the same few names
    // up frame after frame, so answers are kept until the next relayout.
    Object* FindByName(std::string_view name, bool rooted);
    // Called on every change that can change what a walk of the objects
    // finds: an object made, freed, marked destroyed, renamed, moved to
    // another parent or scene, or its active state in the hierarchy written;
    // a scene added or removed.
    void Relayout() { ++layout_; }

    // The frame's steps.
    void RunStarts();
    void RunUpdates(uint32_t kind);
    void FlushDestroyed();
    void QuitAll();
    void DestroyEverything();

    // Delayed calls.
    struct DelayedCall {
        SlotId component;
        SlotId object;
        std::string method;
        double due = 0;
        float rate = 0;
        bool repeat = false;
        bool cancelled = false;
    };
    std::vector<DelayedCall>& DelayedCalls() { return delayed_; }
    void RunDelayedCalls(double now);

    uint64_t NextSeq() { return ++seq_; }

private:
    struct ObjectSlot {
        std::unique_ptr<Object> object;
        uint32_t generation = 1;
    };
    struct ComponentSlot {
        Component* component = nullptr;
        uint32_t generation = 1;
    };
    struct UpdateEntry {
        int order;
        // Whether the component gets its updates now (started, enabled, not
        // destroyed), mirrored here on every change of those.
        bool runs;
        uint64_t seq;
        Component* component;
    };
    // One callback's list, by (execution order, creation), and where in it
    // the entries that run lie: most entries are of components that do not
    // run, and a frame walks the lists several times, so the walk goes over
    // those positions only, gathered again after any change of the entries.
    struct UpdateList {
        uint32_t kind = 0;
        std::vector<UpdateEntry> entries;
        // The components that run, in order, and their entries' positions.
        std::vector<Component*> running;
        std::vector<uint32_t> runningAt;
        bool runningKnown = false;
    };
    static bool Runs(const Component* c) { return !c->destroyed_ && c->enabledCalled_ && c->started_; }
    UpdateEntry* EntryOf(UpdateList& list, const Component* c);
    void MirrorRuns(Component* c);
    void Insert(UpdateList& list, Component* c);
    void GatherRunning(UpdateList& list);
    template <void (Component::*Callback)()>
    void Walk(UpdateList& list);
    void RemoveFromLists(Component* c);
    void FreeObject(Object* o);
    void CreateAndEnable(Object* o);
    void DisableTree(Object* o);
    UpdateList& ListFor(uint32_t kind);
    void DestroyNow(Object* o);
    void DestroyComponentNow(Component* c);

    std::vector<ObjectSlot> objects_;
    std::vector<uint32_t> freeObjects_;
    std::vector<ComponentSlot> components_;
    std::vector<uint32_t> freeComponents_;
    std::vector<SceneRecord> scenes_;
    SceneHandle nextScene_ = 0;
    SceneHandle activeScene_ = 0;
    SceneHandle surviveScene_ = 0;

    UpdateList lists_[5];
    std::vector<Component*> startQueue_;
    std::vector<Object*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::vector<DelayedCall> delayed_;
    std::string firingMethod_;
    uint64_t seq_ = 0;
    std::vector<std::pair<uint32_t, Component*>> pendingInserts_;
    int iterating_ = 0;
    bool listsDirty_ = false;
    struct NameHit {
        std::string name;
        bool rooted;
        Object* object;  // null: none of that name
    };
    std::vector<NameHit> nameHits_;
    uint64_t layout_ = 1;
    uint64_t nameHitsLayout_ = 0;
};

World& TheWorld();

}  // namespace engine
