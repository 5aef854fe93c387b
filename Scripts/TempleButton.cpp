/*
 * Passes the player's steps on and off the trigger to a FadeMaterial: entering calls Show, leaving
 * calls Fade, and an empty reference does nothing.
 */
#include "Scripts/TempleButton.h"

#include "Scripts/FadeMaterial.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(TempleButton);

void TempleButton::Fields(engine::FieldVisitor& v) { v.Field("fade", fade); }

void TempleButton::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    if (FadeMaterial* f = fade.Get()) f->Show();
}

void TempleButton::OnTriggerExit(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    if (FadeMaterial* f = fade.Get()) f->Fade();
}
