#pragma once
// One floor tile of a sliding puzzle: walking into it asks the puzzle to
// slide it into the empty cell beside it.
#include "Scripts/SlidingPuzzleManager.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

class SlidingTile3D : public engine::Component {
public:
    SlidingPuzzleManager::Cell gridPos;
    engine::Ref<SlidingPuzzleManager> manager;
    // The solved local position: x is the local x, y the local z.
    engine::Vector2 correctPosition;
    engine::Vector3 originalPos;
    SlidingPuzzleManager::Cell originGridPos;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;

    void Init(SlidingPuzzleManager::Cell startPos, SlidingPuzzleManager* owner);
    void MoveTo(const engine::Vector3& targetPos, SlidingPuzzleManager::Cell newGridPos);
    bool IsInCorrectPosition() const;
    void ResetTile();

private:
    // Only one slide drives the tile: a reset during a slide must not be
    // overtaken by the rest of that slide.
    void Drive(const engine::Vector3& to, float duration, bool checkWin);

    engine::TweenHandle move_;
    bool recorded_ = false;
};
