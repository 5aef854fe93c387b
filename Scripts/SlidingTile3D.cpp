/*
 * Holds one tile's place in the puzzle and carries out its slides. The manager calls Init first;
 * after that a player's entry is passed to the manager, which answers a legal move by calling
 * MoveTo. Both MoveTo and ResetTile go through Drive, but only MoveTo asks for a win check.
 */
#include "Scripts/SlidingTile3D.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(SlidingTile3D);

namespace {
// Slides end on whole multiples of the spacing; the tween's last write may
// still differ from the exact value in the final bit.
constexpr float kOnSpot = 1e-3f;
}  // namespace

void SlidingTile3D::Fields(engine::FieldVisitor& v) { v.Field("correctPosition", correctPosition); }

void SlidingTile3D::Init(SlidingPuzzleManager::Cell startPos, SlidingPuzzleManager* owner) {
    gridPos = startPos;
    originGridPos = startPos;
    manager = owner;
    // Init runs again on every regeneration, possibly while the tile is still sliding, so only the
    // first call records the home position.
    if (!recorded_) {
        originalPos = GetTransform().LocalPosition();
        recorded_ = true;
    }
}

void SlidingTile3D::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    if (SlidingPuzzleManager* m = manager.Get()) m->TryMoveTile(gridPos, this);
}

void SlidingTile3D::Drive(const engine::Vector3& to, float duration, bool checkWin) {
    move_.Kill();
    move_ = engine::Tween::MoveLocal(GetObject(), to, duration);
    if (checkWin) {
        // The manager is looked up again when the slide ends, as it may be gone by then.
        engine::Ref<SlidingPuzzleManager> owner = manager;
        move_.OnComplete([owner] {
            if (SlidingPuzzleManager* m = owner.Get()) m->CheckWin();
        });
    }
}

void SlidingTile3D::MoveTo(const engine::Vector3& targetPos, SlidingPuzzleManager::Cell newGridPos) {
    gridPos = newGridPos;
    Drive({targetPos.x, 0, targetPos.z}, 0.5f, true);
}

// Height is ignored. Against a target of 3, a position of 2.9995 counts as solved and 2.99 does
// not.
bool SlidingTile3D::IsInCorrectPosition() const {
    const engine::Vector3& p = GetTransform().LocalPosition();
    return std::abs(p.x - correctPosition.x) < kOnSpot && std::abs(p.z - correctPosition.y) < kOnSpot;
}

void SlidingTile3D::ResetTile() {
    gridPos = originGridPos;
    Drive(originalPos, 0.2f, false);
}
