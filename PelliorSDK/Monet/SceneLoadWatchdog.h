#pragma once
// Follows every scene load to its end and reports it as "scene_load": how
// long the load took and how long the ready scene waited for activation.
// Lives on its own object "[SceneLoadWatchdog]", which survives scene loads;
// each load is followed by a routine of its own, so overlapping loads are
// timed independently.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneManager.h"

namespace Quarnet {

class SceneLoadWatchdog : public engine::Component {
public:
    // Nullptr only while the engine quits.
    static SceneLoadWatchdog* Ensure();
    static void Track(std::shared_ptr<engine::AsyncLoad> operation, const std::string& sceneId,
                      engine::LoadMode mode, double startTime);

    void OnDestroy() override;

private:
    engine::Routine TrackRoutine(std::shared_ptr<engine::AsyncLoad> operation, std::string sceneId,
                                 engine::LoadMode mode, double t0);

    static inline engine::Ref<SceneLoadWatchdog> _instance;
};

}  // namespace Quarnet
