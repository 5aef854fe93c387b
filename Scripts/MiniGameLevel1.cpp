/*
 * One component plays two roles, told apart by isStone_: a play zone that answers the player
 * entering and leaving, and the stone that reacts to keys and holders. The zone's first entry runs
 * SpawnStone, which marks the copy as a stone and hands it the spawn point, and from then on the
 * zone's stone handle refers to that copy. SendHome hides the copy, and a later entry only
 * switches it on again. setFreeCam is static, so every zone writes the same flag.
 */
#include "Scripts/MiniGameLevel1.h"

#include "Scripts/Collectible.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(MiniGameLevel1);

void MiniGameLevel1::Fields(engine::FieldVisitor& v) {
    v.Field("stone", stone);
    v.Field("spawnStone", spawnStone);
    v.Field("respawn", respawn);
}

void MiniGameLevel1::OnStart() { FindSpawnPoint(); }

void MiniGameLevel1::FindSpawnPoint() {
    // A point once found is kept; after a miss the next call searches again.
    if (spawnPoint) return;
    spawnPoint = engine::Object::Find("Puzzle/SpawnPoint");
    if (!spawnPoint && !isStone_)
        engine::Log::Warning("MiniGameLevel1 on '" + GetObject()->Path() +
                             "': no scene object at 'Puzzle/SpawnPoint'; the stone appears where it was made");
}

void MiniGameLevel1::SpawnStone() {
    engine::Object* original = stone.Get();
    if (!original) {
        engine::Log::Error("MiniGameLevel1 on '" + GetObject()->Path() + "': no stone to create");
        return;
    }
    FindSpawnPoint();
    engine::Object* point = spawnPoint.Get();
    engine::Vector3 at = point ? point->GetTransform().Position() : original->GetTransform().Position();
    engine::Object* copy = engine::Object::Instantiate(original, at, original->GetTransform().Rotation());
    if (!copy) return;
    // Shown whatever state the original was in.
    copy->SetActive(true);
    stone = copy;
    // The copy starts with the zone's settings, so its role is switched here and its own stone and
    // spawnStone are cleared.
    if (auto* role = copy->GetComponent<MiniGameLevel1>()) {
        role->isStone_ = true;
        role->spawnPoint = spawnPoint;
        role->stone = nullptr;
        role->spawnStone = false;
    }
}

void MiniGameLevel1::OnTriggerEnter(engine::Collider& other) {
    engine::Object* o = other.GetObject();
    if (isStone_) {
        if (o->CompareTag("Key")) {
            if (auto* key = o->GetComponent<Collectible>()) key->Collect();
        } else if (o->CompareTag("Holder")) {
            SendHome();
        }
        return;
    }
    if (!o->CompareTag("Player")) return;
    setFreeCam = false;
    if (spawnStone && !respawn) {
        SpawnStone();
        spawnStone = false;
    } else if (engine::Object* s = stone.Get()) {
        s->SetActive(true);
    }
}

void MiniGameLevel1::OnTriggerExit(engine::Collider& other) {
    if (isStone_ || !other.GetObject()->CompareTag("Player")) return;
    setFreeCam = true;
}

void MiniGameLevel1::SendHome() {
    FindSpawnPoint();
    // Without a spawn point the stone is hidden where it stands and reappears there.
    if (engine::Object* point = spawnPoint.Get()) GetTransform().SetPosition(point->GetTransform().Position());
    // A stone shown again must not carry on with the push it was sent home in.
    if (auto* body = GetObject()->GetComponent<engine::Body>()) {
        body->SetVelocity({});
        body->SetAngularVelocity({});
    }
    GetObject()->SetActive(false);
    respawn = true;
}

void MiniGameLevel1::OnPhysicsStep() {
    if (!isStone_) return;
    if (auto* body = GetObject()->GetComponent<engine::Body>()) body->AddForce({0, -3, 0});
}
