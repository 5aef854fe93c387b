#pragma once
// A floor button that brings a faded material in while the bear stands on it.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class FadeMaterial;

class TempleButton : public engine::Component {
public:
    engine::Ref<FadeMaterial> fade;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
