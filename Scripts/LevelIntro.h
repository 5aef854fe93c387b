#pragma once
// Plays a level's intro cinematic on the first visit of the level; on later
// visits the in-play interface shows at once.
#include <cstdint>
#include <vector>

#include "Scripts/Cinematic.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class CinematicManager;

class LevelIntro : public engine::Component {
public:
    // The level number.
    int32_t id = 0;
    std::vector<Cinematic> introCinematic;
    engine::Ref<CinematicManager> manager;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
};
