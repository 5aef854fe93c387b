#pragma once
#include "Base/Ads/Scripts/QativePlugin.h"
// One native-ad placement of the studio's native-ad plugin, on a scene object
// of its own: the object takes the placement's name, because the plugin
// addresses its answers to that name. Loads from an ordered list of unit
// identifiers (the next one after each failure), shows the ad over the
// screen rectangle of a placeholder on a canvas, destroys it, refreshes
// banner placements periodically, and reports every state as an AdEvent.
//
//   qMREC->onResult.Subscribe([](QativeAd::AdEvent e) { ... });
//   qMREC->ShowAd();  // loads first when nothing is loaded
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/platform/JavaBridge.h"
#include "engine/routine/Routine.h"

namespace engine {
class Canvas;
class Camera;
class RectTransform;
}  // namespace engine

class QativeAd : public engine::Component {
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

    static constexpr const char* ManagerClassName = QativePlugin::kManagerClassName;

    // The plugin's load answer.
    struct AdResponseData {
        std::string responseId;
        std::string mediationName;
    };
    struct AdValueData {
        int64_t valueMicros = 0;
        int32_t precision = 0;
        std::string currencyCode;
    };

    struct ScreenRectPx {
        float x = 0, y = 0, width = 0, height = 0;
        bool IsZero() const { return x == 0 && y == 0 && width == 0 && height == 0; }
    };

    static const char* ToString(AdEvent e);

    // Holders of a "BannerRefreshTime" integer, by class name; a name nobody
    // registered answers -1.
    static void RegisterRefreshTimeSource(const std::string& className, std::function<int()> read);
    static void UnregisterRefreshTimeSource(const std::string& className);

    QativeAd();

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void LoadAd();
    void ShowAd();
    void DestroyAd();
    engine::Routine IELoadAd(std::function<void(AdEvent)> onResult, std::string itemName, float timeOut);
    engine::Routine IEShowAd(std::function<void(AdEvent)> onResult, std::string itemName);

    AdEvent Status() const { return results_.status; }
    void SetStatus(AdEvent e) { results_.status = e; }
    bool IsCanShowAd() const { return isCanShowAd; }
    const std::string& AdapterName() const { return adapterName; }
    bool HasAdInstance() const { return !adInstance.IsNull(); }
    const ScreenRectPx& PlaceholderRect() const { return placeholderRect; }
    bool IsRefreshing() const { return _coAutoRefresh.Running(); }
    int CurrentAdIndex() const { return currentAdIndex; }

    // ---- settings
    std::string placementName = "NativeInterstitial";
    std::string itemName = "Interstitial";
    std::vector<std::string> priorityAdUnitIds;
    std::string layoutName = "ad_native_layout";
    MediaAspectRatio desiredAspectRatio = MediaAspectRatio::ANY;
    ImageScaleType desiredScaleType = ImageScaleType::FIT_CENTER;
    int32_t showCloseButtonAfterSeconds = 4;
    int32_t enableCloseButtonAfterSeconds = 5;
    bool isSupportMedia = false;
    bool loadOnStart = true;
    bool showOnLoaded = true;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Camera> uiCamera;
    engine::ObjectRef placeholderGo;
    bool IsBannerPlacement = false;
    bool UseGameConfigRefreshTime = true;
    int32_t AutoRefreshSeconds = 30;
    std::string GameConfigClassName = "GameConfig";
    bool verboseLog = true;

    // ---- events
    engine::Event<AdEvent> onResult;
    engine::Event<> onAllIdsFailed;

private:
    void InitializePlugin();
    void TryDestroyNativeSilently();
    void TryLoadWithCurrentIndex();
    QativePlugin::LoadSettings Settings() const;
    void RaiseResult(AdEvent e);
    void StartAutoRefreshIfNeeded();
    void StopAutoRefresh();
    int TryReadBannerRefreshFromGameConfig() const;
    engine::Routine CoAutoRefresh(int seconds);
    bool isHasCamera();
    ScreenRectPx GetScreenRect();
    void SetPlaceholderActive(bool active);

    void OnAdLoaded(const std::string& text);
    void OnAdFailedToLoad(const std::string& text);
    void OnAdShown(const std::string&);
    void OnAdShowFailed(const std::string&);
    void OnAdShowSuccess(const std::string&);
    void OnAdClicked(const std::string&);
    void OnAdDestroyed(const std::string&);
    void OnAdClosed(const std::string&);

    std::string Line(const std::string& message) const;
    void Warn(const std::string& message) const;
    void Error(const std::string& message) const;
    void Info(const std::string& message) const;

    bool isCanShowAd = false;
    std::string adapterName = "Unknown";
    // The last load answer read, and the network it named, if any.
    struct {
        std::string text;
        std::optional<std::string> network;
    } answerRead_;
    engine::JavaObject adInstance;
    // Status, the one-shot callback and the nested-dispatch guard.
    QativePlugin::ResultDispatch<AdEvent> results_;
    bool _isLoading = false;
    bool _isShowing = false;
    bool _wantShowAfterLoad = false;
    int32_t currentAdIndex = 0;
    engine::RoutineHandle _coAutoRefresh;
    engine::Ref<engine::RectTransform> placeholderRectransform;
    ScreenRectPx placeholderRect;
    std::string _tag = "[QativeAd]";
};
