#pragma once
// A training dummy. The tutorial one (tagged "TutorialDummy") rocks back on a
// hit and rights itself where it stood; the others flash red and fly off.
#include "engine/core/Component.h"

class Dummy : public engine::Component {
public:
    static constexpr float kPush = 800;

    Dummy();
    void OnTriggerEnter(engine::Collider& other) override;
    // White again; called by name a second after the last hit.
    void ResetColor();

private:
    void SetColour(const engine::Color& c);
};
