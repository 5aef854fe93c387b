#pragma once
// Base of the service components that live for the whole run (the analytics
// manager, the service manager, the ad manager, the consent controller).
//
//   class FirebaseManager : public SDKSingleton<FirebaseManager> { ... };
//   if (auto* analytics = FirebaseManager::Instance()) analytics->LogEvent("x");
//
// Instance() answers the one component of type T: the one found in the loaded
// scenes, or one made on an object of its own named "(singleton) T". Either
// way its object survives scene loads. With two or more in the scenes, the
// first found is answered and neither is kept past a scene load.
//
// Once a T has been destroyed (the application quits) Instance() answers
// nullptr and never makes another, so every caller checks what it gets: code
// that runs during teardown must not bring a service back to life.
//
// A derived service that extends OnDestroy calls this base's first.
#include <mutex>

#include "Scripts/EngineLifetime.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

template <class T>
class SDKSingleton : public engine::Component {
public:
    static T* Instance() {
        if (applicationIsQuitting) return nullptr;
        // Re-entrant: T's own creation may ask for Instance() and then finds
        // the component being made.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!instance_.Get()) {
            T* found = engine::Object::FindFirst<T>();
            instance_ = found;
            if (engine::Object::FindAll<T>().size() >= 2) {
                // Ambiguous: hand out the first, keep neither.
            } else if (!found) {
                engine::Object* object =
                    engine::Object::Create("(singleton) " + engine::ComponentRegistry::Of<T>().name);
                T* made = object->template AddComponent<T>();
                instance_ = made;
                object->KeepAcrossScenes();
            } else {
                found->GetObject()->KeepAcrossScenes();
            }
            ForgetAtShutdown();
        }
        return instance_.Get();
    }

    // The service's start-up; nothing in the base.
    virtual void Init() {}

    void OnDestroy() override {
        applicationIsQuitting = true;
        ForgetAtShutdown();
    }

protected:
    SDKSingleton() = default;

private:
    // Both statics belong to one engine run: a later run (a test) starts
    // with neither a kept handle nor the quitting mark.
    static void ForgetAtShutdown() {
        EngineLifetime::AtShutdown(&instance_, [] {
            instance_.Reset();
            applicationIsQuitting = false;
        });
    }

    static inline engine::Ref<T> instance_;
    static inline bool applicationIsQuitting = false;
    static inline std::recursive_mutex lock_;
};
