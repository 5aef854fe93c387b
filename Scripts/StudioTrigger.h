#pragma once
// The hub's door to the hat viewer: the bear walking in loads "Studio".
#include "engine/core/Component.h"

class StudioTrigger : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};
