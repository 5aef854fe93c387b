#pragma once
// Base of the game's single scene components: Instance() answers the one
// component of type T, found in the loaded scenes or made on demand.
//
//   class CameraController : public Singleton<CameraController> { ... };
//   CameraController::Instance()->ShakeScreen(...);
//
// The kept instance lives as long as its component: once its scene is
// unloaded, the next Instance() looks again. A made object is not marked to
// survive scene loads, and a scene holding two T answers the first found.
#include "Scripts/EngineLifetime.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        if (T* kept = instance.Get()) return kept;
        T* found = engine::Object::FindFirst<T>();
        if (!found) {
            engine::Object* object = engine::Object::Create(engine::ComponentRegistry::Of<T>().name);
            found = object->template AddComponent<T>();
        }
        Store(found);
        return found;
    }

    // Forgets the kept instance, so the next Instance() looks again.
    void Reset() { instance.Reset(); }

    static bool Exists() { return static_cast<bool>(instance); }

protected:
    Singleton() = default;

private:
    static void Store(T* t) {
        instance = t;
        EngineLifetime::AtShutdown(&instance, [] { instance.Reset(); });
    }

    static inline engine::Ref<T> instance;
};
