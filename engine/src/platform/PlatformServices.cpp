/*
 * Simulates four independent services: app state changes, local notifications, the review flow and
 * settings screens. Each keeps its own process-wide state, and counters or lists record what was
 * asked of it. App state changes and review answers reach their callbacks through jobs posted to
 * the engine, while notifications and settings screens are recorded at once.
 */
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/platform/AppStateNotifier.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/ReviewFlow.h"
#include "engine/platform/SystemSettings.h"

namespace engine {

// ---- application state ----------------------------------------------------------

namespace {
struct AppStateData {
    Event<AppState> changed;
    int delivered = 0;
    bool listening = false;
};
AppStateData& AS() {
    static AppStateData s;
    return s;
}
}  // namespace

const char* ToString(AppState state) { return state == AppState::Foreground ? "Foreground" : "Background"; }

// Hooks into Platform's pause event on the first call, so pause changes before that call are
// neither passed on nor counted.
Event<AppState>& AppStateNotifier::StateChanged() {
    // The flag keeps later calls from adding a second listener, which would deliver each change
    // twice.
    if (!AS().listening) {
        AS().listening = true;
        Platform::PauseChanged().Add([](bool paused) {
            // Without an engine there is nowhere to post, so the change is dropped and not
            // counted.
            if (!Engine::Exists()) return;
            AppState state = paused ? AppState::Background : AppState::Foreground;
            Engine::Get().Post([state] {
                // Counted when the posted job runs, not when the pause happens, and counted even
                // if nobody listens to the event.
                ++AS().delivered;
                AS().changed.Invoke(state);
            });
        });
    }
    return AS().changed;
}

int AppStateNotifier::ChangesDelivered() { return AS().delivered; }

// ---- local notifications ---------------------------------------------------------

namespace {
struct NotificationState {
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledNotification> scheduled;
    int registers = 0;
    int cancels = 0;
    int nextId = 0;
};
NotificationState& NS() {
    static NotificationState s;
    return s;
}
}  // namespace

// A channel with a known id replaces the old one in place, so ids stay unique in the list. The
// counter goes up for replacements too.
void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    ++NS().registers;
    auto& list = NS().channels;
    auto it = std::find_if(list.begin(), list.end(), [&](const NotificationChannel& c) { return c.id == channel.id; });
    if (it != list.end())
        *it = channel;
    else
        list.push_back(channel);
}

// Needs the channel to be registered first; otherwise it logs an error, schedules nothing and
// returns -1.
int LocalNotifications::Send(const LocalNotification& notification, const std::string& channelId) {
    auto& list = NS().channels;
    if (std::none_of(list.begin(), list.end(), [&](const NotificationChannel& c) { return c.id == channelId; })) {
        Log::Error("[Notifications] No channel '" + channelId + "' is registered; notification dropped");
        return -1;
    }
    // Incrementing first makes 1 the first id, so an id can't be confused with the -1 of a failed
    // send.
    int id = ++NS().nextId;
    NS().scheduled.push_back({id, channelId, notification});
    return id;
}

// Channels and the id counter are kept, so notifications sent afterwards get fresh ids.
void LocalNotifications::CancelAllScheduled() {
    ++NS().cancels;
    NS().scheduled.clear();
}

const std::vector<NotificationChannel>& LocalNotifications::Channels() { return NS().channels; }
int LocalNotifications::RegisterCount() { return NS().registers; }
const std::vector<ScheduledNotification>& LocalNotifications::Scheduled() { return NS().scheduled; }
int LocalNotifications::CancelCount() { return NS().cancels; }
// Drops the channels as well and restarts ids at 1, so channels must be registered again before
// the next Send.
void LocalNotifications::Reset() { NS() = NotificationState{}; }

// ---- review flow -------------------------------------------------------------------

namespace {
struct ReviewState {
    ReviewErrorCode requestOutcome = ReviewErrorCode::NoError;
    ReviewErrorCode launchOutcome = ReviewErrorCode::NoError;
    int requests = 0;
    int launches = 0;
};
ReviewState& RS() {
    static ReviewState s;
    return s;
}

// Posts the result rather than calling back directly. The callback and result are stored in the
// job, so the caller's own copies need not outlive the call. An empty callback or an absent engine
// means no answer.
void Answer(std::function<void(const ReviewResult&)> cb, ReviewResult result) {
    if (!cb || !Engine::Exists()) return;
    Engine::Get().Post([cb = std::move(cb), result] { cb(result); });
}
}  // namespace

const char* ToString(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError: return "NoError";
        case ReviewErrorCode::NetworkError: return "NetworkError";
        case ReviewErrorCode::ServiceUnavailable: return "ServiceUnavailable";
        case ReviewErrorCode::InternalError: return "InternalError";
    }
    // Reached just by a value outside the enumerators, for example one made by a cast.
    return "NoError";
}

void ReviewFlow::Request(std::function<void(const ReviewResult&)> onDone) {
    ++RS().requests;
    ReviewResult r;
    r.error = RS().requestOutcome;
    r.isSuccessful = r.error == ReviewErrorCode::NoError;
    r.isDone = true;
    // The request count serves as the token. It was raised above, so a success carries at least 1,
    // and 0 is left to mark a failed request. If the first request fails and the second succeeds,
    // their tokens are 0 and 2.
    r.info.token = r.isSuccessful ? RS().requests : 0;
    Answer(std::move(onDone), r);
}

// A token of 0, as a failed Request hands out, yields InternalError whatever launch outcome is
// set. The attempt still counts as a launch.
void ReviewFlow::Launch(const ReviewInfo& info, std::function<void(const ReviewResult&)> onDone) {
    ++RS().launches;
    ReviewResult r;
    r.error = info.token == 0 ? ReviewErrorCode::InternalError : RS().launchOutcome;
    r.isSuccessful = r.error == ReviewErrorCode::NoError;
    r.isDone = true;
    r.info = info;
    Answer(std::move(onDone), r);
}

// Outcomes are read when Request or Launch is called, so changing one doesn't alter an answer
// already posted.
void ReviewSim::SetRequestOutcome(ReviewErrorCode code) { RS().requestOutcome = code; }
void ReviewSim::SetLaunchOutcome(ReviewErrorCode code) { RS().launchOutcome = code; }
int ReviewSim::Requests() { return RS().requests; }
int ReviewSim::Launches() { return RS().launches; }
void ReviewSim::Reset() { RS() = ReviewState{}; }

// ---- settings screens --------------------------------------------------------------

namespace {
std::vector<std::string>& OpenedScreens() {
    static std::vector<std::string> v;
    return v;
}
}  // namespace

// Each call is appended in order, and repeated actions are kept.
void SystemSettings::Open(const std::string& action) { OpenedScreens().push_back(action); }
const std::vector<std::string>& SystemSettings::Opened() { return OpenedScreens(); }
void SystemSettings::Reset() { OpenedScreens().clear(); }

}  // namespace engine
