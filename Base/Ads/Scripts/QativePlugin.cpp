/*
 * Carries the native-ad plugin's calls over the Java bridge. A placement name leads to an ad
 * instance, and CallLoad uses that instance to load one unit identifier at a time; DestroyAd goes
 * back to the manager by name and needs no instance. CallLoad does not test consent, so its
 * callers have to ask RequestsAllowed first.
 */
#include "Base/Ads/Scripts/QativePlugin.h"

#include "engine/platform/Consent.h"

namespace QativePlugin {

engine::JavaObject OpenAdInstance(const std::string& placementName) {
    engine::JavaClass cls;
    engine::JavaObject manager;
    engine::JavaObject activity;
    // Runs on the normal and the throwing path alike; after an early throw some of the three are
    // still default-constructed. The instance is left out because it goes to the caller.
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

namespace QativePlugin {

void CallLoad(engine::JavaObject& adInstance, const std::string& unitId, const LoadSettings& s) {
    using engine::JavaValue;
    // Arguments go by position, so order and types must match the Java method. No LoadSettings
    // field reaches the fixed Int(0) and Boolean(true).
    adInstance.CallVoid("loadAd", {JavaValue::String(unitId), JavaValue::String(s.layoutName),
                                   JavaValue::Int(s.aspectRatio), JavaValue::Int(s.scaleType),
                                   JavaValue::Int(s.showCloseButtonAfterSeconds),
                                   JavaValue::Int(s.enableCloseButtonAfterSeconds), JavaValue::Int(0),
                                   JavaValue::Boolean(s.isSupportMedia), JavaValue::Boolean(true)});
}

bool RequestsAllowed() { return engine::Consent::CanRequestAds(); }

}  // namespace QativePlugin
