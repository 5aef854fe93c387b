#pragma once
// The coin door whose counter is a 3D text mesh: the same door, with its own
// opened-in-this-run flag. Nothing writes its counter; it keeps the text the
// scene gives it until it sinks.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class TextMesh;
}

class CoinDoor_TextMesh : public engine::Component {
public:
    uint8_t doorCondition = 80;
    engine::Ref<engine::TextMesh> doorDisplay;
    engine::ObjectRef door;
    bool doorIsOpening = false;
    // A door of this class opened during this run.
    static inline bool doorAlreadyOpened = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine OpenDoor();
    // The opening started: it never starts twice.
    bool opening_ = false;
    engine::ObjectRef displayObject_;
};
