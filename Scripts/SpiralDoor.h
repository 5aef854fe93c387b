#pragma once
// A door that winds open while the bear is near and closes when it leaves.
#include "engine/core/Component.h"

class SpiralDoor : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void Play(const char* clip);
};
