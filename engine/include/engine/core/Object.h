#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform, children
// and components. Create, find and destroy through the static functions here;
// destruction is deferred to the end of the frame.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/FunctionRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace engine {

class Template;
using SceneHandle = int;  // 0: no scene

class Object {
public:
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // A new active object in the active scene (or under the parent).
    static Object* Create(std::string name, Object* parent = nullptr);
    // Marks for destruction at the end of the frame; children go too.
    static void Destroy(Object* object);
    static void Destroy(Component* component);
    static void Destroy(Object* object, float delay);

    // Copies a template with its whole subtree; creation and enable steps of
    // the copy run inside the call.
    static Object* Instantiate(const TemplateRef& tpl, Object* parent = nullptr);
    static Object* Instantiate(const TemplateRef& tpl, const Vector3& position, const Quaternion& rotation,
                               Object* parent = nullptr);
    // A copy of a scene object as its scene data described it.
    static Object* Instantiate(const Object* original, Object* parent = nullptr);
    static Object* Instantiate(const Object* original, const Vector3& position, const Quaternion& rotation,
                               Object* parent = nullptr);

    // Active objects only: "Name" or "Root/Child/Leaf".
    static Object* Find(std::string_view nameOrPath);
    static Object* FindWithTag(std::string_view tag);
    static std::vector<Object*> FindAllWithTag(std::string_view tag);
    // First active and enabled component of T in the loaded scenes.
    template <class T>
    static T* FindFirst();
    template <class T>
    static std::vector<T*> FindAll(bool includeInactive = false);

    // Relative path; sees inactive children.
    Object* FindChild(std::string_view path) const;
    Object* Child(int index) const;
    int ChildCount() const { return static_cast<int>(children_.size()); }
    const std::vector<Object*>& Children() const { return children_; }
    Object* Parent() const { return parent_; }
    void SetParent(Object* parent, bool keepWorldPose = true);
    Object* Root() const;
    int SiblingIndex() const;
    // "Root/Child/Leaf".
    std::string Path() const;

    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    // Rises with every change of any object's layer: what mirrors layers
    // (the physics world's pair filter) looks at them again only then.
    static uint64_t LayerChanges() { return layerChanges_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    SceneHandle Scene() const { return scene_; }
    // Moves the object (a root, or the root of this object) into the scene
    // that is never unloaded.
    void KeepAcrossScenes();

    template <class T>
    T* AddComponent();
    Component* AddComponent(const ComponentType& type);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Whether a component on it has a trigger or collision handler (ever:
    // a removed one leaves the mark).
    bool HearsContacts() const { return callbacks_ & kCallsContacts; }

    // The scene data this object was made from (for copies); may be empty.
    const std::shared_ptr<const void>& SourceData() const { return source_; }
    void SetSourceData(std::shared_ptr<const void> data) { source_ = std::move(data); }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    Object() : transform_(this) {}

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline uint64_t layerChanges_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // kept up to date on activation and parenting
    bool destroyed_ = false;
    uint32_t callbacks_ = 0;  // of every component it was given
    SceneHandle scene_ = 0;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // Right before the transform, which asks for it whenever it composes a
    // world value or a pose is written to it: read with its first fields.
    Object* parent_ = nullptr;
    Transform transform_;
    std::shared_ptr<const void> source_;
    uint64_t creationSeq_ = 0;
    SlotId id_;
};

// ---- templates -------------------------------------------------------------

namespace detail {
// The component as a T, or null: dynamic_cast's answer, which walks the
// class tree on every miss, asked once per concrete type and kept, since the
// same few types are looked for on the same objects frame after frame. The
// answers sit in a small table by type record, each slot holding the latest
// type that fell there: a type seen through two records, or two types
// sharing a slot, only cost another cast.
template <class T>
T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<Component, T>) {
        struct Known {
            const std::type_info* type = nullptr;
            bool isT = false;
        };
        thread_local std::array<Known, 64> known;
        const std::type_info* type = &typeid(*c);
        Known& slot = known[(reinterpret_cast<uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 58];
        if (slot.type == type) return slot.isT ? static_cast<T*>(c) : nullptr;
        T* t = dynamic_cast<T*>(c);
        slot = {type, t != nullptr};
        return t;
    } else {
        return dynamic_cast<T*>(c);
    }
}

// Every object of the loaded scenes, scene by scene, depth first in order.
void ForEachObject(FunctionRef<void(Object*)> visit);
// The first object, in the same order, that matches; the walk stops there.
Object* FirstObject(FunctionRef<bool(Object*)> match);
}  // namespace detail

template <class T>
T* Object::AddComponent() {
    return static_cast<T*>(AddComponent(ComponentRegistry::Of<T>()));
}

template <class T>
T* Object::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = detail::As<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = detail::As<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Object* child : children_) {
        if (!includeInactive && !child->activeSelf_) continue;
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Object* child : children_) {
        if (!includeInactive && !child->activeSelf_) continue;
        for (T* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    }
    return out;
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Object::FindFirst() {
    T* found = nullptr;
    detail::FirstObject([&](Object* o) {
        if (o->destroyed_ || !o->ActiveInHierarchy()) return false;
        for (auto& c : o->components_)
            if (!c->destroyed_ && c->Enabled())
                if (auto* t = detail::As<T>(c.get())) {
                    found = t;
                    return true;
                }
        return false;
    });
    return found;
}

template <class T>
std::vector<T*> Object::FindAll(bool includeInactive) {
    std::vector<T*> out;
    detail::ForEachObject([&](Object* o) {
        if (o->destroyed_ || (!includeInactive && !o->ActiveInHierarchy())) return;
        for (auto& c : o->components_)
            if (!c->destroyed_ && (includeInactive || c->Enabled()))
                if (auto* t = detail::As<T>(c.get())) out.push_back(t);
    });
    return out;
}

template <class T>
    requires std::derived_from<T, Component>
void FieldVisitor::Field(std::string_view name, Ref<T>& value) {
    ComponentField(name, [&value](Object* o) { value = o ? o->GetComponent<T>() : nullptr; });
}

}  // namespace engine
