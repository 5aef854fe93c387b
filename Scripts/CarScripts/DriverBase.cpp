/*
 * Each frame either calls Drive or, while stopping is set, holds the car on the same object at
 * full brake without throttle or steering.
 */
#include "Scripts/CarScripts/DriverBase.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

BW_REGISTER_COMPONENT(DriverBase);

void DriverBase::Fields(engine::FieldVisitor& v) { v.Field("stopping", stopping); }

void DriverBase::SetUp() { _carController = GetObject()->GetComponent<CarControllerBase>(); }

void DriverBase::OnUpdate() {
    if (stopping)
        Stop();
    else
        Drive();
}

void DriverBase::Stop() {
    CarControllerBase* car = _carController.Get();
    // Without a car there is nothing to stop.
    if (!car) return;
    car->SetSteerInput(0);
    car->SetThrottleInput(0);
    car->SetBrakeInput(1);
}
