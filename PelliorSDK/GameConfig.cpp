/*
 * Puts the shared static settings back to the same values their declarations start with.
 */
#include "PelliorSDK/GameConfig.h"

void GameConfig::ResetToDefaults() {
    InReview = false;
    AdDuration = 30;
    CountDownTime = 5;
    MaxRetryLoadAd = 3;
    AdDurationNativeCollapse = 15;
    IsRequireInternet = true;
    UseBannerNative = false;
    IsRetryLoadAds = false;
    ShowAdsDrag = false;
}
