#pragma once
// Process-wide configuration of the services and the advertising layer. Holds
// the built-in defaults until the analytics manager copies the activated
// remote values over it (once per run), the remote values afterwards.
#include <cstdint>

class GameConfig {
public:
    static inline bool InReview = false;
    // Seconds since the last full-screen ad before an interstitial may show;
    // never remote.
    static inline int32_t AdDuration = 30;
    static inline int32_t CountDownTime = 5;
    static inline int32_t MaxRetryLoadAd = 3;
    static inline int32_t AdDurationNativeCollapse = 15;
    static inline bool IsRequireInternet = true;
    static inline bool UseBannerNative = false;
    static inline bool IsRetryLoadAds = false;
    static inline bool ShowAdsDrag = false;

    // Back to the built-in values (a new engine run in tests).
    static void ResetToDefaults();
};
