#pragma once
// A lever the bear switches by touching it: it plays its cinematic, or else
// lowers its blocks by one unit (raises them on the way back), and shows its
// state on its own animator and on the device it drives.
#include <vector>

#include "Scripts/Cinematic.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
}

class Lever : public engine::Component {
public:
    engine::Ref<engine::Animator> anim;
    bool isActive = false;
    engine::Ref<engine::Animator> outputAnimator;
    // An empty caption means no cinematic.
    Cinematic cinematic;
    std::vector<engine::ObjectRef> itemCube;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;

    // Called by the player's contact handling on touching a "Lever" volume.
    void Trigger();
};
