#pragma once
// The simulated hosted analytics service: a dependency check, events with
// text parameters and user properties. Answers arrive through the engine's
// main-thread queue, never inside the call. Everything that reaches the
// service is recorded for tests and, when a sink is set, written to it as
// one JSON object a line, in the order received.
//
// State belongs to the current engine run; every call needs an engine.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class DependencyStatus : uint8_t {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableOther,
};

const char* ToString(DependencyStatus status);

using TextParameters = std::vector<std::pair<std::string, std::string>>;

struct AnalyticsRecord {
    enum class Kind : uint8_t { Event, UserProperty };
    Kind kind = Kind::Event;
    // The event's name, or the user property's key.
    std::string name;
    TextParameters parameters;
    // The user property's value.
    std::string value;
    double realTime = 0;
    uint64_t frame = 0;
};

class AnalyticsService {
public:
    // The name the game prints in its start-up lines.
    static const char* Name() { return "Analytics"; }

    // Answers `done` on the main thread, `CheckDelayFrames()` frames later
    // (at least one), with the status set by SetCheckResult.
    static void CheckDependencies(std::function<void(DependencyStatus)> done);
    static void SetCollectionEnabled(bool enabled);
    static void LogEvent(const std::string& name, const TextParameters& parameters = {});
    static void SetUserProperty(const std::string& key, const std::string& value);

    // Driving the simulation.
    static void SetCheckResult(DependencyStatus status);
    static void SetCheckDelayFrames(int frames);
    static int CheckDelayFrames();
    // Receives every event and user property as one JSON line, e.g.
    //   {"t":1.25,"frame":75,"event":"app_start","params":{"app_version":"1.0.0"}}
    //   {"t":3.5,"frame":210,"user_property":"ads_count","value":"3"}
    // "t" is the engine's real time in seconds. An empty function removes it.
    static void SetEventsSink(std::function<void(const std::string& jsonLine)> sink);

    // What the service was asked. The most recent records are kept (a
    // bounded number), oldest dropped first.
    static const std::vector<AnalyticsRecord>& Records();
    // Only the events, by name, in order.
    static std::vector<std::string> EventNames();
    static int DependencyChecks();
    static bool CollectionEnabled();
    static void ClearRecords();
};

}  // namespace engine
