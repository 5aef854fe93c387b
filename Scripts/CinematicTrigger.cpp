/*
 * Starts a queue on the scene's cinematic manager when an object tagged Player enters, then moves
 * the bear, logs the step and destroys its own object. The static name list links one scene load
 * to the next: entering adds to it, and the start of a later load reads it.
 */
#include "Scripts/CinematicTrigger.h"

#include <algorithm>

#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/EngineLifetime.h"
#include "Scripts/PlayerController.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(CinematicTrigger);

using engine::Object;

void CinematicTrigger::Fields(engine::FieldVisitor& v) {
    v.Field("cinematics", cinematics);
    v.Field("newPlayerPosition", newPlayerPosition);
    v.Field("newPlayerAngle", newPlayerAngle);
    v.Field("endInvoke", endInvoke);
    v.Field("dontPlayAgain", dontPlayAgain);
}

void CinematicTrigger::OnStart() {
    // Names are the only key, so marked triggers sharing a name count as one: after either has
    // played, both go at their next start.
    const std::string& name = GetObject()->Name();
    if (dontPlayAgain && std::find(alreadyPlayed.begin(), alreadyPlayed.end(), name) != alreadyPlayed.end())
        Object::Destroy(GetObject());
}

void CinematicTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    CinematicManager* manager = CinematicManager::instance.Get();
    if (!manager) {
        engine::Log::Warning("CinematicTrigger " + GetObject()->Path() + ": no cinematic manager in the scene");
        return;
    }
    // A touch during another cinematic is dropped and leaves this trigger in place for a later
    // entry. An object already destroyed, here or at the start, must not start the queue again.
    if (manager->isRunning || GetObject()->IsDestroyed()) return;
    Object* player = Object::Find("Player");
    manager->StartCinematicQueue(cinematics);
    manager->endInvoke = endInvoke;
    if (player) {
        player->GetTransform().SetPositionAndRotation(newPlayerPosition,
                                                      engine::Quaternion::Euler(0, newPlayerAngle, 0));
        if (auto* controller = player->GetComponent<PlayerController>()) controller->StopVelocity();
    }
    if (dontPlayAgain) {
        alreadyPlayed.push_back(GetObject()->Name());
        // The list lives for the run, which ends with the engine.
        EngineLifetime::AtShutdown(&alreadyPlayed, [] { alreadyPlayed.clear(); });
    }
    // The manager's handler name was set above, so the step logged is this trigger's own.
    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->LogEvent("tutorial_step", {{"step", manager->endInvoke}});
    Object::Destroy(GetObject());
}
