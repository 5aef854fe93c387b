#pragma once
// A volume that kills the bear on entry (a pit, deep water).
#include "engine/core/Component.h"

class Deathzone : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};
