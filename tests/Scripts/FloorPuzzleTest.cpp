/*
 * Loads small JSON scenes, moves a probe in and out of trigger volumes, and checks the sliding
 * floor puzzle and the stone-push mini game. When the probe enters a tile that may move, the grid
 * cells change at once, while the transform, the solved check and the rising key follow over later
 * frames. So gridPos can be checked directly after WalkInto, but positions and isSolve need Frames
 * first. The stone tests share one scene, where entering a zone makes or shows the stone.
 */
#include <gtest/gtest.h>

#include "DeviceTestScene.h"
#include "Scripts/CameraController.h"
#include "Scripts/Collectible.h"
#include "Scripts/MiniGameLevel1.h"
#include "Scripts/MiniGameTriggerCamera.h"
#include "Scripts/SlidingPuzzleManager.h"
#include "Scripts/SlidingTile3D.h"
#include "engine/physics/Body.h"
#include "engine/render/Camera.h"

using engine::Object;
using engine::Vector3;
using Cell = SlidingPuzzleManager::Cell;

namespace {

constexpr float kEps = 1e-3f;

// Local position of a grid cell: columns run toward negative x, rows toward positive z, and cell
// (1, 1) is the parent's origin. Cell (0, 0) gives (3, 0, -3), cell (2, 2) gives (-3, 0, 3).
Vector3 CellPos(int x, int y) { return {3.0f * (1 - x), 0, 3.0f * (y - 1)}; }

// The tiles' parent sits at (0, 0, 20). Tile k starts on cell (k mod 3,
// k div 3). The layout is solved by two slides: tile 7 from (1, 2) into the
// empty corner, then tile 6 from (0, 2) after it; every other tile is
// already on its spot.
std::string PuzzleScene(float tile7Height = 0) {
    std::string tiles, list;
    for (int k = 0; k < 8; ++k) {
        Vector3 at = CellPos(k % 3, k / 3);
        // Copied before the height is applied, and just x and z go into the JSON, so a raised tile
        // 7 still has a target without a height.
        Vector3 correct = at;
        if (k == 7) correct = CellPos(2, 2);
        if (k == 6) correct = CellPos(1, 2);
        if (k == 7) at.y = tile7Height;
        if (k) tiles += ",", list += ",";
        tiles += R"({"name": "T)" + std::to_string(k) + R"(", "position": )" + devices::Vec(at) +
                 R"(, "components": [{"type": "Body", "isKinematic": true},
                   {"type": "BoxCollider", "isTrigger": true, "size": [2.6, 1, 2.6]},
                   {"type": "SlidingTile3D", "correctPosition": [)" +
                 std::to_string(correct.x) + ", " + std::to_string(correct.z) + "]}]}";
        list += "\"Puzzle/Tiles/T" + std::to_string(k) + "\"";
    }
    // The key starts at -2 so that its rise to 1 can be measured. The reset volume stands at x =
    // 20, away from the tile cells, which span x -3 to 3, so a reset walk does not touch a tile.
    return R"({"name": "Puzzle", "position": [0, 0, 20], "children": [
        {"name": "Key", "position": [0, -2, 0]},
        {"name": "Tiles", "components": [{"type": "SlidingPuzzleManager", "key": "Puzzle/Key", "tilesGO": [)" +
           list + R"(]}], "children": [)" + tiles + R"(]}]},)" +
           devices::Volume("Reset", {20, 0, 0}, {1, 1, 1}, R"(, {"type": "ResetSlidingPuzzle", "manager": "Puzzle/Tiles"})") +
           "," + devices::ProbeJson();
}

struct Puzzle {
    explicit Puzzle(float tile7Height = 0) { s.Load(PuzzleScene(tile7Height)); }

    SlidingPuzzleManager* Manager() { return Object::Find("Puzzle/Tiles")->GetComponent<SlidingPuzzleManager>(); }
    Object* Tile(int k) { return Object::Find("Puzzle/Tiles/T" + std::to_string(k)); }
    SlidingTile3D* TileOf(int k) { return Tile(k)->GetComponent<SlidingTile3D>(); }

    // The bear walks into the tile standing on a cell, then away again.
    void WalkInto(int x, int y) {
        // The probe is placed in world space while CellPos is local to the tiles' parent, hence
        // the added 20: cell (1, 2) is (0, 0, 3) locally and (0, 0, 23) in the world.
        devices::PlaceProbe(s, CellPos(x, y) + Vector3{0, 0, 20});
        devices::RemoveProbe(s);
    }
    void Reset() {
        devices::PlaceProbe(s, {20, 0, 0});
        devices::RemoveProbe(s);
    }

    // Compares three records of the layout that must agree: the transform, the tile's own gridPos
    // and the manager's grid. Height is left out because some tests author tile 7 at 0.5 and check
    // that separately.
    void ExpectAtStart(const char* when) {
        SlidingPuzzleManager* m = Manager();
        for (int k = 0; k < 8; ++k) {
            Vector3 p = Tile(k)->GetTransform().LocalPosition();
            Vector3 start = CellPos(k % 3, k / 3);
            EXPECT_NEAR(p.x, start.x, kEps) << when << ", tile " << k;
            EXPECT_NEAR(p.z, start.z, kEps) << when << ", tile " << k;
            EXPECT_EQ(TileOf(k)->gridPos, (Cell{k % 3, k / 3})) << when << ", tile " << k;
            EXPECT_EQ(m->TileAt({k % 3, k / 3}), TileOf(k)) << when << ", tile " << k;
        }
        EXPECT_EQ(m->emptyPos, (Cell{2, 2})) << when;
    }

    // A step of 0.02 s turns frame counts into time: the 30 frames usually allowed for a slide are
    // 0.6 s.
    PlayerTestScene s{1.0f / 50.0f};
};

}  // namespace

TEST(SlidingPuzzle, OnlyASideNeighbourOfTheEmptyCellSlidesIntoIt) {
    Puzzle p;
    p.ExpectAtStart("as built");
    p.WalkInto(1, 1);  // diagonal to the empty corner
    p.WalkInto(0, 2);  // two cells away
    p.s.Frames(30);
    p.ExpectAtStart("after touching tiles that may not move");

    p.WalkInto(1, 2);
    EXPECT_EQ(p.TileOf(7)->gridPos, (Cell{2, 2})) << "the cell changes at once";
    EXPECT_EQ(p.Manager()->emptyPos, (Cell{1, 2}));
    p.s.Frames(30);
    Vector3 at = p.Tile(7)->GetTransform().LocalPosition();
    EXPECT_NEAR(at.x, -3, kEps);
    EXPECT_NEAR(at.z, 3, kEps);
    EXPECT_FALSE(p.Manager()->isSolve) << "tile 6 is still off its spot";
}

TEST(SlidingPuzzle, ATileAuthoredAboveTheFloorLandsOnItAfterItsFirstSlide) {
    Puzzle p(0.5f);
    p.WalkInto(1, 2);
    p.s.Frames(30);
    EXPECT_NEAR(p.Tile(7)->GetTransform().LocalPosition().y, 0, kEps);
}

// The first slide leaves (1, 2) empty, which is tile 6's target and borders its cell (0, 2), so
// the two walks cannot be swapped.
TEST(SlidingPuzzle, TheLastSlideSolvesItRaisesTheKeyAndLocksTheTiles) {
    Puzzle p;
    p.WalkInto(1, 2);
    p.s.Frames(30);
    p.WalkInto(0, 2);
    EXPECT_FALSE(p.Manager()->isSolve) << "judged when the slide ends";
    p.s.Frames(30);
    EXPECT_TRUE(p.Manager()->isSolve);
    p.s.Frames(80);
    EXPECT_NEAR(Object::Find("Puzzle/Key")->GetTransform().LocalPosition().y, 1, kEps);

    // Locked: the tile beside the empty cell no longer moves, and a reset
    // brings the tiles home without unlocking them.
    p.WalkInto(0, 1);
    // Tile 6 has left (0, 2), so tile 3 at (0, 1) borders the empty cell and would slide if the
    // puzzle were not locked.
    EXPECT_EQ(p.TileOf(3)->gridPos, (Cell{0, 1}));
    p.Reset();
    p.s.Frames(20);
    p.ExpectAtStart("after a reset of the solved puzzle");
    // The flag stays true although tiles 6 and 7 are off their spots again: it records that the
    // puzzle was solved, not how the tiles lie now.
    EXPECT_TRUE(p.Manager()->isSolve);
    p.WalkInto(1, 2);
    p.s.Frames(30);
    p.ExpectAtStart("after touching a tile of the solved puzzle");
    EXPECT_NEAR(Object::Find("Puzzle/Key")->GetTransform().LocalPosition().y, 1, kEps) << "the key stays up";
}

TEST(SlidingPuzzle, ResetsPutEveryTileBackEvenMidSlide) {
    Puzzle p(0.5f);
    p.WalkInto(1, 2);
    p.s.Frames(30);
    p.WalkInto(0, 2);
    // Tile 6 is half way; the reset must not be overtaken by the rest of
    // that slide, nor may the slide's end judge the puzzle solved.
    p.s.Frames(5);
    p.Reset();
    // Longer than the 30 frames that cover a whole slide elsewhere, so a slide that outlived the
    // reset would have ended and shown itself.
    p.s.Frames(40);
    p.ExpectAtStart("after a reset mid-slide");
    EXPECT_NEAR(p.Tile(7)->GetTransform().LocalPosition().y, 0.5f, kEps) << "back to where it was authored";
    EXPECT_FALSE(p.Manager()->isSolve);

    p.Reset();
    p.Reset();
    p.s.Frames(20);
    p.ExpectAtStart("after two resets in a row");

    // The puzzle plays again from the start.
    p.WalkInto(1, 2);
    p.s.Frames(30);
    p.WalkInto(0, 2);
    p.s.Frames(30);
    EXPECT_TRUE(p.Manager()->isSolve);
}

TEST(SlidingPuzzle, AShortTileListIsReportedAndLeavesItsCellsEmpty) {
    PlayerTestScene s;
    s.Load(R"({"name": "Tiles", "components": [{"type": "SlidingPuzzleManager", "tilesGO": []}]})");
    auto* m = Object::Find("Tiles")->GetComponent<SlidingPuzzleManager>();
    EXPECT_TRUE(engine::Log::Contains("8 expected")) << "the log names the fault";
    EXPECT_EQ(m->TileAt({0, 0}), nullptr);
    EXPECT_FALSE(m->TryMoveTile({1, 2}, nullptr));
}

// ---- the stone-push mini game -------------------------------------------------

namespace {

// One component type plays two parts: on the Zone it refers to the inactive Stone, and on the
// Stone it belongs to the pushed body. Key and Holder stand 6 units to either side of the spawn
// point in z, so a stone resting there touches neither.
std::string StoneScene() {
    return PlayerTestScene::Ground() + "," + PlayerTestScene::Camera() + R"(,
        {"name": "Puzzle", "children": [{"name": "SpawnPoint", "position": [10, 0.5, 0]}]},
        {"name": "Stone", "tag": "Stone", "active": false, "position": [-30, 1, 0], "components": [
          {"type": "Body", "mass": 5}, {"type": "SphereCollider", "radius": 0.5}, {"type": "MiniGameLevel1"}]},
        {"name": "Key", "tag": "Key", "position": [10, 1, 6], "components": [
          {"type": "SphereCollider", "isTrigger": true, "radius": 0.5}, {"type": "Collectible"}]},
        {"name": "Holder", "tag": "Holder", "position": [10, 1, -6], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]}]},)" +
           devices::Volume("Zone", {0, 1, 30}, {4, 2, 4}, R"(, {"type": "MiniGameLevel1", "stone": "Stone"})") +
           "," +
           devices::Volume("CamZone", {0, 1, -30}, {4, 2, 4},
                           R"(, {"type": "MiniGameTriggerCamera", "pos": [1, 9, 2], "rot": [60, 90, 0], "mode": 1})") +
           "," + devices::ProbeJson();
}

std::vector<Object*> Stones() {
    std::vector<Object*> out;
    for (auto* m : Object::FindAll<MiniGameLevel1>(true))
        if (m->IsStone()) out.push_back(m->GetObject());
    return out;
}

}  // namespace

TEST(StonePush, TheFirstEntryMakesTheStoneAHolderSendsItHomeLaterEntriesShowIt) {
    PlayerTestScene s;
    s.Load(StoneScene());
    // A static flag keeps its value between tests, so it is set to true here to make the entry's
    // switch to false visible.
    MiniGameLevel1::setFreeCam = true;
    // The authored inactive Stone does not count here, so the one found later comes from the
    // entry.
    EXPECT_TRUE(Stones().empty());

    devices::PlaceProbe(s, {0, 1, 30});
    EXPECT_FALSE(MiniGameLevel1::setFreeCam);
    ASSERT_EQ(Stones().size(), 1u);
    Object* stone = Stones()[0];
    EXPECT_TRUE(stone->ActiveInHierarchy());
    EXPECT_NEAR((stone->GetTransform().Position() - Vector3{10, 0.5f, 0}).Magnitude(), 0, 0.05f);
    EXPECT_EQ(Object::Find("Zone")->GetComponent<MiniGameLevel1>()->stone.Get(), stone);
    devices::RemoveProbe(s);
    EXPECT_TRUE(MiniGameLevel1::setFreeCam);

    // Pushed onto the key: it collects it.
    stone->GetTransform().SetPosition({10, 1, 6});
    s.Frames(2);
    EXPECT_TRUE(Object::Find("Key")->GetComponent<Collectible>()->Collecting());

    // Pushed into a holder, at speed: home, hidden and at rest.
    stone->GetTransform().SetPosition({10, 1, -6});
    // With this speed, leftover motion would show: if it were not cleared, the stone would drift
    // from z = 0 once shown again.
    stone->GetComponent<engine::Body>()->SetVelocity({0, 0, -8});
    s.Frames(2);
    EXPECT_FALSE(stone->ActiveSelf());
    EXPECT_TRUE(stone->GetComponent<MiniGameLevel1>()->respawn);
    EXPECT_NEAR(stone->GetTransform().Position().z, 0, 0.05f);

    devices::PlaceProbe(s, {0, 1, 30});
    EXPECT_EQ(Stones().size(), 1u) << "later entries make no new stone";
    EXPECT_TRUE(stone->ActiveSelf());
    s.Frames(10);
    EXPECT_NEAR(stone->GetComponent<engine::Body>()->Velocity().z, 0, 0.1f) << "the old push is gone";
    EXPECT_NEAR(stone->GetTransform().Position().z, 0, 0.05f);
}

// Both bodies have mass 5 and radius 0.5, and gravity accelerates bodies alike whatever their
// mass, so the extra fall comes from the stone's own behaviour.
TEST(StonePush, TheStoneFallsHeavierThanGravityAlone) {
    PlayerTestScene s;
    s.Load(StoneScene() + R"(, {"name": "Plain", "position": [-10, 20, 0], "components": [
          {"type": "Body", "mass": 5}, {"type": "SphereCollider", "radius": 0.5}]})");
    devices::PlaceProbe(s, {0, 1, 30});
    Object* stone = Stones()[0];
    Object* plain = Object::Find("Plain");
    for (Object* o : {stone, plain}) {
        // They keep their own x, 10 and -10, so they stay apart; zeroing the velocity drops the
        // speed gathered while the probe was placed.
        o->GetTransform().SetPosition({o->GetTransform().Position().x, 20, 0});
        o->GetComponent<engine::Body>()->SetVelocity({});
    }
    s.Frames(20);
    float plainFall = 20 - plain->GetTransform().Position().y;
    float stoneFall = 20 - stone->GetTransform().Position().y;
    EXPECT_GT(stoneFall, plainFall + 0.05f);
}

TEST(StonePush, TheCameraTriggerHoldsTheCameraWhileTheBearIsInside) {
    PlayerTestScene s;
    s.Load(StoneScene() + R"(, {"name": "Rig", "components": [{"type": "CameraController"}]})");
    devices::PlaceProbe(s, {0, 1, -30});
    EXPECT_EQ(CameraController::Instance()->mode, CameraController::CameraMode::Fixed);
    engine::Transform& cam = engine::Camera::Main()->GetTransform();
    EXPECT_NEAR((cam.Position() - Vector3{1, 9, 2}).Magnitude(), 0, kEps);
    // Compared by angle because a quaternion and its negative are the same rotation, which a
    // comparison by component would miss.
    EXPECT_LT(engine::Quaternion::Angle(cam.Rotation(), engine::Quaternion::Euler(60, 90, 0)), 0.1f);
    devices::RemoveProbe(s);
    EXPECT_EQ(CameraController::Instance()->mode, CameraController::CameraMode::Free);
}
