#pragma once
// Scenes: a build list, loads by name or build index (single or additive,
// plain or asynchronous), and the two scene events. Every load passes
// through one replaceable loading entry.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {

enum class LoadMode : uint8_t { Single, Additive };

struct SceneInfo {
    SceneHandle handle = 0;
    std::string name;
    int buildIndex = -1;
    bool IsValid() const { return handle != 0; }
    bool operator==(const SceneInfo& o) const { return handle == o.handle; }
};

// An asynchronous load. With activation held, progress stops at 0.9 once
// the scene is ready and the switch waits until activation is allowed.
class AsyncLoad {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    // The scene could not be loaded (unknown or unreadable).
    bool Failed() const { return failed_; }
    bool AllowActivation() const { return allowActivation_; }
    void SetAllowActivation(bool allow) { allowActivation_ = allow; }
    const std::string& SceneName() const { return name_; }
    Event<>& Completed() { return completed_; }

private:
    friend class SceneLoading;
    std::string name_;
    int buildIndex_ = -1;
    LoadMode mode_ = LoadMode::Single;
    float progress_ = 0;
    double startedAt_ = 0;
    float loadTime_ = 0;
    bool async_ = false;
    bool allowActivation_ = true;
    bool done_ = false;
    bool failed_ = false;
    Event<> completed_;
};

struct LoadRequest {
    std::string name;     // empty when loading by index
    int buildIndex = -1;  // -1 when loading by name
    LoadMode mode = LoadMode::Single;
    bool async = false;
};

using LoadingEntry = std::function<std::shared_ptr<AsyncLoad>(const LoadRequest&)>;

class SceneManager {
public:
    static void SetBuildList(std::vector<std::string> sceneNames);
    static const std::vector<std::string>& BuildList();
    static int BuildIndexOf(std::string_view name);
    static bool HasScene(std::string_view name);
    // A scene given as text, in place of content/scenes/<name>.json (tests).
    static void SetSceneData(std::string name, std::string jsonText);

    // A plain load takes effect at the start of the next frame, so code after
    // the call still runs on the old scene.
    static void LoadScene(std::string_view name, LoadMode mode = LoadMode::Single);
    static void LoadScene(int buildIndex, LoadMode mode = LoadMode::Single);
    static std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string_view name, LoadMode mode = LoadMode::Single);
    static std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex, LoadMode mode = LoadMode::Single);

    // The engine's own loader, for an entry that takes the default's place.
    static std::shared_ptr<AsyncLoad> LoadDirect(const LoadRequest& request);
    static void SetLoadingEntry(LoadingEntry entry);
    static void ResetLoadingEntry();

    // Hooks run once, before the first scene loads (process-wide).
    static uint64_t AddStartupHook(std::function<void()> hook);
    static void RemoveStartupHook(uint64_t id);
    // Runs the start-up hooks, then loads build index 0 (or `name`) at once.
    static bool LoadFirstScene(std::string_view name = {});

    static SceneInfo ActiveScene();
    static bool SetActiveScene(const SceneInfo& scene);
    static std::vector<SceneInfo> LoadedScenes();
    static SceneInfo SceneOf(const Object* object);

    static Event<SceneInfo, LoadMode>& SceneLoaded();
    static Event<SceneInfo, SceneInfo>& ActiveSceneChanged();

    // Simulated load time of asynchronous loads, in real seconds.
    static void SetSimulatedLoadTime(float seconds);
    // Test-only: activation never happens while set.
    static void SetActivationStall(bool stall);
    // Back to a new process's scene state (tests): no scenes given as text,
    // no build list, the engine's own loader, the default load time, no
    // stall. Start-up hooks and section handlers stay.
    static void ResetScenes();

    // Scene-level data sections ("physics", "navigation") are handed to
    // their module once the objects exist, before any creation step.
    using SectionHandler = std::function<void(SceneHandle, const nlohmann::json&, const std::string& file)>;
    static void SetSectionHandler(std::string section, SectionHandler handler);
};

}  // namespace engine
