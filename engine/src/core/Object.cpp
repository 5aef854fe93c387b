/*
 * Gives the object tree its public operations: create, find, reparent, switch on and off, and
 * destroy. Arguments and flags are checked here, then World does the work of storing objects,
 * keeping the child and root lists and running component callbacks. Destruction only marks; the
 * memory goes when World flushes. Code that changes a name, a parent or an object's activity tells
 * World through Relayout or a call that does so, because found names are remembered only until the
 * layout changes.
 */
#include "engine/core/Object.h"

#include "World.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

Object::~Object() = default;

Object* Object::Create(std::string name, Object* parent) {
    World& w = TheWorld();
    // Scene 0 leaves the choice to World: the parent's scene if there is a parent, else the active
    // scene, which is created when there is none.
    Object* o = w.NewObject(std::move(name), parent, 0);
    w.Activate(o);
    return o;
}

void Object::Destroy(Object* object) {
    // The object stays in memory until World::FlushDestroyed; with no engine left the call does
    // nothing.
    if (object && Engine::Exists()) TheWorld().MarkDestroyed(object);
}

void Object::Destroy(Component* component) {
    if (component && Engine::Exists()) TheWorld().MarkDestroyed(component);
}

void Object::Destroy(Object* object, float delay) {
    if (!object) return;
    if (delay <= 0) {
        Destroy(object);
        return;
    }
    // A delayed destruction is a delayed call owned by the engine.
    World& w = TheWorld();
    World::DelayedCall call;
    // The id is kept instead of the pointer, so an object freed before the delay ends simply no
    // longer resolves. The component is left unset, and World::RunDelayedCalls takes that as a
    // destruction without looking at the method name.
    call.object = object->id_;
    call.method = "\x01" "destroy";
    // At time 10 with a delay of 2.5 the call is due at 12.5 and fires in the first frame whose
    // time has reached that.
    call.due = Engine::Get().GetClock().time + delay;
    w.DelayedCalls().push_back(std::move(call));
}

namespace {
Object* FindInChildren(const std::vector<Object*>& list, std::string_view name) {
    for (Object* o : list)
        if (!o->IsDestroyed() && o->Name() == name) return o;
    return nullptr;
}

// Takes the first matching child at each level and never backs up: with two children named A where
// only the second holds B, the path "A/B" finds nothing.
Object* WalkPath(Object* start, std::string_view path, bool activeOnly) {
    Object* cur = start;
    size_t pos = 0;
    // The bound includes path.size(), so a trailing slash still yields one last, empty part, which
    // matches only a child with an empty name.
    while (cur && pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string_view part = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        Object* next = nullptr;
        for (Object* c : cur->Children()) {
            if (c->IsDestroyed() || c->Name() != part) continue;
            if (activeOnly && !c->ActiveInHierarchy()) continue;
            next = c;
            break;
        }
        cur = next;
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return cur;
}
}  // namespace

Object* Object::Find(std::string_view nameOrPath) {
    if (!Engine::Exists() || nameOrPath.empty()) return nullptr;
    World& w = TheWorld();
    bool rooted = nameOrPath.front() == '/';
    // The leading slash matters only for a plain name, where it limits the search to roots; "/A/B"
    // and "A/B" take the same route below.
    if (rooted) nameOrPath.remove_prefix(1);
    size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) return w.FindByName(nameOrPath, rooted);
    // A path starts at a root object.
    std::string_view rootName = nameOrPath.substr(0, slash);
    std::string_view rest = nameOrPath.substr(slash + 1);
    for (auto& s : w.Scenes()) {
        for (Object* r : s.roots) {
            if (r->destroyed_ || !r->activeInHierarchy_ || r->name_ != rootName) continue;
            // A failed walk goes on to the next root of the same name, so duplicate roots are each
            // tried.
            if (Object* hit = WalkPath(r, rest, true)) return hit;
        }
    }
    return nullptr;
}

Object* Object::FindWithTag(std::string_view tag) {
    return detail::FirstObject(
        [&](Object* o) { return !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag; });
}

std::vector<Object*> Object::FindAllWithTag(std::string_view tag) {
    std::vector<Object*> out;
    detail::ForEachObject([&](Object* o) {
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o);
    });
    return out;
}

// Unlike Find, this also returns inactive objects. A plain name looks at direct children only, not
// at deeper descendants.
Object* Object::FindChild(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.find('/') == std::string_view::npos) return FindInChildren(children_, path);
    return WalkPath(const_cast<Object*>(this), path, false);
}

Object* Object::Child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) {
        Log::Error("Child index " + std::to_string(index) + " out of range on '" + name_ + "'");
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

void Object::SetParent(Object* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so parenting an object to itself is refused as
    // well.
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::Error("Cannot parent '" + name_ + "' under its own child");
            return;
        }
    World& w = TheWorld();
    // The world pose has to be read before Detach, which clears the parent that it is composed
    // from.
    Vector3 pos = transform_.Position();
    Quaternion rot = transform_.Rotation();
    Vector3 scale = transform_.LossyScale();
    bool wasActive = activeInHierarchy_;
    w.Detach(this);
    transform_.Touch();
    if (parent) {
        w.Attach(this, parent);
    } else {
        // Detach leaves scene_ untouched, so the object becomes a root of the scene it was already
        // in.
        if (SceneRecord* s = w.Scene(scene_)) s->roots.push_back(this);
        w.Relayout();
    }
    if (keepWorldPose) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        Vector3 ps = parent ? parent->transform_.LossyScale() : Vector3::One();
        // A world scale of 6 under a parent scale of 2 becomes a local 3. Where the parent's scale
        // is 0 the world value is taken over undivided.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    }
    w.RefreshActive(this);
    if (wasActive && !activeInHierarchy_) {
        // RefreshActive has just cleared the flag. It is put back so that this object's disable
        // callbacks still read it as active, and Deactivate then computes it again.
        activeInHierarchy_ = true;
        w.Relayout();
        w.Deactivate(this);
    } else if (!wasActive && activeInHierarchy_) {
        w.Activate(this);
    }
}

void Object::SetName(std::string name) {
    name_ = std::move(name);
    // World::FindByName remembers results by name, so a rename has to invalidate them.
    if (Engine::Exists()) TheWorld().Relayout();
}

Object* Object::Root() const {
    const Object* o = this;
    while (o->parent_) o = o->parent_;
    return const_cast<Object*>(o);
}

// Searches the list that holds the object, and also answers 0 when there is no such list or the
// object is not in it.
int Object::SiblingIndex() const {
    const std::vector<Object*>* list = nullptr;
    if (parent_) {
        list = &parent_->children_;
    } else if (Engine::Exists()) {
        if (SceneRecord* s = TheWorld().Scene(scene_)) list = &s->roots;
    }
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i] == this) return static_cast<int>(i);
    return 0;
}

std::string Object::Path() const {
    std::string p = name_;
    for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

void Object::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("Layer " + std::to_string(layer) + " out of range on '" + name_ + "'");
        return;
    }
    // Setting the layer it already has does not count as a change.
    if (layer != layer_) ++layerChanges_;
    layer_ = layer;
}

void Object::SetActive(bool active) {
    if (active == activeSelf_) return;
    World& w = TheWorld();
    activeSelf_ = active;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    // Under an inactive parent only the object's own flag changes; it takes effect when the parent
    // becomes active.
    if (!parentActive) return;  // nothing changes in the hierarchy
    if (active) {
        w.Activate(this);
    } else {
        // Disable callbacks see the object as it was.
        activeSelf_ = true;
        activeInHierarchy_ = true;
        w.Relayout();
        w.Deactivate(this);
        activeSelf_ = false;
        // Deactivate did its own refresh while activeSelf_ was still true, so the subtree reads as
        // active until this second one.
        w.RefreshActive(this);
    }
}

void Object::KeepAcrossScenes() {
    Object* root = Root();
    World& w = TheWorld();
    if (root->scene_ == w.SurviveScene()) return;
    // Detach finds the root list through scene_, so it must come before scene_ is changed.
    w.Detach(root);
    root->scene_ = w.SurviveScene();
    w.Scene(w.SurviveScene())->roots.push_back(root);
    w.Relayout();
    std::function<void(Object*)> setScene = [&](Object* o) {
        o->scene_ = w.SurviveScene();
        for (Object* c : o->children_) setScene(c);
    };
    setScene(root);
}

Component* Object::AddComponent(const ComponentType& type) {
    if (destroyed_) {
        Log::Error("AddComponent " + type.name + " on destroyed object '" + name_ + "'");
        return nullptr;
    }
    // The last argument lets the creation callback run at once if the object is active; otherwise
    // it waits for activation.
    return TheWorld().AddComponent(this, type, true);
}

}  // namespace engine
