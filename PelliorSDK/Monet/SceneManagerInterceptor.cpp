/*
 * Routes scene loads through a function that opens a level session, passes the request to the
 * engine's own loader and hands the operation to the watchdog.
 */
#include "PelliorSDK/Monet/SceneManagerInterceptor.h"

#include <string>

#include "PelliorSDK/Monet/LevelSessionTracker.h"
#include "PelliorSDK/Monet/SceneLoadWatchdog.h"
#include "engine/time/Time.h"

namespace Quarnet {

namespace {
// Every program that links the game times its scene loads.
[[maybe_unused]] const bool installedAtStartup = [] {
    // The initializer runs during static initialization, purely for this registration.
    engine::SceneManager::AddStartupHook(&SceneManagerInterceptor::Install);
    return true;
}();
}  // namespace

void SceneManagerInterceptor::Install() {
    engine::SceneManager::SetLoadingEntry(&SceneManagerInterceptor::LoadSceneAsyncByNameOrIndex);
    SceneLoadWatchdog::Ensure();
}

std::shared_ptr<engine::AsyncLoad> SceneManagerInterceptor::LoadSceneAsyncByNameOrIndex(
    const engine::LoadRequest& request) {
    // A request without a name is identified by its index, so build index 3 becomes "#3".
    std::string sceneId = request.name.empty() ? "#" + std::to_string(request.buildIndex) : request.name;
    // The clock is read before LoadDirect, so time spent inside that call counts towards the load.
    double t0 = engine::Time::RealNowPrecise();
    if (LevelSessionTracker* tracker = LevelSessionTracker::Instance()) tracker->LoadLevel(sceneId);
    std::shared_ptr<engine::AsyncLoad> operation = engine::SceneManager::LoadDirect(request);
    SceneLoadWatchdog::Track(operation, sceneId, request.mode, t0);
    return operation;
}

}  // namespace Quarnet
