#pragma once
// Starts the ad network once per run: at once when consent stored by an
// earlier run already allows ad requests, and in every case after gathering
// consent, as soon as the answer allows requests.
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Event.h"

class GoogleAdmobMediation : public std::enable_shared_from_this<GoogleAdmobMediation> {
public:
    // Make it through std::make_shared: the network's answers hold it weakly.
    void Init();
    void InitializeGoogleMobileAds();
    void InitializeGoogleMobileAdsConsent();
    static bool IsInitialized() { return _isInitialized.value_or(false); }

    uint64_t SubscribeInitDone(std::function<void()> handler) { return onInitDone.Add(std::move(handler)); }
    void UnsubscribeInitDone(uint64_t id) { onInitDone.Remove(id); }

    engine::Event<> onInitDone;
    // Consent has been gathered and does not allow ad requests: no ad will
    // come in this run.
    engine::Event<> onAdsUnavailable;
    // Empty: not started (or the last attempt failed); false: requested;
    // true: started. Process-wide.
    static inline std::optional<bool> _isInitialized;
};
