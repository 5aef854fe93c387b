/*
 * Each enabling with a live target starts a routine that switches it off, waits and switches it on
 * again.
 */
#include "PelliorSDK/AutoDeactivateThenReactivate.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

BW_REGISTER_COMPONENT(AutoDeactivateThenReactivate);

void AutoDeactivateThenReactivate::Fields(engine::FieldVisitor& v) {
    v.Field("targetObject", targetObject);
    v.Field("delay", delay, {0, 3600});
}

void AutoDeactivateThenReactivate::OnEnable() {
    if (targetObject.Get()) StartRoutine(DeactivateThenReactivate());
}

engine::Routine AutoDeactivateThenReactivate::DeactivateThenReactivate() {
    if (engine::Object* t = targetObject.Get()) t->SetActive(false);
    co_await engine::WaitRealSeconds(delay);
    // Looked up again, because the target may have been destroyed during the wait.
    if (engine::Object* t = targetObject.Get()) t->SetActive(true);
}
