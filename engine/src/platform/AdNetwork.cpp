/*
 * Simulates a mobile ad network in process: loads, shows and failures are answered from scripts,
 * not from a server. A request is recorded, checked against start-up and consent, then answered
 * through Deliver, which runs the callback at the start of a later frame and not inside the call.
 * Settings, scripts and records sit in one static state that outlives an engine run, while waiting
 * answers and the ad on screen sit in an engine module and end with it. Initialize must have been
 * answered with success before a load can be filled. AdNetworkSim is the control side: it sets the
 * scripts, acts on the shown ad and reads the records back.
 */
#include "engine/platform/AdNetwork.h"

#include <algorithm>
#include <map>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/platform/Consent.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

// Held in a function static, so a new engine run still sees the scripts, records and started flag
// of the last one until AdNetworkSim::Reset replaces them.
struct SimState {
    AdFillMode defaultMode = AdFillMode::Fill;
    int defaultAnswerAfterFrames = 1;
    bool defaultFailAfterOpen = false;
    std::map<std::string, AdUnitScript> scripts;
    std::vector<AdNetworkRecord> records;
    std::vector<AdapterStatus> adapters{{"SimMediationAdapter", true, "Ready"}, {"SimWaterfallAdapter", true, "Ready"}};
    int failInits = 0;
    int initAfterFrames = 1;
    int refused = 0;
    // One counter for both response ids and ad serials. From a fresh state the first filled Ad
    // gets response "sim-1" and serial 2, because MakeInfo runs before the Ad constructor; the
    // next gets "sim-3" and 4. A banner load takes one number only.
    uint64_t serial = 0;
    bool started = false;
    bool raiseOnMain = false;
    bool pauseOnBackground = false;
};
SimState& S() {
    static SimState s;
    return s;
}

// A unit's own script replaces the defaults whole; the two are not merged, so a later change of a
// default does not reach a scripted unit. The copy returned lets a waiting answer keep the script
// as it stood at the request.
AdUnitScript ScriptFor(const std::string& unitId) {
    auto it = S().scripts.find(unitId);
    if (it != S().scripts.end()) return it->second;
    AdUnitScript script;
    script.load = S().defaultMode;
    script.answerAfterFrames = S().defaultAnswerAfterFrames;
    script.failAfterOpen = S().defaultFailAfterOpen;
    return script;
}

void Record(const char* action, AdFormat format, const std::string& unitId) {
    S().records.push_back({action, format, unitId});
}

ResponseInfo MakeInfo(const AdUnitScript& script) {
    ResponseInfo info;
    info.responseId = "sim-" + std::to_string(++S().serial);
    info.loadedAdapter = {script.adapterClassName, script.adSourceName, script.adSourceId,
                          script.adSourceInstanceName, script.adSourceInstanceId, 12};
    return info;
}

// Answers that wait a number of frames, and the ad the network is
// presenting. Both belong to one engine run.
class AdNetworkModule : public EngineModule {
public:
    struct Pending {
        uint64_t frame;  // delivered at the start of this frame
        std::function<void()> fn;
    };
    std::vector<Pending> pending;
    // An owning reference: an ad on screen stays alive even if the game drops its own pointer. It
    // holds the latest ad shown; a second Show replaces the first here, though the first still
    // counts as on screen by its own flag.
    std::shared_ptr<Ad> onScreen;
    // Every ad shown and not yet gone from the screen.
    std::vector<std::weak_ptr<Ad>> shown;

    void EndOfFrame() override {
        // Posted now, run at the start of the next frame.
        uint64_t next = Engine::Get().FrameCount() + 1;
        // Due answers are moved out before any is posted, so the list is not being walked while
        // Post runs.
        std::vector<std::function<void()>> due;
        for (auto& p : pending)
            if (p.frame <= next) due.push_back(std::move(p.fn));
        // Looks at the frame alone, as the functions of these entries have already been moved
        // from. The test must stay the same as in the loop above, or an answer would be lost or an
        // emptied one kept.
        std::erase_if(pending, [next](const Pending& p) { return p.frame <= next; });
        for (auto& fn : due) Engine::Get().Post(std::move(fn));
    }
    // Answers still waiting are dropped without being called, so a caller must not count on a
    // callback for each request across a shutdown.
    void Shutdown() override {
        pending.clear();
        onScreen.reset();
        shown.clear();
    }
};

AdNetworkModule* Module() { return Engine::Exists() ? &Engine::Get().Module<AdNetworkModule>() : nullptr; }

// Delivered at the start of the frame `frames` frames after the current one:
// a request made inside frame F is answered at the start of frame F + frames,
// and one made between frames counts as made in the frame that just ended.
void Deliver(int frames, std::function<void()> fn) {
    // With no engine there is no frame to answer in, and the callback is dropped.
    AdNetworkModule* m = Module();
    if (!m) return;
    // One frame or less goes straight to Post. With 3, asked in frame 10, the entry is marked 13;
    // EndOfFrame of frame 12 finds 13 <= 13 and posts it, and it runs at the start of 13.
    if (frames <= 1)
        Engine::Get().Post(std::move(fn));
    else
        m->pending.push_back({Engine::Get().FrameCount() + static_cast<uint64_t>(frames), std::move(fn)});
}

// Consent is asked again at each request, so withdrawing it stops further loads even after the
// network has started. Each refusal adds to the count that RefusedRequests reports.
bool RequestAllowed(AdFormat format, const std::string& unitId) {
    if (S().started && Consent::CanRequestAds()) return true;
    ++S().refused;
    Log::Warning(std::string("[AdNetwork] Refused ") + ToString(format) + " request for '" + unitId + "': " +
                 (S().started ? "consent does not allow ad requests" : "the network has not started"));
    return false;
}

// A request made while the device has no network fails as a phone's would.
bool Offline() { return Platform::Reachability() == NetworkReachability::NotReachable; }
AdError NetworkError() { return AdError{2, "Network error."}; }

bool IsFullScreen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial ||
           f == AdFormat::AppOpen;
}

void LoadAny(AdFormat format, const std::string& unitId, AdLoadCallback callback) {
    // Recorded before any check, so Count also includes loads that are refused, offline or without
    // a callback.
    Record("load", format, unitId);
    if (!callback) return;
    if (!RequestAllowed(format, unitId)) {
        Deliver(1, [callback] { callback(nullptr, AdError{1, "Ad request refused: the network is not ready."}); });
        return;
    }
    AdUnitScript script = ScriptFor(unitId);
    // Being offline comes before the script: even a unit set to Never gets a network error.
    // Reachability is read at the request, not when the answer is delivered.
    if (Offline()) {
        Deliver(script.answerAfterFrames, [callback] { callback(nullptr, NetworkError()); });
        return;
    }
    switch (script.load) {
        // The callback is dropped here, so the caller hears nothing at all; this is how a request
        // that hangs is played.
        case AdFillMode::Never: return;
        case AdFillMode::NoFill:
            Deliver(script.answerAfterFrames, [callback] { callback(nullptr, AdError{3, "No fill."}); });
            return;
        case AdFillMode::Fill:
            // The ad is made at delivery, so serials follow the order of answers and not that of
            // requests.
            Deliver(script.answerAfterFrames, [callback, format, unitId, script] {
                callback(std::make_shared<Ad>(format, unitId, MakeInfo(script)), std::nullopt);
            });
            return;
    }
}

}  // namespace

// Changes an ad's screen state and queues its events for the next frame. Each queued event holds a
// weak pointer, so it neither keeps its target alive nor fires once the target is gone.
struct AdNetworkDetail {
    static void LeaveScreen(Ad& ad) {
        ad.onScreen_ = false;
        // The slot is cleared only if it holds this very ad, so an older ad leaving does not
        // remove a newer one. The reset may release the last reference, which is why the flag is
        // cleared first and callers that go on to use the ad hold a shared pointer.
        if (AdNetworkModule* m = Module())
            if (m->onScreen.get() == &ad) m->onScreen.reset();
    }
    static void Close(const std::shared_ptr<Ad>& ad) {
        Deliver(1, [weak = std::weak_ptr<Ad>(ad)] {
            auto a = weak.lock();
            // Checked at delivery: an ad hidden, destroyed or failed in the meantime raises no
            // closed event, and two queued closes raise one.
            if (!a || !a->onScreen_) return;
            LeaveScreen(*a);
            a->closed.Invoke();
        });
    }
    static void Reward(const std::shared_ptr<Ad>& ad) {
        Deliver(1, [weak = std::weak_ptr<Ad>(ad)] {
            auto a = weak.lock();
            if (a && a->onScreen_ && a->onReward_) a->onReward_(AdReward{});
        });
    }
    // Unlike Close, this does not ask whether the ad is on screen, since a refused Show must also
    // report its failure. Once it has run, a Reward or Close still waiting does nothing, while
    // Paid still fires.
    static void Fail(const std::shared_ptr<Ad>& ad, AdError error) {
        Deliver(1, [weak = std::weak_ptr<Ad>(ad), error] {
            auto a = weak.lock();
            if (!a) return;
            LeaveScreen(*a);
            a->showFailed.Invoke(error);
        });
    }
    // `pick` is a plain function pointer, so callers pass a lambda without captures and name T
    // outright; T could not be deduced from a lambda.
    template <class T>
    static void Raise(const std::shared_ptr<T>& target, Event<>& (*pick)(T&)) {
        Deliver(1, [weak = std::weak_ptr<T>(target), pick] {
            if (auto t = weak.lock()) pick(*t).Invoke();
        });
    }
    template <class T>
    static void Paid(const std::shared_ptr<T>& target, int64_t micros) {
        Deliver(1, [weak = std::weak_ptr<T>(target), micros] {
            if (auto t = weak.lock()) t->paid.Invoke(AdValue{micros, "USD"});
        });
    }
};

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::MediumRectangle: return "MediumRectangle";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
        case AdFormat::RewardedInterstitial: return "RewardedInterstitial";
        case AdFormat::AppOpen: return "AppOpen";
        case AdFormat::NativeOverlay: return "NativeOverlay";
    }
    return "Unknown";
}

// These words must match those ParseAdFillMode accepts, so that a mode survives being written and
// read back.
const char* ToString(AdFillMode mode) {
    switch (mode) {
        case AdFillMode::Fill: return "fill";
        case AdFillMode::NoFill: return "nofill";
        case AdFillMode::Never: return "never";
    }
    return "fill";
}

// Matches exact lower-case words. On any other text it returns false and leaves `out` as it was.
bool ParseAdFillMode(const std::string& text, AdFillMode& out) {
    if (text == "fill") out = AdFillMode::Fill;
    else if (text == "nofill") out = AdFillMode::NoFill;
    else if (text == "never") out = AdFillMode::Never;
    else return false;
    return true;
}

AdSize AdSize::AnchoredAdaptive(int width) {
    // Height is 15% of the width in whole units, held to 50..90: a width of 320 gives 48, raised
    // to 50; 400 gives 60; 728 gives 109, cut to 90.
    int height = std::clamp(width * 15 / 100, 50, 90);
    return {width, height};
}

// ---- ads ---------------------------------------------------------------------

Ad::Ad(AdFormat format, std::string unitId, ResponseInfo info)
    : format_(format), unitId_(std::move(unitId)), info_(std::move(info)), serial_(++S().serial) {}

// A native overlay can be shown again once it is off screen; a full-screen ad can be shown once in
// its life.
bool Ad::CanShow() const {
    if (destroyed_) return false;
    if (format_ == AdFormat::NativeOverlay) return !onScreen_;
    return !shown_;
}

void Ad::Show(std::function<void(const AdReward&)> onReward) {
    Record("show", format_, unitId_);
    // Needs the ad to be owned by a shared_ptr, as those from LoadAny are; otherwise this throws.
    auto self = shared_from_this();
    if (!CanShow()) {
        AdNetworkDetail::Fail(self, AdError{4, destroyed_ ? "The ad was destroyed." : "The ad was already shown."});
        return;
    }
    if (IsFullScreen(format_)) shown_ = true;
    onScreen_ = true;
    onReward_ = std::move(onReward);
    if (AdNetworkModule* m = Module()) {
        m->onScreen = self;
        std::erase_if(m->shown, [](const std::weak_ptr<Ad>& w) {
            auto a = w.lock();
            return !a || !a->onScreen_;
        });
        m->shown.push_back(self);
    }
    // Read afresh here, so a script changed between load and show decides what the show does,
    // while the response info keeps the script of the load.
    AdUnitScript script = ScriptFor(unitId_);
    if (script.openOnShow) AdNetworkDetail::Raise<Ad>(self, [](Ad& a) -> Event<>& { return a.opened; });
    if (script.failAfterOpen) AdNetworkDetail::Fail(self, AdError{5, "The ad failed to show."});
    if (script.rewardOnShow) AdNetworkDetail::Reward(self);
    if (script.paidOnShow) AdNetworkDetail::Paid(self, script.paidValueMicros);
    if (script.closeOnShow) AdNetworkDetail::Close(self);
}

void Ad::Render(const NativeTemplateStyle& style, AdPosition position) {
    Record("render", format_, unitId_);
}

// Leaves the screen without a closed event, and a close already queued then finds the ad off
// screen and is dropped.
void Ad::Hide() {
    Record("hide", format_, unitId_);
    AdNetworkDetail::LeaveScreen(*this);
}

void Ad::Destroy() {
    if (destroyed_) return;
    Record("destroy", format_, unitId_);
    destroyed_ = true;
    AdNetworkDetail::LeaveScreen(*this);
}

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position, bool mediumRectangle)
    : unitId_(std::move(unitId)), size_(size), position_(position), mrec_(mediumRectangle) {}

BannerView::~BannerView() = default;

void BannerView::Load() {
    Record("load", Format(), unitId_);
    // A view not owned by a shared_ptr gives null here, where shared_from_this would throw; the
    // load is then recorded but gets no answer.
    auto self = weak_from_this().lock();
    if (!self || destroyed_) return;
    if (!RequestAllowed(Format(), unitId_)) {
        Deliver(1, [weak = weak_from_this()] {
            if (auto v = weak.lock()) v->loadFailed.Invoke(AdError{1, "Ad request refused: the network is not ready."});
        });
        return;
    }
    AdUnitScript script = ScriptFor(unitId_);
    bool offline = Offline();
    if (script.load == AdFillMode::Never && !offline) return;
    Deliver(script.answerAfterFrames, [weak = weak_from_this(), script, offline] {
        auto v = weak.lock();
        if (!v || v->destroyed_) return;
        if (offline || script.load == AdFillMode::NoFill) {
            v->loadFailed.Invoke(offline ? NetworkError() : AdError{3, "No fill."});
            return;
        }
        // State and info are set before the event, so a handler can read them.
        v->loaded_ = true;
        v->info_ = MakeInfo(script);
        v->loaded.Invoke();
        // Visibility is read after the loaded handlers, so one that calls Show, Hide or Destroy
        // decides whether this is paid.
        if (script.paidOnShow && v->visible_) AdNetworkDetail::Paid(v, script.paidValueMicros);
    });
}

void BannerView::Show() {
    Record("show", Format(), unitId_);
    visible_ = true;
}

void BannerView::Hide() {
    Record("hide", Format(), unitId_);
    visible_ = false;
}

void BannerView::Destroy() {
    if (destroyed_) return;
    Record("destroy", Format(), unitId_);
    destroyed_ = true;
    visible_ = false;
}

// ---- the network ---------------------------------------------------------------

void AdNetwork::Initialize(std::function<void(std::optional<InitializationStatus>)> onDone) {
    S().records.push_back({"initialize", AdFormat::Banner, {}});
    if (!onDone) return;
    Deliver(S().initAfterFrames, [onDone] {
        // Read when the answer is due, so FailNextInitializations also affects a call already
        // waiting. With a count of 2, two answers carry nullopt and the third starts the network.
        if (S().failInits > 0) {
            --S().failInits;
            onDone(std::nullopt);
            return;
        }
        // Set before the callback, so that it can request ads at once, consent allowing.
        S().started = true;
        onDone(InitializationStatus{S().adapters});
    });
}

bool AdNetwork::IsStarted() { return S().started; }
// Stored for RaiseEventsOnMainThread to report; Deliver does not consult it, and events take the
// same path either way.
void AdNetwork::SetRaiseEventsOnMainThread(bool onMainThread) { S().raiseOnMain = onMainThread; }
void AdNetwork::SetPauseOnBackground(bool pause) { S().pauseOnBackground = pause; }

void AdNetwork::Load(AdFormat format, const std::string& unitId, AdLoadCallback callback) {
    // A wrong format is only logged: no record is made and the callback is not called.
    if (format == AdFormat::Banner || format == AdFormat::MediumRectangle || format == AdFormat::NativeOverlay) {
        Log::Error(std::string("[AdNetwork] ") + ToString(format) + " is not a full-screen format");
        return;
    }
    LoadAny(format, unitId, std::move(callback));
}

void AdNetwork::LoadNativeOverlay(const std::string& unitId, const NativeAdOptions& options, AdLoadCallback callback) {
    LoadAny(AdFormat::NativeOverlay, unitId, std::move(callback));
}

// ---- controls --------------------------------------------------------------------

void AdNetworkSim::SetDefaultMode(AdFillMode mode) { S().defaultMode = mode; }
void AdNetworkSim::SetDefaultAnswerAfterFrames(int frames) { S().defaultAnswerAfterFrames = std::max(1, frames); }
void AdNetworkSim::SetDefaultFailAfterOpen(bool fails) { S().defaultFailAfterOpen = fails; }
AdFillMode AdNetworkSim::DefaultMode() { return S().defaultMode; }
void AdNetworkSim::Script(const std::string& unitId, const AdUnitScript& script) { S().scripts[unitId] = script; }
void AdNetworkSim::ClearScripts() { S().scripts.clear(); }
void AdNetworkSim::SetAdapters(std::vector<AdapterStatus> adapters) { S().adapters = std::move(adapters); }
void AdNetworkSim::FailNextInitializations(int count) { S().failInits = count; }
void AdNetworkSim::SetInitializeAfterFrames(int frames) { S().initAfterFrames = frames; }

std::shared_ptr<Ad> AdNetworkSim::ShownAd() {
    AdNetworkModule* m = Module();
    return m ? m->onScreen : nullptr;
}
bool AdNetworkSim::HasShownAd() { return ShownAd() != nullptr; }

// True means the close was queued. The ad stays on screen until the next frame, so HasShownAd
// still answers true right after. The reward, fail and click controls below work the same way.
bool AdNetworkSim::CloseShownAd() {
    auto ad = ShownAd();
    if (!ad) return false;
    AdNetworkDetail::Close(ad);
    return true;
}
bool AdNetworkSim::RewardShownAd() {
    auto ad = ShownAd();
    if (!ad) return false;
    AdNetworkDetail::Reward(ad);
    return true;
}
bool AdNetworkSim::FailShownAd() {
    auto ad = ShownAd();
    if (!ad) return false;
    AdNetworkDetail::Fail(ad, AdError{5, "The ad failed to show."});
    return true;
}
bool AdNetworkSim::ClickShownAd() {
    auto ad = ShownAd();
    if (!ad) return false;
    AdNetworkDetail::Raise<Ad>(ad, [](Ad& a) -> Event<>& { return a.clicked; });
    return true;
}

int AdNetworkSim::OnScreenCount() {
    AdNetworkModule* m = Module();
    if (!m) return 0;
    return static_cast<int>(std::count_if(m->shown.begin(), m->shown.end(), [](const std::weak_ptr<Ad>& w) {
        auto a = w.lock();
        return a && a->IsOnScreen();
    }));
}

// A reference to the live list: iterators into it may be invalidated by the next recorded action.
const std::vector<AdNetworkRecord>& AdNetworkSim::Records() { return S().records; }
// An empty unit id counts the action over all units.
int AdNetworkSim::Count(const std::string& action, const std::string& unitId) {
    return static_cast<int>(std::count_if(S().records.begin(), S().records.end(), [&](const AdNetworkRecord& r) {
        return r.action == action && (unitId.empty() || r.unitId == unitId);
    }));
}
int AdNetworkSim::RefusedRequests() { return S().refused; }
bool AdNetworkSim::RaiseEventsOnMainThread() { return S().raiseOnMain; }
bool AdNetworkSim::PauseOnBackground() { return S().pauseOnBackground; }

// Also clears the started flag and restarts the serials, so response ids repeat from "sim-1" and
// Initialize is needed again. Answers already handed to Post are not in `pending` and are not
// withdrawn here.
void AdNetworkSim::Reset() {
    S() = SimState{};
    if (AdNetworkModule* m = Module()) {
        m->pending.clear();
        m->onScreen.reset();
        m->shown.clear();
    }
}

}  // namespace engine
