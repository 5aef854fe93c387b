#pragma once
// A square grid of floor tiles with one empty cell. A tile beside the empty
// cell slides into it when the bear walks into the tile; once every tile
// stands on its solved spot a key rises and no tile moves any more.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

class SlidingTile3D;

class SlidingPuzzleManager : public engine::Component {
public:
    struct Cell {
        int32_t x = 0;
        int32_t y = 0;
        bool operator==(const Cell&) const = default;
    };

    int32_t gridSize = 3;
    float tileSpacing = 3;
    // gridSize * gridSize entries, [x * gridSize + y]; null for the empty cell.
    std::vector<engine::Ref<SlidingTile3D>> tiles;
    Cell emptyPos;
    // In the order of their starting cells: row by row, x growing fastest.
    std::vector<engine::ObjectRef> tilesGO;
    engine::ObjectRef key;
    bool isSolve = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;

    void GeneratePuzzle();
    bool TryMoveTile(Cell tilePos, SlidingTile3D* tile);
    bool CheckWin();
    void ResetTilePositionsAnimated();
    // Walks the empty cell `moves` times to a random neighbour, never
    // straight back to the cell it just left.
    void ShufflePuzzle(int moves);

    // The local position (under the tiles' parent) of a cell's centre.
    engine::Vector3 CellPosition(Cell cell) const;
    SlidingTile3D* TileAt(Cell cell) const;

private:
    bool Inside(Cell cell) const;
    void SetTile(Cell cell, SlidingTile3D* tile);
};
