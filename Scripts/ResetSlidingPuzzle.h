#pragma once
// A floor volume that sends a sliding puzzle's tiles back to their starting
// cells when the bear walks in.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class SlidingPuzzleManager;

class ResetSlidingPuzzle : public engine::Component {
public:
    engine::Ref<SlidingPuzzleManager> manager;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
};
