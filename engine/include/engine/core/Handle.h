#pragma once
// Generational handles: references between objects and components that may
// outlive their target. A handle to something destroyed tests as missing and
// reading through it answers nothing.
#include <cstdint>

namespace engine {

class Object;
class Component;

struct SlotId {
    uint32_t index = 0;       // 0 is never a live slot
    uint32_t generation = 0;
    constexpr bool operator==(const SlotId&) const = default;
    constexpr bool IsNull() const { return index == 0; }
};

// Lookups into the engine's slot tables (defined in src/core).
Object* ResolveObject(SlotId id);
Component* ResolveComponent(SlotId id);
SlotId IdOf(const Object* object);
SlotId IdOf(const Component* component);

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const Object* object) : id_(object ? IdOf(object) : SlotId{}) {}

    Object* Get() const { return id_.IsNull() ? nullptr : ResolveObject(id_); }
    Object* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return id_ == o.id_; }
    bool operator==(const Object* o) const { return Get() == o; }
    SlotId Id() const { return id_; }
    void Reset() { id_ = {}; }

private:
    SlotId id_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* component) : id_(component ? IdOf(static_cast<const Component*>(component)) : SlotId{}) {}

    T* Get() const {
        if (id_.IsNull()) return nullptr;
        return static_cast<T*>(ResolveComponent(id_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(const T* o) const { return Get() == o; }
    SlotId Id() const { return id_; }
    void Reset() { id_ = {}; }

private:
    SlotId id_;
};

}  // namespace engine
