/*
 * Simulates remote configuration as a chain of value sets: server values are copied to a fetched
 * set by Fetch, and that set becomes active through Activate. Getters look in the active set
 * first, then in the defaults. Activated values are written to a file and loaded again when the
 * module is constructed. Completion callbacks are posted to the engine, although the state has
 * already changed by the time the call returns.
 */
#include "engine/platform/RemoteConfigService.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/platform/Platform.h"
#include "engine/resource/Json.h"
#include "engine/store/FileSystem.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;


struct RemoteState : EngineModule {
    Values defaults;
    Values server;
    // Empty optional means nothing awaits activation. That differs from a fetched set with no
    // entries, which Activate accepts and which clears the active values.
    std::optional<Values> fetched;
    double fetchedAt = 0;
    Values active;
    bool fetchFails = false;
    bool writable = true;
    std::vector<std::string> calls;

    // Loading runs in the constructor body, after the member initializers, so they can't overwrite
    // what was loaded.
    RemoteState() { LoadStored(); }

    std::string StoredFile() const { return Files::Join(DataFolder::Path(), RemoteConfigService::kFileName); }

    void LoadStored() {
        std::string file = StoredFile();
        std::string text;
        if (Files::ReadStored(file, text, writable, "Remote configuration") != Files::Stored::Read) return;
        std::optional<nlohmann::json> parsed = Json::Parse(text, "remote configuration file " + file);
        // A failed parse becomes a null value, so the object check below handles both unparsable
        // text and JSON of the wrong shape.
        const nlohmann::json j = parsed ? std::move(*parsed) : nlohmann::json();
        if (!j.is_object()) {
            Log::Error("Remote configuration file " + file + " is malformed; starting without activated values");
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            // One unusable entry is skipped and the rest still load.
            if (!it->is_string()) {
                Log::Error("Remote configuration file " + file + ": value of '" + TextUtil::Escaped(it.key()) +
                           "' is not text; ignored");
                continue;
            }
            active[it.key()] = it->get<std::string>();
        }
    }

    // Writes the whole active set, so keys that are no longer active disappear from the file.
    void Store() const {
        // A stored file this run cannot read or replace stays as found.
        if (!writable) return;
        std::string folder = DataFolder::Path();
        if (!Files::EnsureFolder(folder)) return;
        nlohmann::json j = nlohmann::json::object();
        for (const auto& [k, v] : active) j[k] = v;
        // The replace handler substitutes invalid UTF-8 in a value; the default handler would
        // throw from dump. The atomic write is meant to keep a half-written file from taking the
        // old one's place.
        Files::WriteTextAtomic(Files::Join(folder, RemoteConfigService::kFileName),
                               j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
    }

    // The active value, else the default.
    const std::string* Lookup(std::string_view key) const {
        // The result points into the map, so it must not be kept across an Activate or another
        // change to these values.
        if (auto it = active.find(key); it != active.end()) return &it->second;
        if (auto it = defaults.find(key); it != defaults.end()) return &it->second;
        return nullptr;
    }
    const std::string* Default(std::string_view key) const {
        auto it = defaults.find(key);
        return it == defaults.end() ? nullptr : &it->second;
    }
};

RemoteState& S() { return Engine::Get().Module<RemoteState>(); }

// Matching is exact and case-sensitive: "True" or "yes" gives no value.
std::optional<bool> ParseBool(const std::string& v) {
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return std::nullopt;
}

// Accepts a decimal number that reaches the end of the text. "42" gives 42, while "42x" stops at
// the x and gives nothing.
std::optional<int64_t> ParseInt(const std::string& v) {
    if (v.empty()) return std::nullopt;
    // strtoll sets errno on overflow but doesn't clear it on success, so an old error would make a
    // good number look bad.
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    if (errno != 0 || end != v.c_str() + v.size()) return std::nullopt;
    return static_cast<int64_t>(n);
}

// Falls back in steps: the active value, then the default, then T{}. With active "abc" and default
// "5", an integer read logs an error and returns 5. A key found in neither set returns T{} without
// a log entry.
template <class T>
T Read(const std::string& key, std::optional<T> (*parse)(const std::string&), const char* kind) {
    RemoteState& s = S();
    const std::string* v = s.Lookup(key);
    if (!v) return T{};
    if (auto parsed = parse(*v)) return *parsed;
    Log::Error("Remote configuration value of '" + key + "' is not " + kind + "; using its default");
    if (const std::string* d = s.Default(key))
        if (auto parsed = parse(*d)) return *parsed;
    return T{};
}

}  // namespace

// Merges into the existing defaults: a later pair with the same key wins, and keys not named here
// stay.
void RemoteConfigService::SetDefaults(const std::vector<std::pair<std::string, std::string>>& defaults,
                                      std::function<void()> done) {
    RemoteState& s = S();
    s.calls.push_back("SetDefaults");
    for (const auto& [k, v] : defaults) s.defaults[k] = v;
    Engine::Get().Post([done = std::move(done)] {
        if (done) done();
    });
}

void RemoteConfigService::Fetch(double cacheAgeSeconds, std::function<void(bool)> done) {
    RemoteState& s = S();
    s.calls.push_back("Fetch");
    double now = Time::RealNowPrecise();
    bool ok = true;
    // The cache is the set still awaiting activation. Fetched at 100 with an age limit of 60, it
    // is reused at 130 but not at 160. An age of 0 always fetches again, and so does the first
    // Fetch after an Activate, which empties the set. A cached hit succeeds even when offline.
    bool cached = s.fetched && cacheAgeSeconds > 0 && now - s.fetchedAt < cacheAgeSeconds;
    if (!cached) {
        // Like a phone's, a fetch needs the network: offline it fails and
        // leaves the activated values as they were.
        if (s.fetchFails || Platform::Reachability() == NetworkReachability::NotReachable) {
            // A set fetched earlier and its timestamp also stay, so it can still be activated.
            ok = false;
        } else {
            s.fetched = s.server;
            s.fetchedAt = now;
        }
    }
    Engine::Get().Post([ok, done = std::move(done)] {
        if (done) done(ok);
    });
}

void RemoteConfigService::Activate(std::function<void(bool)> done) {
    RemoteState& s = S();
    s.calls.push_back("Activate");
    bool activated = false;
    if (s.fetched) {
        s.active = *s.fetched;
        // Each fetched set is activated once; another Activate without a new Fetch reports false
        // and leaves the active values alone.
        s.fetched.reset();
        s.Store();
        activated = true;
    }
    Engine::Get().Post([activated, done = std::move(done)] {
        if (done) done(activated);
    });
}

bool RemoteConfigService::GetBool(const std::string& key) { return Read<bool>(key, &ParseBool, "true or false"); }
int64_t RemoteConfigService::GetInt64(const std::string& key) {
    return Read<int64_t>(key, &ParseInt, "a whole number");
}
// Needs no parsing, so there is no fallback for malformed text; an unknown key gives an empty
// string.
std::string RemoteConfigService::GetString(const std::string& key) {
    const std::string* v = S().Lookup(key);
    return v ? *v : std::string();
}

// Getters don't see this until a Fetch copies the server values and an Activate follows.
void RemoteConfigService::SetServerValue(const std::string& key, const std::string& value) { S().server[key] = value; }
void RemoteConfigService::ClearServerValues() { S().server.clear(); }
void RemoteConfigService::SetFetchFails(bool fails) { S().fetchFails = fails; }
const std::vector<std::string>& RemoteConfigService::Calls() { return S().calls; }

}  // namespace engine
