#pragma once
// A river's surface: its texture scrolls, and its current carries the bear
// while it swims in the water volume.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/render/Material.h"

class River : public engine::Component {
public:
    engine::Ref<engine::Renderer> _renderer;
    float offset = 0;
    // Texture lengths per second along the texture's second axis.
    float speed = 1;
    // The current in x and z, units per second.
    engine::Vector2 swimMovement;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnUpdate() override;
};
