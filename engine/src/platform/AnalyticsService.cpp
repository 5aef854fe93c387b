/*
 * Keeps analytics events and user properties in a bounded in-memory history and, when a sink is
 * set, hands each one over as a single line of JSON. Events and properties share one path: a
 * history slot is filled first, and the text is then built from that slot. The dependency check
 * does no probing; it answers with a preset status through the engine's post queue after a set
 * number of frames. All state lives in one engine module.
 */
#include "engine/platform/AnalyticsService.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/RecycledHistory.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

constexpr size_t kMaxRecords = 50000;

struct AnalyticsState : EngineModule {
    DependencyStatus checkResult = DependencyStatus::Available;
    int checkDelayFrames = 1;
    int checks = 0;
    bool collectionEnabled = false;
    RecycledHistory<AnalyticsRecord> records{kMaxRecords};
    std::function<void(const std::string&)> sink;
};

AnalyticsState& S() { return Engine::Get().Module<AnalyticsState>(); }

// Re-posts itself so that the answer comes `frames` frame starts later.
void PostAfterFrames(int frames, std::function<void()> fn) {
    // With frames = 3 the first post carries 2, the second carries 1, and that one posts fn
    // itself: three posts in all. Zero or a negative count acts as 1, so fn still goes through one
    // post.
    if (frames <= 1) {
        Engine::Get().Post(std::move(fn));
        return;
    }
    Engine::Get().Post([frames, fn = std::move(fn)]() mutable { PostAfterFrames(frames - 1, std::move(fn)); });
}

// Filled in place over a dropped record's storage: an event allocates
// nothing once the kept records have come round.
void Record(AnalyticsRecord::Kind kind, const std::string& name, const TextParameters* parameters,
            const std::string* value) {
    AnalyticsState& s = S();
    // The slot may still hold an older record, so every field has to be written below. The field
    // that this kind does not carry is cleared, or an old event's parameters would show up under a
    // user property.
    AnalyticsRecord& r = s.records.Next();
    r.kind = kind;
    r.name.assign(name);
    if (parameters) r.parameters = *parameters;
    else r.parameters.clear();
    if (value) r.value.assign(*value);
    else r.value.clear();
    r.realTime = Time::RealNowPrecise();
    r.frame = Time::FrameCount();
    if (s.sink) {
        nlohmann::ordered_json j;
        j["t"] = r.realTime;
        j["frame"] = r.frame;
        if (r.kind == AnalyticsRecord::Kind::Event) {
            j["event"] = r.name;
            // Starting from an explicit object makes an event without parameters come out as {}
            // and not as null.
            nlohmann::ordered_json params = nlohmann::ordered_json::object();
            for (const auto& [k, v] : r.parameters) params[k] = v;
            j["params"] = std::move(params);
        } else {
            j["user_property"] = r.name;
            j["value"] = r.value;
        }
        // Invalid UTF-8 in a parameter is replaced rather than thrown.
        s.sink(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
}

}  // namespace

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

void AnalyticsService::CheckDependencies(std::function<void(DependencyStatus)> done) {
    AnalyticsState& s = S();
    ++s.checks;
    // The status is read at the call, so a SetCheckResult made while the answer is waiting affects
    // later checks only. The count also goes up here, before done has run.
    DependencyStatus status = s.checkResult;
    PostAfterFrames(s.checkDelayFrames, [status, done = std::move(done)] {
        if (done) done(status);
    });
}

void AnalyticsService::SetCollectionEnabled(bool enabled) { S().collectionEnabled = enabled; }

void AnalyticsService::LogEvent(const std::string& name, const TextParameters& parameters) {
    Record(AnalyticsRecord::Kind::Event, name, &parameters, nullptr);
}

void AnalyticsService::SetUserProperty(const std::string& key, const std::string& value) {
    Record(AnalyticsRecord::Kind::UserProperty, key, nullptr, &value);
}

void AnalyticsService::SetCheckResult(DependencyStatus status) { S().checkResult = status; }
// Values below 1 are raised to 1, and CheckDelayFrames reports the raised value.
void AnalyticsService::SetCheckDelayFrames(int frames) { S().checkDelayFrames = std::max(1, frames); }
int AnalyticsService::CheckDelayFrames() { return S().checkDelayFrames; }
void AnalyticsService::SetEventsSink(std::function<void(const std::string&)> sink) { S().sink = std::move(sink); }

// Refers to the live history: later logging or ClearRecords changes what the caller sees, so copy
// it to keep a snapshot.
const std::vector<AnalyticsRecord>& AnalyticsService::Records() { return S().records.Items(); }

std::vector<std::string> AnalyticsService::EventNames() {
    std::vector<std::string> out;
    // User properties are skipped, and a name logged twice appears twice.
    for (const auto& r : S().records.Items())
        if (r.kind == AnalyticsRecord::Kind::Event) out.push_back(r.name);
    return out;
}

int AnalyticsService::DependencyChecks() { return S().checks; }
bool AnalyticsService::CollectionEnabled() { return S().collectionEnabled; }
void AnalyticsService::ClearRecords() { S().records.Clear(); }

}  // namespace engine
