#pragma once
// The hub, from which the four levels are entered: places the bear by the
// tutorial state when the hub loads (or sends a first run to the intro), and
// shows the best coins and the health in the in-play interface. Owns the
// names and gold times of the eight caged bears.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

class HubManager : public engine::Component {
public:
    // By bear id 0 to 7, the same ids in every level.
    static inline const std::array<std::string, 8> bearNames = {"Dovra", "Pimsy", "Yarrel", "Grisby",
                                                               "Tavro", "Quibb", "Yorin",  "Marlo"};
    // Seconds.
    static inline const std::array<int32_t, 8> goldTimes = {90, 22, 28, 450, 90, 22, 28, 450};
    static constexpr int kBearCount = 8;

    void OnCreate() override;
    void OnStart() override;

private:
    bool leftForIntro_ = false;
};
