#pragma once
// What every placement of the native-ad plugin does the same way: the bridge
// calls, the walk through the ordered unit identifiers, the dispatch of
// results, and the consent test before any request. The bridge calls throw
// what the bridge throws; the caller decides how to log it. Every temporary
// bridge reference is released, also when a call throws.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/platform/JavaBridge.h"

namespace QativePlugin {

inline constexpr const char* kManagerClassName = "com.kesh.plugins.QativeAdManager";

// The plugin's ad instance for a placement, made on first use.
engine::JavaObject OpenAdInstance(const std::string& placementName);
// Asks the plugin to destroy the placement's ad.
void DestroyAd(const std::string& placementName);

// The layout settings a load sends with each identifier.
struct LoadSettings {
    std::string layoutName;
    int32_t aspectRatio = 1;
    int32_t scaleType = 0;
    int32_t showCloseButtonAfterSeconds = 0;
    int32_t enableCloseButtonAfterSeconds = 0;
    bool isSupportMedia = false;
};
// The nine-argument load of one identifier; the answer arrives as a message.
void CallLoad(engine::JavaObject& adInstance, const std::string& unitId, const LoadSettings& settings);

// The plugin is asked for nothing while consent does not allow ad requests,
// as the ad network is not.
bool RequestsAllowed();

enum class TryResult {
    Sent,       // a load went out; its answer continues the walk
    Stopped,    // `load` refused to go on (no ad object); nothing is raised
    Exhausted,  // past the end of the list
};

// Walks `ids` from `index` on: identifiers that `skip` rejects are passed
// over; `load` makes the call for one (true: sent, false: stop). A throwing
// call is reported to `warn` and the next identifier is tried.
template <class Skip, class Load, class Warn>
TryResult TryIdsFrom(const std::vector<std::string>& ids, int32_t& index, Skip skip, Load load, Warn warn) {
    while (index >= 0 && index < static_cast<int32_t>(ids.size())) {
        const std::string id = ids[static_cast<size_t>(index)];
        if (skip(id)) {
            ++index;
            continue;
        }
        try {
            return load(id) ? TryResult::Sent : TryResult::Stopped;
        } catch (const std::exception& ex) {
            warn(std::string("loadAd exception: ") + ex.what());
            ++index;
        }
    }
    return TryResult::Exhausted;
}

// A placement's results: the one-shot callback first, then the listeners.
// An event raised from inside a listener changes the status but reaches no
// listener. The one-shot callback is forgotten after an event that ends a
// load or a show.
template <class AdEvent>
struct ResultDispatch {
    AdEvent status{};
    std::function<void(AdEvent)> oneShot;
    bool dispatching = false;

    void Raise(AdEvent e, engine::Event<AdEvent>& listeners, const std::function<void(const std::string&)>& warn) {
        status = e;
        if (dispatching) return;
        dispatching = true;
        if (oneShot) {
            auto cb = oneShot;
            try {
                cb(e);
            } catch (const std::exception& ex) {
                warn(std::string("one-shot error: ") + ex.what());
            }
        }
        try {
            listeners.Invoke(e);
        } catch (const std::exception& ex) {
            warn(std::string("onResult error: ") + ex.what());
        }
        dispatching = false;
        switch (e) {
            case AdEvent::None:
            case AdEvent::LoadNotAvaiable:
            case AdEvent::LoadTimeOut:
            case AdEvent::ShowFailed:
            case AdEvent::ShowSuccess:
            case AdEvent::Destroyed: oneShot = nullptr; break;
            default: break;
        }
    }
};

}  // namespace QativePlugin
