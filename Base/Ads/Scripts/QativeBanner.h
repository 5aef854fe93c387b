#pragma once
#include "Base/Ads/Scripts/QativePlugin.h"
// A native banner strip across the top or the bottom of the screen, through
// the studio's native-ad plugin (the same calls and answers as QativeAd). It
// needs no placeholder: its rectangle comes from the screen size, the safe
// area and its own pixel settings. Works from scene data alone: it loads when
// it starts and shows what it loads.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/JavaBridge.h"
#include "engine/routine/Routine.h"

class QativeBanner : public engine::Component {
public:
    enum class AdEvent : int {
        None = 0,
        LoadRequest = 1,
        LoadAvaiable = 2,
        LoadNotAvaiable = 3,
        LoadTimeOut = 4,
        ShowRequest = 5,
        Show = 6,
        ShowFailed = 7,
        ShowSuccess = 8,
        Click = 9,
        Destroyed = 10,
    };
    enum class MediaAspectRatio : int { ANY = 1, LANDSCAPE = 2, PORTRAIT = 3, SQUARE = 4 };
    enum class ImageScaleType : int { FIT_CENTER = 0, CENTER_INSIDE = 1, CENTER_CROP = 2 };
    enum class BannerPosition : int { Top = 0, Bottom = 1 };

    static constexpr const char* ManagerClassName = QativePlugin::kManagerClassName;

    // Pixels, y counted down from the top of the native viewport.
    struct StripRect {
        float x = 0, y = 0, width = 0, height = 0;
    };

    QativeBanner();

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    // `timeout` is accepted for callers' sake; loads end by the plugin's answer.
    void LoadAd(std::function<void(AdEvent)> oneShot = {}, float timeout = 0);
    void ShowAd(std::function<void(AdEvent)> oneShot = {});
    void Hide() { DestroyAd(); }
    void DestroyAd();
    bool EnsureAdInstance();

    AdEvent Status() const { return results_.status; }
    bool IsReady() const { return isReady_; }
    bool IsRefreshing() const { return _coRefresh.Running(); }

    // The strip's placement for the current screen and settings.
    int GetNativeViewportHeight() const;
    StripRect ComputeBannerRect() const;
    StripRect ClampRectIntoViewport(StripRect r, int viewH) const;

    // ---- settings
    std::string placementName = "Banner";
    std::string itemName = "QBanner";
    std::vector<std::string> priorityAdUnitIds;
    std::string layoutName = "ad_banner_layout";
    MediaAspectRatio desiredAspectRatio = MediaAspectRatio::ANY;
    ImageScaleType desiredScaleType = ImageScaleType::FIT_CENTER;
    int32_t showCloseButtonAfterSeconds = 0;
    int32_t enableCloseButtonAfterSeconds = 0;
    bool isSupportMedia = false;
    BannerPosition position = BannerPosition::Bottom;
    int32_t bannerHeightPx = 90;
    int32_t horizontalMarginPx = 0;
    int32_t verticalOffsetPx = 0;
    bool loadOnStart = true;
    bool showOnLoaded = true;
    int32_t autoRefreshSeconds = 0;
    bool verboseLog = true;

    engine::Event<AdEvent> onResult;
    engine::Event<> onAllIdsFailed;

private:
    void InitializePlugin();
    void TryDestroyNativeSilently();
    void TryLoadCurrentId();
    void ShowInternal();
    void RaiseResult(AdEvent e);
    void StopRefresh();
    engine::Routine CoAutoRefresh();
    engine::Routine LoadOnceAllowed();
    void SafeCall(const std::function<void()>& fn);

    void OnAdLoaded(const std::string&);
    void OnAdFailedToLoad(const std::string&);

    std::string Line(const std::string& message) const;
    void Warn(const std::string& message) const;
    void Info(const std::string& message) const;

    bool isReady_ = false;
    engine::JavaObject adInstance;
    // Status, the one-shot callback and the nested-dispatch guard.
    QativePlugin::ResultDispatch<AdEvent> results_;
    bool _isLoading = false;
    bool _isShowing = false;
    bool _wantShowAfterLoad = false;
    int32_t _currentIndex = 0;
    engine::RoutineHandle _coRefresh;
    std::string _tag = "[QativeBanner]";
};
