/*
 * Passes a trigger entry on to the referenced manager only when the entering object is tagged
 * Player; without a manager, entering does nothing.
 */
#include "Scripts/ResetSlidingPuzzle.h"

#include "Scripts/SlidingPuzzleManager.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(ResetSlidingPuzzle);

void ResetSlidingPuzzle::Fields(engine::FieldVisitor& v) { v.Field("manager", manager); }

void ResetSlidingPuzzle::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    if (SlidingPuzzleManager* m = manager.Get()) m->ResetTilePositionsAnimated();
}
