/*
 * Collects the timestamps and ad times of one session and turns them into a rounded result.
 * LoadLevel clears the state and notes the request, StartLevel notes the start of play, the ad
 * events add open time per kind, and EndLevel computes, reports and resets. An empty
 * _startCalledAt means that play has not begun, and ads opened then are ignored. At most one ad
 * counts as open at a time.
 */
#include "PelliorSDK/Monet/LevelSessionTracker.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Scripts/EngineLifetime.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(LevelSessionTracker);

namespace {

// Three decimals, halves to even (the default rounding mode).
double Round3(double v) { return std::nearbyint(v * 1000.0) / 1000.0; }

}  // namespace

const char* LevelSessionTracker::ToString(AdType type) {
    switch (type) {
        case AdType::Interstitial: return "Interstitial";
        case AdType::Rewarded: return "Rewarded";
        case AdType::RewardedInterstitial: return "RewardedInterstitial";
        case AdType::AppOpen: return "AppOpen";
        case AdType::NativeOverlay: return "NativeOverlay";
    }
    return "Interstitial";
}

LevelSessionTracker* LevelSessionTracker::Instance() {
    if (LevelSessionTracker* kept = _instance.Get()) return kept;
    return Ensure();
}

LevelSessionTracker* LevelSessionTracker::Ensure() {
    if (LevelSessionTracker* kept = _instance.Get()) return kept;
    if (!engine::Engine::Exists() || engine::Engine::Get().Quitting()) return nullptr;
    engine::Object* object = engine::Object::Create("[LevelSessionTracker]");
    // OnCreate of the new component sets _instance, which the return below then reads.
    object->AddComponent<LevelSessionTracker>();
    return _instance.Get();
}

double LevelSessionTracker::Now() { return engine::Time::RealNowPrecise(); }

void LevelSessionTracker::Fields(engine::FieldVisitor& v) {
    v.Field("logToConsole", logToConsole);
    v.Field("dontDestroyOnLoad", dontDestroyOnLoad);
}

void LevelSessionTracker::OnCreate() {
    if (LevelSessionTracker* kept = _instance.Get(); kept && kept != this) {
        engine::Object::Destroy(GetObject());
        return;
    }
    _instance = this;
    EngineLifetime::AtShutdown(&_instance, [] { _instance.Reset(); });
    if (dontDestroyOnLoad) GetObject()->KeepAcrossScenes();
    _adStats.fill(AdStats{});
}

void LevelSessionTracker::OnDestroy() {
    // A copy that destroys itself must not clear the reference to the kept tracker.
    if (_instance.Get() == this) _instance.Reset();
}

// _adShowingType can stay as it is, because it is read only while _adShowing is true.
void LevelSessionTracker::ResetSession() {
    _levelId.clear();
    _adShowing = false;
    _adOpenedAt = 0;
    _adTimeDuringPlay = 0;
    _loadCalledAt.reset();
    _startCalledAt.reset();
    _adStats.fill(AdStats{});
}

void LevelSessionTracker::LoadLevel(const std::string& levelId) {
    ResetSession();
    _levelId = levelId;
    _loadCalledAt = Now();
}

void LevelSessionTracker::StartLevel() {
    // Only the first start counts until the next reset, so a later call cannot shorten the play
    // time.
    if (_startCalledAt) return;
    _startCalledAt = Now();
}

void LevelSessionTracker::OnAdOpened(AdType type) {
    // An ad opened before play starts is not recorded, and its close then finds _adShowing false
    // and adds nothing.
    if (!_startCalledAt) return;
    double now = Now();
    // An ad still marked open is closed at the very instant the new one opens, so no second is
    // counted twice.
    if (_adShowing) CloseAd(_adShowingType, now);
    _adShowingType = type;
    _adShowing = true;
    _adOpenedAt = now;
}

void LevelSessionTracker::OnAdClosed(AdType type) {
    // The kind given at closing receives the count, as the ad network reports it.
    if (_adShowing) CloseAd(type, Now());
}

// The caller passes the closing time so that one clock reading can serve several uses. An ad
// opened at 12.0 and closed at 17.5 adds 5.5 s to both the total and its kind.
void LevelSessionTracker::CloseAd(AdType type, double closedAt) {
    _adShowing = false;
    if (!_startCalledAt) return;
    double d = std::max(0.0, closedAt - _adOpenedAt);
    _adTimeDuringPlay += d;
    AdStats& s = _adStats[static_cast<size_t>(type)];
    s.count += 1;
    s.seconds += d;
}

LevelSessionResult LevelSessionTracker::EndLevel() {
    // One reading ends both an ad still open and the session, so the ad cannot outlast the play
    // time.
    double closedAt = Now();
    if (_adShowing) CloseAd(_adShowingType, closedAt);

    double load = (_loadCalledAt && _startCalledAt) ? std::max(0.0, *_startCalledAt - *_loadCalledAt) : 0.0;
    double gross = _startCalledAt ? std::max(0.0, closedAt - *_startCalledAt) : 0.0;
    double adTotal = Round3(_adTimeDuringPlay);
    // Net time subtracts the already rounded ad total: a gross of 60.0004 s with 5.5004 s of ads
    // gives 60.0004 - 5.5 = 54.5004, reported as 54.5.
    double net = std::max(0.0, Round3(gross - adTotal));

    LevelSessionResult r;
    r.levelId = _levelId;
    r.loadSeconds = Round3(load);
    r.playSecondsGross = Round3(gross);
    r.playSecondsNet = net;
    r.adSecondsTotal = adTotal;
    // Kinds without ads get an entry with zeros too. The cast relies on the enum values running
    // from 0 to kAdTypeCount - 1.
    for (int i = 0; i < kAdTypeCount; ++i) {
        const AdStats& s = _adStats[static_cast<size_t>(i)];
        r.ads.push_back({ToString(static_cast<AdType>(i)), s.count, Round3(s.seconds)});
        r.adTotalCount += s.count;
    }
    r.startedAtRealtime = _startCalledAt;
    r.endedAtRealtime = closedAt;

    // Handlers run before the reset and can still read this session from the tracker. They must
    // not begin a new one here, since ResetSession below would wipe it.
    OnLevelEnded.Invoke(r);
    if (logToConsole) {
        nlohmann::ordered_json j;
        j["levelId"] = r.levelId;
        j["loadSeconds"] = r.loadSeconds;
        j["playSecondsGross"] = r.playSecondsGross;
        j["playSecondsNet"] = r.playSecondsNet;
        j["adSecondsTotal"] = r.adSecondsTotal;
        j["adTotalCount"] = r.adTotalCount;
        j["ads"] = nlohmann::ordered_json::array();
        for (const AdBreakdown& a : r.ads) j["ads"].push_back({{"type", a.type}, {"count", a.count}, {"seconds", a.seconds}});
        j["startedAtRealtime"] = r.startedAtRealtime ? nlohmann::ordered_json(*r.startedAtRealtime) : nullptr;
        j["endedAtRealtime"] = *r.endedAtRealtime;
        // The replace handler keeps a level id with invalid UTF-8 from making dump throw.
        engine::Log::Info("[LevelSessionTracker] Result\n" +
                          j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
    ResetSession();
    return r;
}
