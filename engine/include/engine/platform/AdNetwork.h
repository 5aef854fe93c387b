#pragma once
// The simulated ad network with mediation. Game code sees AdNetwork and the
// ad objects; tests and the runner script the network through AdNetworkSim.
//
// Every answer (initialisation, loads, the events of an ad) goes through the
// main-thread queue: it is delivered at the start of a later frame, never
// inside the call that caused it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

enum class AdFormat : uint8_t {
    Banner,
    MediumRectangle,
    Interstitial,
    Rewarded,
    RewardedInterstitial,
    AppOpen,
    NativeOverlay,
};
const char* ToString(AdFormat format);

// Where a banner view or an overlay is anchored.
enum class AdPosition : int { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdSize {
    int width = 0;
    int height = 0;
    // The anchored adaptive strip for the current orientation at this width.
    static AdSize AnchoredAdaptive(int width);
    static AdSize MediumRectangle() { return {300, 250}; }
};

struct AdError {
    int code = 0;
    std::string message;
};

// The adapter that served an ad and the ad source behind it: the network
// (its name and id) and the configured instance of it (its name and id).
struct AdapterResponseInfo {
    std::string adapterClassName;
    std::string adSourceName;
    std::string adSourceId;
    std::string adSourceInstanceName;
    std::string adSourceInstanceId;
    int64_t latencyMillis = 0;
};

struct ResponseInfo {
    std::string responseId;
    // The adapter that served the ad.
    AdapterResponseInfo loadedAdapter;
};

// A paid impression; the value is in micro-units of the currency.
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode = "USD";
};

struct AdReward {
    std::string type = "coins";
    double amount = 1;
};

struct AdapterStatus {
    std::string className;
    bool ready = false;
    std::string description;
};

struct InitializationStatus {
    std::vector<AdapterStatus> adapters;
};

struct NativeAdOptions {
    enum class MediaAspectRatio : uint8_t { Any, Landscape, Portrait, Square } mediaAspectRatio = MediaAspectRatio::Any;
    AdPosition adChoicesPlacement = AdPosition::TopRight;
};

struct NativeTemplateStyle {
    std::string templateId;  // "small", "medium"
};

// A full-screen ad or a native overlay, as the network handed it over after a
// successful load. Handlers may be added by any number of listeners.
class Ad : public std::enable_shared_from_this<Ad> {
public:
    Ad(AdFormat format, std::string unitId, ResponseInfo info);
    virtual ~Ad() = default;

    AdFormat Format() const { return format_; }
    const std::string& UnitId() const { return unitId_; }
    const ResponseInfo& GetResponseInfo() const { return info_; }
    uint64_t Serial() const { return serial_; }

    // A full-screen ad can be shown once; a destroyed ad never.
    bool CanShow() const;
    // Full-screen formats. onReward is called when the network grants the
    // reward of a rewarded format.
    void Show(std::function<void(const AdReward&)> onReward = {});
    // Native overlay: where and how it is drawn, then shown and hidden.
    void Render(const NativeTemplateStyle& style, AdPosition position);
    void Hide();
    void Destroy();
    bool IsOnScreen() const { return onScreen_; }
    bool IsDestroyed() const { return destroyed_; }

    Event<> opened;
    Event<> closed;
    Event<> clicked;
    Event<const AdValue&> paid;
    Event<const AdError&> showFailed;

private:
    friend class AdNetworkSim;
    friend struct AdNetworkDetail;
    AdFormat format_;
    std::string unitId_;
    ResponseInfo info_;
    uint64_t serial_ = 0;
    std::function<void(const AdReward&)> onReward_;
    bool shown_ = false;
    bool onScreen_ = false;
    bool destroyed_ = false;
};

// A banner or medium-rectangle view: made by the game, then asked to load.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    BannerView(std::string unitId, AdSize size, AdPosition position, bool mediumRectangle = false);
    ~BannerView();

    void Load();
    void Show();
    void Hide();
    void Destroy();
    bool IsVisible() const { return visible_; }
    bool IsLoaded() const { return loaded_; }
    bool IsDestroyed() const { return destroyed_; }
    const std::string& UnitId() const { return unitId_; }
    AdFormat Format() const { return mrec_ ? AdFormat::MediumRectangle : AdFormat::Banner; }
    // Where on the screen the game asked for it.
    AdPosition Position() const { return position_; }
    const ResponseInfo& GetResponseInfo() const { return info_; }

    Event<> loaded;
    Event<const AdError&> loadFailed;
    Event<> opened;
    Event<> closed;
    Event<> clicked;
    Event<const AdValue&> paid;

private:
    friend class AdNetworkSim;
    friend struct AdNetworkDetail;
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    bool mrec_;
    ResponseInfo info_;
    bool visible_ = true;  // a new view shows once it has an ad
    bool loaded_ = false;
    bool destroyed_ = false;
};

using AdLoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)>;

class AdNetwork {
public:
    // Completion gets no status when the start failed.
    static void Initialize(std::function<void(std::optional<InitializationStatus>)> onDone);
    static bool IsStarted();
    // The simulation always answers on the main thread; the option is
    // recorded because the game relies on it.
    static void SetRaiseEventsOnMainThread(bool onMainThread);
    static void SetPauseOnBackground(bool pause);

    // Full-screen formats and the native overlay. The callback gets the ad,
    // or no ad and an error.
    static void Load(AdFormat format, const std::string& unitId, AdLoadCallback callback);
    static void LoadNativeOverlay(const std::string& unitId, const NativeAdOptions& options, AdLoadCallback callback);
};

// What a unit id does when asked.
enum class AdFillMode : uint8_t { Fill, NoFill, Never };
const char* ToString(AdFillMode mode);
// "fill", "nofill", "never"; false for anything else.
bool ParseAdFillMode(const std::string& text, AdFillMode& out);

struct AdUnitScript {
    AdFillMode load = AdFillMode::Fill;
    // The answer arrives at the start of the frame this many frames after
    // the request (1: the next frame).
    int answerAfterFrames = 1;
    // What happens by itself once the ad is shown, in this order.
    bool openOnShow = true;
    bool rewardOnShow = false;
    bool paidOnShow = true;
    bool closeOnShow = false;
    // The shown ad opens and then fails, as a network's may when its
    // creative cannot play.
    bool failAfterOpen = false;
    int64_t paidValueMicros = 1500;
    std::string adapterClassName = "SimMediationAdapter";
    // The ad source a filled ad names in its response.
    std::string adSourceName = "Simulated network";
    std::string adSourceId = "5450213213286189855";
    std::string adSourceInstanceName = "Simulated network (default)";
    std::string adSourceInstanceId = "sim-instance-1";
};

struct AdNetworkRecord {
    std::string action;  // "initialize", "load", "show", "hide", "destroy", "render"
    AdFormat format = AdFormat::Banner;
    std::string unitId;
};

// Test and runner controls, and what the network was asked.
class AdNetworkSim {
public:
    static void SetDefaultMode(AdFillMode mode);
    static AdFillMode DefaultMode();
    // How unscripted ids answer loads (frames) and whether their shows fail
    // after opening.
    static void SetDefaultAnswerAfterFrames(int frames);
    static void SetDefaultFailAfterOpen(bool fails);
    // Behaviour of one unit id; unscripted ids use the default mode.
    static void Script(const std::string& unitId, const AdUnitScript& script);
    static void ClearScripts();

    // The mediation adapters the start reports; the next `count` starts fail.
    static void SetAdapters(std::vector<AdapterStatus> adapters);
    static void FailNextInitializations(int count);
    static void SetInitializeAfterFrames(int frames);

    // The ad on screen (the latest shown full-screen ad or overlay still up).
    static bool HasShownAd();
    static std::shared_ptr<Ad> ShownAd();
    // Acts on it; answers false when nothing is on screen.
    static bool CloseShownAd();
    static bool RewardShownAd();
    static bool FailShownAd();
    static bool ClickShownAd();
    // Full-screen ads and overlays on screen now, the latest one included.
    static int OnScreenCount();

    static const std::vector<AdNetworkRecord>& Records();
    static int Count(const std::string& action, const std::string& unitId = {});
    // Loads asked for before the network had started, or while consent did
    // not allow ad requests. The game must never make one.
    static int RefusedRequests();
    static bool RaiseEventsOnMainThread();
    static bool PauseOnBackground();

    // Forgets everything: scripts, records, the start, the default mode.
    static void Reset();
};

}  // namespace engine
