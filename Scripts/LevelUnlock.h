#pragma once
// A barrier of the hub that stays until enough bears are freed in all levels
// together; it shows the bears needed and the bears freed.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Text;
}

class LevelUnlock : public engine::Component {
public:
    int32_t UnlockValue = 0;
    engine::Ref<engine::Text> TargetText;
    engine::Ref<engine::Text> CurrentText;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
};
