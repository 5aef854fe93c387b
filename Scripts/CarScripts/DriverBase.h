#pragma once
// Whoever drives a car: every frame it either drives or stops the chassis
// on the same object.
#include "Scripts/CarScripts/CarControllerBase.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class DriverBase : public engine::Component {
public:
    engine::Ref<CarControllerBase> _carController;
    bool stopping = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() final { SetUp(); }
    void OnUpdate() override;

    CarControllerBase* CarController() const { return _carController.Get(); }
    bool Stopping() const { return stopping; }
    void SetStopping(bool value) { stopping = value; }

protected:
    virtual void SetUp();
    virtual void Drive() {}
    virtual void Stop();
};
