/*
 * Each enabling starts a routine that switches the target off and, after the wait, on again.
 */
#include "PelliorSDK/DeActiveAndActive.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

BW_REGISTER_COMPONENT(DeActiveAndActive);

void DeActiveAndActive::Fields(engine::FieldVisitor& v) { v.Field("ObjectTarget", ObjectTarget); }

void DeActiveAndActive::OnEnable() { StartRoutine(DeactivateThenReactivate()); }

engine::Routine DeActiveAndActive::DeactivateThenReactivate() {
    engine::Object* t = ObjectTarget.Get();
    if (!t) co_return;
    t->SetActive(false);
    co_await engine::WaitSeconds(kOffSeconds);
    // Fetched anew, since `t` would dangle if the target was destroyed during the wait.
    if (engine::Object* back = ObjectTarget.Get()) back->SetActive(true);
}
