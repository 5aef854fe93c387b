#pragma once
// An engine run for the native-ad wrapper: the simulated plugin and screen
// reset, a data folder of its own where consent allows ad requests (the
// wrapper asks the plugin for nothing before), a frame of 0.25 s, and a
// recorder of a placement's AdEvents.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/platform/Consent.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

struct NativeAdTestEnv {
    NativeAdTestEnv() : run(Config(folder)) {
        engine::Log::ClearLines();
    }
    ~NativeAdTestEnv() {
        engine::JavaBridge::Reset();
        engine::Platform::Reset();
        engine::ConsentSim::Reset();
        engine::DataFolder::SetPath("");
    }

    static engine::EngineConfig Config(TempFolder& folder) {
        engine::DataFolder::SetPath(folder.Path());
        engine::ConsentSim::Reset();
        engine::Consent::Update({}, {});
        engine::JavaBridge::Reset();
        engine::Platform::Reset();
        engine::Platform::SetScreenSize(1080, 1920);
        engine::EngineConfig cfg;
        cfg.frameTime = 0.25f;
        return cfg;
    }

    // A component made on an inactive object, set up, then brought to life,
    // so that its creation step sees the settings.
    template <class T>
    T* Make(const std::function<void(T&)>& setup, engine::Object* parent = nullptr) {
        engine::Object* o = engine::Object::Create("new placement", parent);
        o->SetActive(false);
        T* c = o->AddComponent<T>();
        setup(*c);
        o->SetActive(true);
        return c;
    }

    static std::vector<engine::NativeAdPluginSim::CallRecord> Calls(const std::string& placement,
                                                                    const std::string& method) {
        return engine::NativeAdPluginSim::CallsOf(placement, method);
    }

    TempFolder folder;
    engine::Engine run;
};

template <class E>
struct EventLog {
    template <class Placement>
    explicit EventLog(Placement& p) : sub(p.onResult.Subscribe([this](E e) { events.push_back(e); })) {}
    std::vector<E> events;
    engine::Subscription sub;
};
