#pragma once
// A caged bear. The bear's attack opens the cage while the player carries the
// cage's key or, for a cage without a key, has collected 125 coins or more in
// the run; opening stops the level timer, records the bear as freed with the
// best time and coins, and shows the results panel; its Close lets play and
// the level timer go on. Child 0 is the caged bear (with an animator), child 1
// the cage (an animation; two mesh parts).
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class BearCage : public engine::Component {
public:
    uint8_t Level = 1;
    uint8_t bearID = 0;
    // True: opened with the key of the same id; false: with coins.
    bool key = true;
    // Material name: the look of a cage already emptied.
    std::string transparentCage;
    engine::ObjectRef UI;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void EndGame();
    void TurnOff();
    void HideBear();

    // The stored "bear" key of this cage ("bear" + id + level).
    std::string FreedKey() const;

private:
    bool CanOpen(engine::Object* hit) const;
    void Open();
};
