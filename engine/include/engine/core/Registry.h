#pragma once
// The component registry: type name -> factory, the type's per-frame
// callbacks and its execution order. Scene files name component types; the
// registry makes them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/Component.h"

namespace engine {

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> make;
    uint32_t callbacks = 0;
    int executionOrder = 0;
};

class ComponentRegistry {
public:
    template <class T>
    static const ComponentType& Register(std::string name, int executionOrder = 0) {
        ComponentType t;
        t.name = std::move(name);
        t.type = typeid(T);
        t.make = [] { return std::unique_ptr<Component>(new T()); };
        t.callbacks = CallbackMaskOf<T>();
        t.executionOrder = executionOrder;
        return Add(std::move(t));
    }
    // Known type for T; registers it under its C++ name when nobody did.
    template <class T>
    static const ComponentType& Of() {
        if (const ComponentType* t = Find(typeid(T))) return *t;
        return Register<T>(Demangle(typeid(T).name()));
    }
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);
    // Frame updates run by ascending order, then creation order.
    static void SetExecutionOrder(std::string_view name, int order);

private:
    static const ComponentType& Add(ComponentType type);
    static std::string Demangle(const char* name);
};

// Registers a component type under its class name, at static initialisation.
#define BW_REGISTER_COMPONENT(Type) \
    static const ::engine::ComponentType& bwRegistered_##Type = ::engine::ComponentRegistry::Register<Type>(#Type)
#define BW_REGISTER_COMPONENT_ORDER(Type, order) \
    static const ::engine::ComponentType& bwRegistered_##Type = \
        ::engine::ComponentRegistry::Register<Type>(#Type, order)

}  // namespace engine
