#pragma once
// A trigger volume that plays a cinematic queue when the bear walks in, puts
// the bear at a set spot and reports a tutorial step; it plays once per scene
// load, or once per run when marked so.
#include <string>
#include <vector>

#include "Scripts/Cinematic.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class CinematicTrigger : public engine::Component {
public:
    std::vector<Cinematic> cinematics;
    engine::Vector3 newPlayerPosition;
    // Degrees about the vertical axis.
    float newPlayerAngle = 0;
    std::string endInvoke;
    // Object names of the triggers that must not play again in this run.
    static inline std::vector<std::string> alreadyPlayed;
    bool dontPlayAgain = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
