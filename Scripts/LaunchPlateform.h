#pragma once
// A launch pad of the hub. Entering it opens the Start Level popup with the
// level's freed bears; GO plays the pad's launch, throws the bear up and
// loads the level.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

class LaunchPlateform : public engine::Component {
public:
    // A launch is running: the bear is not simulated and no popup opens.
    static inline bool animateActive = false;

    std::string levelName;
    // The level number of the per-bear keys.
    int32_t ID = 0;
    // Sprite of the level's preview.
    std::string img;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;

    void EnablePopup();
    void StartPlateform();
    void PropulsePlayer();
    void LoadLevel();

private:
    engine::Subscription goBinding_, cancelBinding_;
};
