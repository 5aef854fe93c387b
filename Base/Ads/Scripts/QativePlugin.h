#pragma once
// The calls into the native-ad plugin that every placement makes the same
// way. Both throw what the bridge throws; the caller decides how to log it.
// Every temporary bridge reference is released, also when a call throws.
#include <string>

#include "engine/platform/JavaBridge.h"

namespace QativePlugin {

inline constexpr const char* kManagerClassName = "com.kesh.plugins.QativeAdManager";

// The plugin's ad instance for a placement, made on first use.
engine::JavaObject OpenAdInstance(const std::string& placementName);
// Asks the plugin to destroy the placement's ad.
void DestroyAd(const std::string& placementName);

}  // namespace QativePlugin
