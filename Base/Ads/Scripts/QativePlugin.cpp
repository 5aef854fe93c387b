#include "Base/Ads/Scripts/QativePlugin.h"

namespace QativePlugin {

engine::JavaObject OpenAdInstance(const std::string& placementName) {
    engine::JavaClass cls;
    engine::JavaObject manager;
    engine::JavaObject activity;
    auto release = [&] {
        activity.Release();
        manager.Release();
        cls.Release();
    };
    try {
        cls = engine::JavaClass::Open(kManagerClassName);
        manager = cls.CallStaticObject("getInstance", {});
        activity = engine::JavaBridge::CurrentActivity();
        engine::JavaObject instance = manager.CallObject(
            "getOrCreateAdInstance", {engine::JavaValue::String(placementName), activity.AsArgument()});
        release();
        return instance;
    } catch (...) {
        release();
        throw;
    }
}

void DestroyAd(const std::string& placementName) {
    engine::JavaClass cls;
    engine::JavaObject manager;
    auto release = [&] {
        manager.Release();
        cls.Release();
    };
    try {
        cls = engine::JavaClass::Open(kManagerClassName);
        manager = cls.CallStaticObject("getInstance", {});
        manager.CallVoid("destroyAd", {engine::JavaValue::String(placementName)});
        release();
    } catch (...) {
        release();
        throw;
    }
}

}  // namespace QativePlugin
