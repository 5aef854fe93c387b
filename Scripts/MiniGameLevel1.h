#pragma once
// The stone-push mini game. On the play zone: the first entry of the bear
// creates the stone at the spawn point, later entries bring a stone that was
// sent home back into view. On the stone (the created copy): a key pickup it
// touches is collected, a holder sends it home, and it falls heavier than
// gravity alone.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class MiniGameLevel1 : public engine::Component {
public:
    // On the zone: the stone to copy; after the first entry, the copy.
    engine::ObjectRef stone;
    engine::ObjectRef spawnPoint;
    bool spawnStone = true;
    bool respawn = false;

    // False while the bear is inside a play zone; the player reads it on
    // leaving a "MiniGame" volume to give the free camera back.
    static inline bool setFreeCam = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void SpawnStone();
    bool IsStone() const { return isStone_; }

private:
    void FindSpawnPoint();
    void SendHome();

    bool isStone_ = false;
};
