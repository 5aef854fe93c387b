#pragma once
// Spins the children of a group of decorative coins about the vertical axis,
// each from its own random start angle.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

class CoinsAnimation : public engine::Component {
public:
    // Whole degrees, one per child.
    std::vector<int32_t> angles;

    void OnStart() override;
    void OnUpdate() override;
};
