#pragma once
// A carrier volume: the bear inside it rides whatever object it sits on.
#include "engine/core/Component.h"

class MovingPlateform : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
