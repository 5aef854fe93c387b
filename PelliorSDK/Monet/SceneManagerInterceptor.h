#pragma once
// Takes the place of the engine's scene-loading entry before the first scene
// loads, so that every load (by name or index, plain or asynchronous) starts
// a level session and is followed to its end by the scene-load watchdog.
// Installed by a start-up hook registered when the program starts.
#include <memory>

#include "engine/scene/SceneManager.h"

namespace Quarnet {

class SceneManagerInterceptor {
public:
    // When set, additive loads also start a level session.
    static inline bool AutoStartOnAdditive = false;

    static void Install();
    // The replacing entry: the load goes on through the engine's own loader.
    static std::shared_ptr<engine::AsyncLoad> LoadSceneAsyncByNameOrIndex(const engine::LoadRequest& request);
};

}  // namespace Quarnet
