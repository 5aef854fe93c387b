/*
 * Times scene loads by polling them from routines on a single kept component. Track makes sure
 * that the component exists and starts one routine per load; the routine waits for the end, logs
 * the timings, starts the level session where the mode calls for it, and sends the analytics
 * event. Failed loads end with a warning and neither start a session nor send an event.
 */
#include "PelliorSDK/Monet/SceneLoadWatchdog.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "PelliorSDK/FirebaseManager.h"
#include "PelliorSDK/Monet/LevelSessionTracker.h"
#include "PelliorSDK/Monet/SceneManagerInterceptor.h"
#include "PelliorSDK/TimeFormatUtil.h"
#include "Scripts/EngineLifetime.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

using Quarnet::SceneLoadWatchdog;
BW_REGISTER_COMPONENT(SceneLoadWatchdog);

namespace Quarnet {

namespace {
const char* ModeName(engine::LoadMode mode) { return mode == engine::LoadMode::Single ? "Single" : "Additive"; }
}  // namespace

SceneLoadWatchdog* SceneLoadWatchdog::Ensure() {
    if (SceneLoadWatchdog* kept = _instance.Get()) return kept;
    if (!engine::Engine::Exists() || engine::Engine::Get().Quitting()) return nullptr;
    // A watchdog already present in a scene is adopted before a new object is made; either way it
    // is then kept across scene loads.
    if (SceneLoadWatchdog* found = engine::Object::FindFirst<SceneLoadWatchdog>()) {
        _instance = found;
    } else {
        engine::Object* object = engine::Object::Create("[SceneLoadWatchdog]");
        _instance = object->AddComponent<SceneLoadWatchdog>();
    }
    _instance->GetObject()->KeepAcrossScenes();
    EngineLifetime::AtShutdown(&_instance, [] { _instance.Reset(); });
    return _instance.Get();
}

void SceneLoadWatchdog::OnDestroy() {
    if (_instance.Get() == this) _instance.Reset();
}

void SceneLoadWatchdog::Track(std::shared_ptr<engine::AsyncLoad> operation, const std::string& sceneId,
                              engine::LoadMode mode, double startTime) {
    // Without an operation, or while the engine quits, the load simply goes unreported.
    if (!operation) return;
    SceneLoadWatchdog* watchdog = Ensure();
    if (!watchdog) return;
    watchdog->StartRoutine(watchdog->TrackRoutine(std::move(operation), sceneId, mode, startTime));
}

// The operation and scene id are taken by value because the routine outlives the call that started
// it. With t0 = 100.0, readiness seen at 101.2 and the end at 103.0, it reports a load of 3.0 s
// and an activation delay of 1.8 s.
engine::Routine SceneLoadWatchdog::TrackRoutine(std::shared_ptr<engine::AsyncLoad> operation, std::string sceneId,
                                                engine::LoadMode mode, double t0) {
    bool reached09 = false;
    double tAt09 = 0;
    while (!operation->IsDone()) {
        // A scene that cannot be loaded never finishes: nothing to report.
        if (operation->Failed()) {
            engine::Log::Warning("[SceneLoad] '" + sceneId + "' could not be loaded; not reported.");
            co_return;
        }
        // A held load stops at 0.9: this marks the moment it was ready.
        if (!reached09 && operation->Progress() >= 0.89f) {
            reached09 = true;
            tAt09 = engine::Time::RealNowPrecise();
        }
        co_await engine::NextFrame();
    }
    // A load that is done and failed at once leaves the loop without passing the check inside it.
    if (operation->Failed()) {
        engine::Log::Warning("[SceneLoad] '" + sceneId + "' could not be loaded; not reported.");
        co_return;
    }
    double now = engine::Time::RealNowPrecise();
    double loadSeconds = std::max(0.0, now - t0);
    float activationDelay = reached09 ? std::max(0.0f, static_cast<float>(now - tAt09)) : 0.0f;

    char buf[256];
    std::snprintf(buf, sizeof buf, "' loaded in %.1f ms (%.3f s). activationDelay=%.3f s, mode=%s",
                  loadSeconds * 1000.0, loadSeconds, static_cast<double>(activationDelay), ModeName(mode));
    // The scene id is joined outside the fixed buffer, so a long one is not cut off.
    engine::Log::Info("[SceneLoad] '" + sceneId + buf);

    // The level starts only now, so waiting for activation counts as load time and not as play
    // time. Additive loads start it only when AutoStartOnAdditive is set.
    if (mode == engine::LoadMode::Single || SceneManagerInterceptor::AutoStartOnAdditive)
        if (LevelSessionTracker* tracker = LevelSessionTracker::Instance()) tracker->StartLevel();

    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->LogEvent("scene_load", {{"scene_id", sceneId},
                                           {"load_seconds", TimeFormatUtil::ToHms(loadSeconds, true)},
                                           {"activation_delay", TimeFormatUtil::ToHms(activationDelay, true)},
                                           {"mode", ModeName(mode)}});
}

}  // namespace Quarnet
