#pragma once
// The simulated remote-configuration service: registered defaults, a fetch
// from the simulated server (succeeding or failing), activation of the
// fetched values, typed reads. Activated values are kept in the data folder
// ("remote_config.json") and are active again in the next run until a new
// activation. Every step answers through the main-thread queue.
//
// A read answers, in this order: the active value, the registered default,
// else the type's zero. A value that does not read as the asked type is
// logged with its key and answers the default instead.
//
// State belongs to the current engine run; every call needs an engine.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class RemoteConfigService {
public:
    static constexpr const char* kFileName = "remote_config.json";

    static void SetDefaults(const std::vector<std::pair<std::string, std::string>>& defaults,
                            std::function<void()> done);
    // A cache age of 0 always asks the server; otherwise values fetched less
    // than that many real seconds ago are reused. `done(true)` on success.
    static void Fetch(double cacheAgeSeconds, std::function<void(bool ok)> done);
    // Makes the last fetched values active (and stores them). `done(true)`
    // when there were fetched values to activate.
    static void Activate(std::function<void(bool activated)> done);

    static bool GetBool(const std::string& key);
    static int64_t GetInt64(const std::string& key);
    static std::string GetString(const std::string& key);

    // Driving the simulation: the server's values (the runner's --remote)
    // and whether fetches fail.
    static void SetServerValue(const std::string& key, const std::string& value);
    static void ClearServerValues();
    static void SetFetchFails(bool fails);

    // What the service was asked, in order: "SetDefaults", "Fetch", "Activate".
    static const std::vector<std::string>& Calls();
};

}  // namespace engine
