#pragma once
// The pad at the end of a level: the bear stepping on it is thrown up by the
// pad's own camera shot and the hub is loaded.
#include "engine/core/Component.h"

class ReturnHub : public engine::Component {
public:
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void PropulsePlayer();
    void LoadLevel();

private:
    bool launched_ = false;
};
