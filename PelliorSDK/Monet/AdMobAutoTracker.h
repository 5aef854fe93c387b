#pragma once
// Binds the open and close events of a loaded full-screen ad to the level
// session tracker, so ads open during play are counted by kind.
#include <memory>

namespace engine {
class Ad;
}

class AdMobAutoTracker {
public:
    // Called by the ad units each time an ad has loaded. Interstitial,
    // rewarded, rewarded-interstitial, app-open and native-overlay ads are
    // bound; a missing ad or another format is left alone.
    static void Bind(const std::shared_ptr<engine::Ad>& ad);
};
