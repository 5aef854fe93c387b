/*
 * Sends a tooltip key to the companion when the player enters, with isShowed blocking later
 * entries.
 */
#include "Scripts/TootipTrigger.h"

#include "Scripts/DodoraTooltip.h"

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(TootipTrigger);

void TootipTrigger::Fields(engine::FieldVisitor& v) {
    v.Field("tooltipText", tooltipText);
    v.Field("isShowed", isShowed);
}

void TootipTrigger::OnTriggerEnter(engine::Collider& other) {
    if (isShowed || !other.GetObject()->CompareTag("Player")) return;
    if (DodoraTooltip* companion = DodoraTooltip::instance.Get()) companion->ShowTooltip(tooltipText);
    // Set even when there is no companion, so that entry counts too.
    isShowed = true;
}
