/*
 * Requests the "Studio" scene when an object tagged "Player" enters the trigger, then logs the
 * visit if an analytics manager is available.
 */
#include "Scripts/StudioTrigger.h"

#include "PelliorSDK/FirebaseManager.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"

BW_REGISTER_COMPONENT(StudioTrigger);

void StudioTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    engine::SceneManager::LoadScene("Studio");
    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->LogEvent("object_hit", {{"object_name", "studio"}});
}
