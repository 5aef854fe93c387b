#pragma once
// A barrier of the hub that stays until enough bears are freed in all levels
// together; it shows the bears freed and the bears needed on its front, as
// texts standing in the world.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class TextMesh;
}

class LevelUnlock : public engine::Component {
public:
    int32_t UnlockValue = 0;
    engine::Ref<engine::TextMesh> TargetText;
    engine::Ref<engine::TextMesh> CurrentText;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
};
