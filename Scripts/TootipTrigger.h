#pragma once
// Has the companion show a tooltip the first time the bear walks in, once
// per scene load.
#include <string>

#include "engine/core/Component.h"

class TootipTrigger : public engine::Component {
public:
    // Localisation key.
    std::string tooltipText;
    bool isShowed = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
};
