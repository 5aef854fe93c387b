/*
 * Keeps the puzzle's grid and decides which slides are legal. OnStart lays the listed tiles into
 * `tiles` and tells each one its cell; from then on a tile that the player enters calls
 * TryMoveTile, which updates the grid and sends the tile on its way with MoveTo. When that slide
 * ends the tile calls CheckWin. The grid, emptyPos and each tile's gridPos describe the same
 * layout, so a change to one has to be matched in the others.
 */
#include "Scripts/SlidingPuzzleManager.h"

#include <cstdlib>
#include <string>

#include "Scripts/SlidingTile3D.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/time/Random.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(SlidingPuzzleManager);

void SlidingPuzzleManager::Fields(engine::FieldVisitor& v) {
    v.Field("gridSize", gridSize, {1, 64});
    v.Field("tileSpacing", tileSpacing);
    v.Field("tilesGO", tilesGO);
    v.Field("key", key);
    v.Field("isSolve", isSolve);
}

void SlidingPuzzleManager::OnStart() { GeneratePuzzle(); }

bool SlidingPuzzleManager::Inside(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < gridSize && c.y < gridSize; }

// Null has several meanings here: a cell outside the grid, the empty cell, a tile that no longer
// exists, or a list not yet filled by GeneratePuzzle.
SlidingTile3D* SlidingPuzzleManager::TileAt(Cell c) const {
    if (!Inside(c)) return nullptr;
    // Columns lie one after another: with gridSize 3, cell {2, 1} is entry 2 * 3 + 1 = 7.
    size_t i = static_cast<size_t>(c.x) * gridSize + c.y;
    return i < tiles.size() ? tiles[i].Get() : nullptr;
}

// Needs the list already sized by GeneratePuzzle, since only the cell is checked here and not the
// list's length.
void SlidingPuzzleManager::SetTile(Cell c, SlidingTile3D* tile) {
    if (Inside(c)) tiles[static_cast<size_t>(c.x) * gridSize + c.y] = tile;
}

// Cell {1, 1} is the local origin; x runs against the local x axis and y along local z. With a
// spacing of 3, cell {0, 0} lies at (3, 0, -3) and {2, 2} at (-3, 0, 3).
engine::Vector3 SlidingPuzzleManager::CellPosition(Cell c) const {
    return {tileSpacing * static_cast<float>(1 - c.x), 0, tileSpacing * static_cast<float>(c.y - 1)};
}

void SlidingPuzzleManager::GeneratePuzzle() {
    // At least one cell must exist, or the unsigned count of needed tiles below would wrap round
    // from zero.
    if (gridSize < 1) gridSize = 1;
    tiles.assign(static_cast<size_t>(gridSize) * gridSize, nullptr);
    const size_t needed = static_cast<size_t>(gridSize) * gridSize - 1;
    if (tilesGO.size() != needed)
        engine::Log::Error("SlidingPuzzleManager on '" + GetObject()->Path() + "': " + std::to_string(tilesGO.size()) +
                           " tiles listed for a " + std::to_string(gridSize) + "x" + std::to_string(gridSize) +
                           " grid (" + std::to_string(needed) + " expected); missing cells stay empty");
    size_t k = 0;
    for (int32_t y = 0; y < gridSize; ++y) {
        for (int32_t x = 0; x < gridSize; ++x) {
            // The last cell starts empty and uses up no list entry, so a 3x3 grid takes 8 tiles.
            if (x == gridSize - 1 && y == gridSize - 1) {
                emptyPos = {x, y};
                continue;
            }
            if (k >= tilesGO.size()) continue;
            // The index moves on even when the entry turns out unusable, so one missing tile
            // leaves a gap and the later tiles still get their own cells. In a 3x3 grid entry 3
            // goes to cell {0, 1}.
            engine::Object* o = tilesGO[k++].Get();
            SlidingTile3D* tile = o ? o->GetComponent<SlidingTile3D>() : nullptr;
            if (!tile) {
                engine::Log::Error("SlidingPuzzleManager on '" + GetObject()->Path() + "': tile " +
                                   std::to_string(k - 1) + " is missing or has no SlidingTile3D");
                continue;
            }
            tile->Init({x, y}, this);
            SetTile({x, y}, tile);
        }
    }
}

bool SlidingPuzzleManager::TryMoveTile(Cell tilePos, SlidingTile3D* tile) {
    if (isSolve || !tile) return false;
    // A tile whose cell the grid does not agree with (a stale or foreign
    // tile) must not be copied into the empty cell.
    if (TileAt(tilePos) != tile) return false;
    // Exactly one step along one axis: with the empty cell at {2, 2}, a tile at {1, 2} gives 1 and
    // may slide, while {1, 1} gives 2 and is refused as a diagonal.
    if (std::abs(tilePos.x - emptyPos.x) + std::abs(tilePos.y - emptyPos.y) != 1) return false;
    Cell target = emptyPos;
    // The grid changes before the slide starts, so another tile entered during the slide is
    // already judged against the new empty cell.
    SetTile(target, tile);
    SetTile(tilePos, nullptr);
    emptyPos = tilePos;
    tile->MoveTo(CellPosition(target), target);
    return true;
}

// Runs at the end of each slide made by MoveTo. Cells without a tile are passed over, and once
// solved it answers true at once without raising the key again.
bool SlidingPuzzleManager::CheckWin() {
    if (isSolve) return true;
    for (const auto& ref : tiles)
        if (SlidingTile3D* tile = ref.Get())
            if (!tile->IsInCorrectPosition()) return false;
    isSolve = true;
    if (engine::Object* k = key.Get()) engine::Tween::MoveLocalY(k, 1, 1.5f);
    return true;
}

void SlidingPuzzleManager::ResetTilePositionsAnimated() {
    for (const auto& ref : tiles)
        if (SlidingTile3D* tile = ref.Get()) tile->ResetTile();
    // Has to follow the loop, because it clears the list the loop walks before filling it from the
    // starting order.
    GeneratePuzzle();
}

void SlidingPuzzleManager::ShufflePuzzle(int moves) {
    static constexpr Cell kSides[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // Lies outside the grid and so matches no neighbour: the first step is free to go any way.
    Cell previous{-1, -1};
    for (int i = 0; i < moves; ++i) {
        Cell options[4];
        int count = 0;
        for (const Cell& d : kSides) {
            Cell c{emptyPos.x + d.x, emptyPos.y + d.y};
            if (Inside(c) && !(c == previous)) options[count++] = c;
        }
        // Only a grid of one cell gets here; from 2x2 up, a cell has at least two neighbours and
        // just one of them can be the previous cell.
        if (count == 0) break;
        Cell from = options[engine::Random::Range(0, count)];
        SlidingTile3D* tile = TileAt(from);
        // The same exchange of tile and empty cell as in TryMoveTile, but without its isSolve test
        // and without a win check afterwards.
        SetTile(emptyPos, tile);
        SetTile(from, nullptr);
        if (tile) {
            tile->gridPos = emptyPos;
            engine::Tween::Move(tile->GetObject(),
                                {tileSpacing * static_cast<float>(emptyPos.x), 0,
                                 -tileSpacing * static_cast<float>(emptyPos.y)},
                                0.5f);
        }
        previous = emptyPos;
        emptyPos = from;
    }
}
