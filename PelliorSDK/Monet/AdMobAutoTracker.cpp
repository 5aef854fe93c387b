/*
 * Translates the ad network's formats into the session tracker's ad kinds and forwards an ad's
 * open and close events under that kind.
 */
#include "PelliorSDK/Monet/AdMobAutoTracker.h"

#include <optional>

#include "PelliorSDK/Monet/LevelSessionTracker.h"
#include "engine/platform/AdNetwork.h"

namespace {

// An empty result tells Bind to leave the ad alone, as for any format without a matching tracker
// kind.
std::optional<LevelSessionTracker::AdType> KindOf(engine::AdFormat format) {
    using Kind = LevelSessionTracker::AdType;
    switch (format) {
        case engine::AdFormat::Interstitial: return Kind::Interstitial;
        case engine::AdFormat::Rewarded: return Kind::Rewarded;
        case engine::AdFormat::RewardedInterstitial: return Kind::RewardedInterstitial;
        case engine::AdFormat::AppOpen: return Kind::AppOpen;
        case engine::AdFormat::NativeOverlay: return Kind::NativeOverlay;
        default: return std::nullopt;
    }
}

}  // namespace

void AdMobAutoTracker::Bind(const std::shared_ptr<engine::Ad>& ad) {
    if (!ad) return;
    std::optional<LevelSessionTracker::AdType> kind = KindOf(ad->Format());
    if (!kind) return;
    // The handlers live as long as the ad object's events.
    ad->opened.Add([k = *kind] {
        // The tracker is looked up when the event fires instead of being captured, so a handler
        // cannot hold a destroyed one; during engine shutdown there is none.
        if (LevelSessionTracker* tracker = LevelSessionTracker::Instance()) tracker->OnAdOpened(k);
    });
    ad->closed.Add([k = *kind] {
        if (LevelSessionTracker* tracker = LevelSessionTracker::Instance()) tracker->OnAdClosed(k);
    });
}
