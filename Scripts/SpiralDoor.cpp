/*
 * Plays the opening or closing clip as an object tagged "Player" enters or leaves the trigger, and
 * logs each as an analytics event.
 */
#include "Scripts/SpiralDoor.h"

#include "PelliorSDK/FirebaseManager.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(SpiralDoor);

void SpiralDoor::Play(const char* clip) {
    if (auto* anim = GetObject()->GetComponent<engine::LegacyAnimation>())
        anim->Play(clip);
    else
        engine::Log::Warning("SpiralDoor on '" + GetObject()->Path() + "': no LegacyAnimation to play " + clip);
    // Sent even when there was no animation to play, with the clip's name telling opening from
    // closing.
    if (FirebaseManager* fm = FirebaseManager::Instance()) fm->LogEvent("object_hit", {{"object_name", clip}});
}

void SpiralDoor::OnTriggerEnter(engine::Collider& other) {
    if (other.GetObject()->CompareTag("Player")) Play("spiral_door_open");
}

void SpiralDoor::OnTriggerExit(engine::Collider& other) {
    if (other.GetObject()->CompareTag("Player")) Play("spiral_door_close");
}
