#pragma once
// A door that blocks a passage until the bear comes with enough coins of the
// run; it then sinks into the ground and stays open for the rest of the run.
// Child 0 is the door body, child 2 carries the coin counter.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Text;
}

class CoinDoor : public engine::Component {
public:
    uint8_t doorCondition = 80;
    engine::Ref<engine::Text> doorDisplay;
    engine::ObjectRef door;
    bool doorIsOpening = false;
    // A door of this class opened during this run.
    static inline bool doorAlreadyOpened = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Writes the coins of the run into the counter of the scene's "Coin
    // Door", when that object is a coin door and no door has opened yet.
    static void ShowCoins(int coins);

private:
    engine::Routine OpenDoor();
    // The opening started: it never starts twice.
    bool opening_ = false;
    engine::ObjectRef displayObject_;
};
