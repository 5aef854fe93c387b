// The four shipped levels: their navigation, their enemies and arenas on it,
// a win played through the runner with real inputs, the stone push handing
// the camera back, and a minute of play without a missing clip or object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/Scripts/DrawnShippedScene.h"
#include "tests/app/RunGame.h"
#include "Runner.h"
#include "StickAim.h"
#include "Scripts/GameManager.h"
#include "Scripts/MiniGameLevel1.h"
#include "Scripts/PlayerController.h"
#include "Scripts/TouchButton.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/render/Camera.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/math/Quaternion.h"
#include "engine/math/MathUtil.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/store/TempFolder.h"

namespace fs = std::filesystem;
using engine::Vector3;
using nlohmann::json;

namespace {

const std::set<std::string> kEnemies = {"EvilFennec", "EvilPenguin", "EvilTurtle", "DarkRabbit",       "SandBearMonster",
                                        "CrocodileMonster", "BeeEnemies", "SnowMonster", "StompEnemy", "Reindeer"};
const std::set<std::string> kArenas = {"GuardianArena", "YetiArena", "TurtleArena"};

json SceneFile(int level) {
    std::ifstream in(fs::path(BEARWORLD_CONTENT_DIR) / "scenes" / ("level_" + std::to_string(level) + ".json"));
    return json::parse(in);
}

Vector3 At(const json& o) {
    const json& p = o.at("position");
    EXPECT_TRUE(p.is_array() && p.size() == 3);
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

struct LevelRun {
    std::string log;
    json report;
};

// One runner run of a level on its own data folder, the tutorial done.
LevelRun RunLevel(int level, const std::string& timeline, std::vector<std::string> extra = {}) {
    TempFolder folder;
    std::ofstream(folder.File("input.txt")) << timeline;
    std::vector<std::string> args = {"bearworld", "--fresh", "--quiet", "--scene", "level_" + std::to_string(level),
                                     "--set", "tutorial=2", "--data", folder.File("data"), "--log",
                                     folder.File("log.txt"), "--report", folder.File("report.json"), "--input",
                                     folder.File("input.txt")};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    LevelRun run;
    EXPECT_EQ(bearworld::RunMain(static_cast<int>(argv.size()), argv.data()), 0);
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    engine::DataFolder::SetPath("");
    std::stringstream log;
    log << std::ifstream(folder.File("log.txt")).rdbuf();
    run.log = log.str();
    run.report = json::parse(std::ifstream(folder.File("report.json")));
    return run;
}

std::string Demo(int level) { return LevelDemo(level); }

// Lines of a log that name something the scene data asked for and did not get.
std::vector<std::string> MissingThings(const std::string& log) {
    static const char* kSigns[] = {"has no clip to play", "Unknown audio clip", "no object at", "no template named",
                                   "Template '",          "unknown component",  "unknown field", "loaded with",
                                   "not a navigation",    "Missing ",           "not found",     ": no '",
                                   ": no game manager",   ": no player",        ": no cinematic manager"};
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[info]", 0) == 0) continue;  // warnings and errors only
        for (const char* s : kSigns)
            if (line.find(s) != std::string::npos) {
                out.push_back(line);
                break;
            }
    }
    return out;
}

// A level's start lane as its scene lays it out: the spawn, the way the lane
// runs to the coin door (the camera looks that way at the start, so the
// stick's up runs along it) and the point `v` along it, `u` to its right.
struct Lane {
    Vector3 spawn, along, right;
    float door = 0;
    Vector3 At(float u, float v) const { return spawn + right * u + along * v; }
};

Lane LaneOf(int level) {
    Lane lane;
    Vector3 door;
    const json scene = SceneFile(level);
    for (const json& o : scene["objects"]) {
        if (o.value("template", "") == "Player") lane.spawn = At(o);
        if (o.value("name", "") == "Coin Door") door = At(o);
    }
    Vector3 d = door - lane.spawn;
    d.y = 0;
    lane.door = d.Magnitude();
    lane.along = d.Normalized();
    lane.right = {lane.along.z, 0, -lane.along.x};
    lane.spawn.y = 0;
    return lane;
}

class Levels : public ::testing::TestWithParam<int> {};

}  // namespace

// The bake is current, every enemy stands on the mesh, and each arena's
// square is covered by it and reached from the start lane.
TEST_P(Levels, NavigationIsCurrentAndCarriesEveryEnemyAndArena) {
    const int level = GetParam();
    const std::string name = "level_" + std::to_string(level);
    json scene = SceneFile(level);
    engine::EngineConfig cfg;
    cfg.contentDir = BEARWORLD_CONTENT_DIR;
    engine::Engine e(cfg);
    engine::Log::ClearLines();
    ASSERT_TRUE(engine::SceneManager::LoadFirstScene(name));
    EXPECT_FALSE(engine::Log::Contains("NavMesh:")) << name << ": the baked navigation mesh is missing or stale";
    ASSERT_NE(e.Module<engine::NavSystem>().Mesh(), nullptr);

    int enemies = 0;
    for (const json& o : scene["objects"]) {
        const std::string t = o.value("template", "");
        if (kEnemies.count(t)) {
            ++enemies;
            Vector3 p = At(o), hit;
            ASSERT_TRUE(engine::Nav::SamplePosition(p, 1.0f, hit)) << name << ": " << t << " off the mesh";
            EXPECT_LT(std::hypot(hit.x - p.x, hit.z - p.z), 0.1f) << name << ": " << t << " at the mesh's edge";
            EXPECT_LT(std::fabs(hit.y - p.y), 0.5f) << name << ": " << t << " above or below its floor";
        }
        if (kArenas.count(t)) {
            Vector3 c = At(o);
            EXPECT_EQ(c.y, 0.0f) << t;
            for (float dx = -18; dx <= 18; dx += 6)
                for (float dz = -18; dz <= 18; dz += 6) {
                    Vector3 hit;
                    // Within a metre: the guardian's tomb stands in its middle
                    // until the fight.
                    ASSERT_TRUE(engine::Nav::SamplePosition(c + Vector3(dx, 0, dz), 1.0f, hit))
                        << name << ": " << t << " square uncovered at " << dx << ", " << dz;
                }
            // The turtle's arena is walled all round: the bear is dropped in.
            if (t == "TurtleArena") continue;
            std::vector<Vector3> path;
            ASSERT_TRUE(engine::Nav::CalculatePath(LaneOf(level).At(3, LaneOf(level).door + 8), c, path)) << t;
            ASSERT_FALSE(path.empty());
            EXPECT_LT((path.back() - c).Magnitude(), 1.0f) << name << ": " << t << " not reached from the lane";
        }
    }
    EXPECT_GT(enemies, 0) << name;
}

// Each level opens on its own lane, whichever way it runs: the camera starts
// behind the spawn looking along it at the coin door, which is on the screen,
// and the stick's up runs the bear straight along it.
TEST_P(Levels, TheFirstLookRunsAlongTheLevelsOwnLane) {
    const int level = GetParam();
    const Lane lane = LaneOf(level);
    auto frame = [&](const Vector3& at) {
        const Vector3 d = at - lane.spawn;
        return std::pair{Vector3::Dot(d, lane.right), Vector3::Dot(d, lane.along)};
    };
    TempFolder pictures;
    LevelRun still = RunLevel(level, "# nothing\n", {"--set", "intro_level_" + std::to_string(level) + "=1",
                                                      "--seconds", "1", "--size", "480x270", "--screenshot",
                                                      pictures.File("first.png"), "--watch", "Main Camera", "--watch",
                                                      "Coin Door/Door"});
    auto [cu, cv] = frame(At(still.report["watch"]["Main Camera"]));
    EXPECT_NEAR(cu, 0, 1.0f) << "behind the spawn, not beside it";
    EXPECT_LT(cv, -3.0f) << "behind the spawn";
    EXPECT_GT(still.report["watch"]["Coin Door/Door"].value("pixels", 0), 200) << "the door ahead, on the screen";

    LevelRun ran = RunLevel(level, "1.0 joystick 0 1 for 1\n", {"--set", "intro_level_" + std::to_string(level) + "=1",
                                                                 "--seconds", "2.5", "--watch", "Player"});
    auto [bu, bv] = frame(At(ran.report["watch"]["Player"]));
    EXPECT_NEAR(bu, 0, 0.3f) << "straight along the lane";
    EXPECT_GT(bv, 5.0f) << "up the lane";
}

// Real inputs: from the lane the bear runs at the coin door's wall beside the
// door, jumping and jumping again all the way: no double jump takes it over,
// and it never stands on the wall's top.
TEST_P(Levels, NoDoubleJumpFromTheLaneClearsTheCoinDoorsWall) {
    std::string timeline = "3.0 tap 960 540\n"
                           "5.0 joystick 1 0 for 0.9\n"
                           "6.0 joystick 0 1 for 4\n";
    const std::string jump = "GameManager/Canvas/Player UI/Inputs/Jump";
    for (int i = 0; i < 12; ++i) {
        const std::string at = std::to_string(6.0 + 0.3 * i), up = std::to_string(6.1 + 0.3 * i);
        timeline += at + " button press " + jump + "\n" + up + " button release " + jump + "\n";
    }
    TempFolder folder;
    LevelRun run = RunLevel(GetParam(), timeline,
                            {"--seconds", "11", "--watch", "Player", "--watch", "Coin Door", "--trace",
                             folder.File("trace.jsonl")});
    // Read in the lane's own frame: across it (u) and along it (v).
    const Lane lane = LaneOf(GetParam());
    auto u = [&](const Vector3& at) { return Vector3::Dot(at - lane.spawn, lane.right); };
    const Vector3 p = At(run.report["watch"]["Player"]), door = At(run.report["watch"]["Coin Door"]);
    const float v = Vector3::Dot(p - lane.spawn, lane.along);
    float highest = -1e9f, u0 = 1e9f;
    std::ifstream trace(folder.File("trace.jsonl"));
    for (std::string line; std::getline(trace, line);) {
        json pose = json::parse(line)["objects"]["Player"];
        if (pose.is_null()) continue;
        highest = std::max(highest, pose["position"][1].get<float>());
        u0 = std::min(u0, u(At(pose)));
    }
    EXPECT_GT(u(p) - u0, 3.5f) << "beside the door's opening, not in it";
    EXPECT_GT(v, lane.door - 2) << "at the wall";
    EXPECT_LT(v, lane.door - 0.4f) << "still on the lane's side";
    EXPECT_LT(p.y - door.y, 1.0f) << "on the ground, not on the wall";
    EXPECT_GT(highest, 4.5f) << "the bear jumped twice";
}

// Real inputs, recorded from each level's route: every one of its eight
// bears freed (bear 7 of levels 2 to 4 by its boss's key), and back to the hub.
TEST_P(Levels, TheDemoFreesAllEightBearsByPlay) {
    const int level = GetParam();
    const std::string n = std::to_string(level);
    LevelRun run = RunLevel(level, Demo(level));
    const json& s = run.report["settings"];
    for (int bear = 0; bear < 8; ++bear) EXPECT_EQ(s.value("bear" + std::to_string(bear) + n, 0), 1) << "bear " << bear;
    EXPECT_EQ(s.value("Bear_lv" + n, 0), 8);
    EXPECT_EQ(run.report["scene"], "hub");
}

// The detector bought with a rewarded ad guides to the level's coins: from
// the first scene through the hub's launch pad into level 1, where it stays up
// while coins are left.
TEST(CoinDetector, TheRewardedDetectorGuidesToTheLevelsCoins) {
    const std::string button = "GameManager/Canvas/Player UI/DetectCoin";
    RunResult r = RunGame({"--set", "tutorial=2", "--set", "intro_level_1=1", "--seconds", "16", "--watch",
                           "GameManager/Coin Detector", "--watch", button},
                          "1.6 ad close\n3.0 joystick 0 1 for 0.6\n4.5 tap Hub UI/Start Level/Bottom/GO\n"
                          "scene level_1\n2 tap " + button + "\n3 ad reward\n");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.report["scene"], "level_1");
    EXPECT_FALSE(r.Watched(button, "activeSelf")) << "bought";
    EXPECT_TRUE(r.Watched("GameManager/Coin Detector")) << r.log;
    EXPECT_EQ(r.log.find("no list of items to guide to"), std::string::npos);
}

// A minute of wandering through the level touches its devices; none of them
// names a clip, template or object the content lacks.
TEST_P(Levels, AMinuteOfPlayLogsNoMissingClipOrObject) {
    const int level = GetParam();
    const std::string wander =
        "2.0 tap 960 540\n"
        "4.0 tap 960 540\n"
        "6.0 joystick 0 1 for 6\n"
        "12.5 joystick 1 0 for 3\n"
        "16.0 joystick 0 1 for 4\n"
        "20.5 button press GameManager/Canvas/Player UI/Inputs/Jump\n"
        "20.6 button release GameManager/Canvas/Player UI/Inputs/Jump\n"
        "21.0 joystick -1 0 for 6\n"
        "27.5 button press GameManager/Canvas/Player UI/Inputs/Attack\n"
        "27.6 button release GameManager/Canvas/Player UI/Inputs/Attack\n"
        "28.0 joystick 0 1 for 8\n"
        "36.5 joystick 1 0 for 8\n"
        "45.0 joystick 0 -1 for 6\n"
        "52.0 joystick -1 0 for 6\n";
    LevelRun run = RunLevel(level, wander, {"--seconds", "60"});
    std::vector<std::string> missing = MissingThings(run.log);
    std::string all;
    for (auto& l : missing) all += l + "\n";
    EXPECT_TRUE(missing.empty()) << all;
    EXPECT_EQ(run.report["scene"], "level_" + std::to_string(level));
}

INSTANTIATE_TEST_SUITE_P(Shipped, Levels, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

// The bear walks through the stone-push zone of level 1 (the camera holds
// the zone's view while it is inside) and out of its far side: the camera
// comes down behind the bear and follows it again.
TEST(StonePush, LeavingTheZoneGivesTheFollowCameraBack) {
    const std::string walk =
        "3.0   tap 960 540\n"
        "5.0   joystick 0 1 for 7\n"     // the lane and the coin door, north from the south-west
        "12.5  joystick 1 0 for 7.1\n"  // east along the door's side, past the stone's pen
        "19.8  joystick 0 1 for 7\n";    // into the zone at z 32 and out at z 48
    auto poses = [&](double seconds) {
        LevelRun run = RunLevel(1, walk, {"--seconds", std::to_string(seconds), "--watch", "Player", "--watch",
                                          "Main Camera"});
        const json& w = run.report["watch"];
        return std::pair{At(w["Player"]), At(w["Main Camera"])};
    };
    const Vector3 view{0, 12, 26};
    auto [inBear, inCamera] = poses(25.0);
    ASSERT_GT(inBear.z, 32.0f);
    ASSERT_LT(inBear.z, 48.0f);
    EXPECT_LT((inCamera - view).Magnitude(), 0.5f) << "inside the zone the camera holds its view";

    auto [outBear, outCamera] = poses(27.5);
    ASSERT_GT(outBear.z, 49.0f) << "the bear left the zone";
    const float behind = outBear.z - outCamera.z;
    EXPECT_GT(behind, 3.5f) << "the camera follows from behind the bear";
    EXPECT_LT(std::hypot(outBear.x - outCamera.x, behind), 8.0f);
    EXPECT_GT((outCamera - view).Magnitude(), 10.0f);
}

namespace {

// A shipped level in an engine of its own, intro already seen, one physics
// step a frame.
struct ShippedLevel {
    explicit ShippedLevel(int level) : number(level) {
        engine::Settings::Open(folder.Path());
        engine::Settings::SetInt("tutorial", 2);
        engine::Settings::SetInt("intro_level_" + std::to_string(level), 1);
        engine::EngineConfig cfg;
        cfg.contentDir = BEARWORLD_CONTENT_DIR;
        cfg.frameTime = 0.02f;
        run = std::make_unique<engine::Engine>(cfg);
        engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
        EXPECT_TRUE(engine::SceneManager::LoadFirstScene("level_" + std::to_string(level)));
        run->RunFrames(5);
    }
    ~ShippedLevel() {
        TouchButton::attack = false;
        run.reset();
        engine::Settings::Close();
    }
    engine::Object* PlayerObject() { return engine::Object::Find("Player"); }
    PlayerController* Player() { return PlayerObject()->GetComponent<PlayerController>(); }
    // The bear put down at a spot facing `yaw`, at rest.
    void Place(const Vector3& at, float yaw = 0) {
        PlayerObject()->GetTransform().SetPositionAndRotation(at, engine::Quaternion::Euler(0, yaw, 0));
        Player()->StopVelocity();
        run->RunFrames(1);
    }
    // The on-screen stick dragged from its centre towards `v`, as a thumb would.
    void Stick(engine::Vector2 v) {
        engine::Object* stick = engine::Object::Find("Joystick");
        ASSERT_NE(stick, nullptr);
        auto* rect = stick->GetComponent<engine::RectTransform>();
        engine::Vector2 centre = rect->Center(), half = rect->ScaledSize() * 0.5f;
        engine::Input::BeginTouch(kStickTouch, centre);
        engine::Input::MoveTouch(kStickTouch, centre + engine::Vector2(v.x * half.x, v.y * half.y));
    }
    void StickUp() { engine::Input::EndTouch(kStickTouch); }
    static constexpr int kStickTouch = 8;

    void ExpectStandingAt(float x, float z) {
        Vector3 p = PlayerObject()->GetTransform().Position();
        EXPECT_NEAR(p.x, x, 0.5f);
        EXPECT_NEAR(p.z, z, 0.5f);
    }
    void Attack() {
        TouchButton::attack = true;
        run->RunFrames(1);
        TouchButton::attack = false;
        run->RunFrames(40);
    }
    // The first top-level object of the scene file matching `pick`.
    json Find(const std::function<bool(const json&)>& pick) {
        const json scene = SceneFile(number);
        for (const json& o : scene["objects"])
            if (pick(o)) return o;
        ADD_FAILURE() << "level_" << number << " has no such object";
        return json::object({{"position", {0, 0, 0}}, {"name", ""}});
    }

    int number;
    TempFolder folder;
    std::unique_ptr<engine::Engine> run;
};

}  // namespace

// The water, the climbing wall, the ledge and the crate of each level are
// laid out so that the bear's abilities work on them.
TEST_P(Levels, TheBearSwimsClimbsHangsAndGrabsInTheLevel) {
    ShippedLevel s(GetParam());
    ASSERT_NE(s.PlayerObject(), nullptr);

    json water = s.Find([](const json& o) { return o.value("tag", "") == "Swim"; });
    s.Place(At(water) + Vector3(0, 3, 0));
    s.run->RunFrames(60);
    EXPECT_EQ(s.Player()->playerState, PlayerController::PlayerState::Swimming) << water["name"];

    json wall = s.Find([](const json& o) { return o.value("tag", "") == "Climbable"; });
    // At the foot of the wall, inside its climbing volume.
    s.Place(At(wall) + Vector3(0, -At(wall).y + 0.5f, -0.3f));
    s.run->RunFrames(10);
    EXPECT_EQ(s.Player()->playerState, PlayerController::PlayerState::Climbing) << wall["name"];

    json crate = s.Find([](const json& o) { return o.value("layer", 0) == 11; });
    s.Place(At(crate) + Vector3(0, -At(crate).y + 0.5f, -1.3f));
    s.run->RunFrames(10);
    s.Attack();
    EXPECT_TRUE(s.Player()->isGrabbing) << crate["name"];
    s.Attack();
    EXPECT_FALSE(s.Player()->isGrabbing);

    json ledge = s.Find([](const json& o) { return o.value("name", "") == "Ledge"; });
    Vector3 l = At(ledge);
    // Just below the top edge, facing the block: the bear catches the edge.
    s.Place({l.x, l.y * 2 - 1.6f, l.z - 1.45f});
    s.run->RunFrames(5);
    ASSERT_NE(s.PlayerObject()->Parent(), nullptr) << "the bear hangs from " << ledge["name"];
    EXPECT_EQ(s.PlayerObject()->Parent()->Name(), "Ledge");
    // A jump from the hang with the stick pushed at the block: up over the
    // edge and onto its top. The stick is aimed as the camera sees it, each
    // frame: the camera is still swinging round behind the placed bear.
    auto atTheBlock = [&] {
        s.Stick(bearworld::StickToward(s.PlayerObject()->GetTransform().Position(), {l.x, 0, l.z + 5}));
    };
    atTheBlock();
    TouchButton::jump = true;
    s.run->RunFrames(1);
    for (int i = 0; i < 60 && s.PlayerObject()->GetTransform().Position().z < l.z - 0.4f; ++i) {
        atTheBlock();
        s.run->RunFrames(1);
    }
    s.StickUp();
    s.run->RunFrames(40);
    const Vector3 top = s.PlayerObject()->GetTransform().Position();
    EXPECT_TRUE(s.Player()->isGrounded) << ledge["name"];
    EXPECT_GT(top.y, l.y * 2) << "on top of " << ledge["name"];
    EXPECT_NEAR(top.z, l.z, 1.5f) << "on the block, not beyond it";
}

// The temple's sliding-tile puzzle is solved in the shipped level by walking
// onto two tiles; its key rises, and opens the cage of bear 3.
TEST(TilePuzzle, TwoSlidesRaiseTheKeyThatFreesBearThree) {
    ShippedLevel s(2);
    engine::Object* key = engine::Object::Find("Tile Puzzle/Key");
    ASSERT_NE(key, nullptr);
    EXPECT_LT(key->GetTransform().Position().y, 0.0f) << "the key waits under the floor";

    s.Place({40, 0.5f, 53});  // tile 7, beside the empty corner
    s.run->RunFrames(40);
    s.Place({43, 0.5f, 53});  // tile 6, into the cell tile 7 left
    s.run->RunFrames(120);
    ASSERT_NEAR(key->GetTransform().Position().y, 1.0f, 0.01f) << "solved: the key has risen";

    s.Place({40, 0.5f, 50});  // onto the key
    s.run->RunFrames(60);
    EXPECT_EQ(engine::Object::Find("Tile Puzzle/Key"), nullptr) << "picked up";

    s.Place({50.3f, 0.5f, 50}, 90);  // before the cage, facing it
    s.Attack();
    EXPECT_EQ(engine::Settings::GetInt("bear32", 0), 1);
}

// The stone push of the meadow: the bear walks into the zone (the stone
// appears at its spawn point) and shoves the stone north; the stone rolls
// over the key ahead of the bear and collects it for the bear, whose key
// then opens the cage of bear 2.
TEST(StonePush, TheStoneCollectsTheKeyThatFreesBearTwo) {
    ShippedLevel s(1);
    s.Place({-2, 0.5f, 33});
    s.run->RunFrames(10);
    engine::Object* stone = nullptr;
    engine::detail::ForEachObject([&](engine::Object* o) {
        if (auto* m = o->GetComponent<MiniGameLevel1>(); m && m->IsStone() && o->ActiveInHierarchy()) stone = o;
    });
    ASSERT_NE(stone, nullptr) << "the first entry makes the stone";
    s.Stick({0, 1});
    s.run->RunFrames(25);
    s.StickUp();
    s.run->RunFrames(250);  // the stone rolls on at about 2 units a second
    EXPECT_LT(s.PlayerObject()->GetTransform().Position().z, 43.0f) << "the bear stopped short of the key";
    EXPECT_EQ(engine::Object::Find("Key 2"), nullptr) << "the stone collected the key";

    s.Place({-10, 0.5f, 54.3f});  // before the cage, facing it
    s.Attack();
    EXPECT_EQ(engine::Settings::GetInt("bear21", 0), 1);
}

// Level 1's demo frees the coin cage by the coin door and, its results panel
// closed, the key cage beside it a second later. Each bear's time is the
// level's play until that bear was freed: the timer counts on once the first
// panel closes, the time that panel was up left out; the second bear stores
// its own best time.
TEST(FreedBears, ALaterBearsTimeIsThePlayUntilItWasFreedWithoutThePanelsTime) {
    struct Opening {
        int shown;     // seconds on the panel's time line
        double play;   // play time by the hook's count: timer running, no panel up
    };
    std::vector<Opening> openings;
    bool up = false;
    double last = 0, play = 0;
    // Past the second opening (11.35 s), before its Close (12.55 s).
    RunResult r = RunGame({"--scene", "level_1", "--set", "tutorial=2", "--seconds", "12.4"}, Demo(1), {}, [&](double now) {
        // The frame just run counted as play when the timer ran through it.
        if (GameManager::timer >= 0 && !up) play += now - last;
        last = now;
        engine::Object* panel = engine::Object::Find("GameManager/Canvas/End Game");
        const bool shown = panel != nullptr;
        if (shown && !up) {
            const std::string line = panel->Child(1)->GetComponent<engine::Text>()->text;
            ASSERT_EQ(line.rfind("Time : ", 0), 0u) << line;
            openings.push_back({std::stoi(line.substr(7, 2)) * 60 + std::stoi(line.substr(10, 2)), play});
        }
        up = shown;
    });
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(openings.size(), 2u) << r.log;
    const json& settings = r.report["settings"];
    for (size_t i = 0; i < openings.size(); ++i) {
        const Opening& o = openings[i];
        // Whole seconds of play, to a frame's slack on either side.
        EXPECT_LE(o.shown, o.play + 0.05) << "bear " << i;
        EXPECT_GT(o.shown, o.play - 1.05) << "bear " << i;
        EXPECT_EQ(settings.value("bestTime" + std::to_string(i), -1), o.shown) << "bear " << i;
    }
    EXPECT_GT(openings[1].shown, openings[0].shown);

}

// The temple's cave: the doorway fades the bear into the dark cave, the torch
// lights it, and the way out brings the bear and the daylight back and puts
// the torch back on its stand.
TEST(Cave, TheDoorwayTorchAndWayOutOfTheTempleCave) {
    ShippedLevel s(2);
    engine::Object* sun = engine::Object::Find("Sun");
    engine::Object* torch = engine::Object::Find("Torch");
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(torch, nullptr);

    s.Place({80, 0.5f, 40});  // in the doorway
    s.run->RunFrames(150);
    s.ExpectStandingAt(75, 143);
    EXPECT_TRUE(s.Player()->Incave);
    EXPECT_FALSE(sun->ActiveSelf()) << "no sun in the cave";

    s.Place({70, 0.5f, 146});  // the torch
    s.run->RunFrames(5);
    EXPECT_NE(s.PlayerObject()->FindChild("TorchLight"), nullptr);
    EXPECT_FALSE(torch->ActiveSelf());

    s.Place({75, 0.5f, 164});  // the way out
    s.run->RunFrames(150);
    s.ExpectStandingAt(80, 37);
    EXPECT_FALSE(s.Player()->Incave);
    EXPECT_TRUE(sun->ActiveSelf());
    EXPECT_EQ(s.PlayerObject()->FindChild("TorchLight"), nullptr);
    EXPECT_TRUE(torch->ActiveSelf()) << "back on its stand";
}

// The beach's cave left without its torch: the bear runs and jumps about in
// the dark, and the way out brings the daylight back to the beach (it stayed
// dark for the rest of the level, the turtle's fight too).
TEST(Cave, LeftWithoutItsTorchTheBeachCaveGivesTheDaylightBack) {
    for (const bool roams : {false, true}) {
        SCOPED_TRACE(roams ? "about the cave first" : "straight to the way out");
        ShippedLevel s(4);
        engine::Object* sun = engine::Object::Find("Sun");
        ASSERT_NE(sun, nullptr);

        s.Place({-40, 0.5f, 10});  // in the doorway
        s.run->RunFrames(150);
        s.ExpectStandingAt(-80, -22);
        EXPECT_FALSE(sun->ActiveSelf()) << "no sun in the cave";
        if (roams) {
            // Up the cave and back to where it came in, a jump on the way.
            s.Place({-80, 0.5f, -10});
            s.run->RunFrames(10);
            s.Place({-80, 4.0f, -22});
            s.run->RunFrames(60);
            EXPECT_FALSE(sun->ActiveSelf()) << "still in the cave";
        }

        s.Place({-80, 0.5f, -1});  // the way out
        s.run->RunFrames(150);
        s.ExpectStandingAt(-40, 7);
        EXPECT_FALSE(s.Player()->Incave);
        EXPECT_TRUE(sun->ActiveSelf());
    }
}

// The snow level's plates carry the bear: the shuttle across to the far
// shelf, the lifting plate up to the shelf's height, the spinner's carrier
// round its centre (timed from the scene's start: the shuttle rests 3 s, the
// lifting plate rises in seconds 2, 6, 10 ...).
TEST(Platforms, TheSnowLevelsPlatesCarryTheBear) {
    ShippedLevel s(3);
    s.Place({-33, 8.96f, 100});  // on the shuttle by the shelf
    s.run->RunFrames(10);
    EXPECT_EQ(s.PlayerObject()->Parent(), engine::Object::Find("Shuttle"));
    s.run->RunFrames(240);  // then 16 to the east
    EXPECT_NEAR(s.PlayerObject()->GetTransform().Position().x, -17, 0.5f);

    s.Place({0, 0.5f, 60});  // off the shuttle, on the ground
    s.run->RunFrames(2);
    s.Place({-40, 0.96f, 93});  // onto the lifting plate
    s.run->RunFrames(110);
    EXPECT_EQ(s.PlayerObject()->Parent(), engine::Object::Find("Up Plate"));
    EXPECT_NEAR(s.PlayerObject()->GetTransform().Position().y, 8.96f, 0.3f) << "level with the shelf's top";

    s.Place({0, 0.5f, 60});
    s.run->RunFrames(2);
    s.Place({-69, 0.96f, 100});  // on the spinner, 1 east of its centre
    s.run->RunFrames(75);
    EXPECT_EQ(s.PlayerObject()->Parent(), engine::Object::Find("Spinner/Ride"));
    Vector3 p = s.PlayerObject()->GetTransform().Position();
    EXPECT_NEAR(std::hypot(p.x + 70, p.z - 100), 1.0f, 0.2f) << "carried round the centre";
    EXPECT_GT(std::hypot(p.x + 69, p.z - 100), 1.0f) << "moved round with the spinner";
}

// A bear standing still on any of the snow level's carriers rides it once:
// it turns by the carrier's own turn and keeps its spot on it, whether the
// carrier is spun through the physics engine (the spinner, under its carrier
// volume), turned or moved by its routine (the plates).
TEST(Platforms, ABearStandingOnACarrierKeepsItsSpotAndTurnsWithItOnce) {
    struct Case {
        const char* carrier;
        const char* parent;  // what holds the bear
        float moves;         // at least this far (units at the bear, or degrees)
    };
    for (Case c : {Case{"Spinner", "Spinner/Ride", 170}, Case{"Turner", "Turner", 55}, Case{"Shuttle", "Shuttle", 9},
                   Case{"Up Plate", "Up Plate", 3.5f}}) {
        SCOPED_TRACE(c.carrier);
        ShippedLevel s(3);
        engine::Object* carrier = engine::Object::Find(c.carrier);
        ASSERT_NE(carrier, nullptr);
        const engine::Transform& ct = carrier->GetTransform();
        const engine::Transform& bt = s.PlayerObject()->GetTransform();
        s.Place(ct.Position() + Vector3(1, 0.71f, 0.5f), 30);  // off centre, facing away from its axes
        s.run->RunFrames(10);
        ASSERT_EQ(s.PlayerObject()->Parent(), engine::Object::Find(c.parent));
        const Vector3 spot = ct.InverseTransformPoint(bt.Position());
        const Vector3 start = bt.Position();
        const float turn0 = ct.EulerAngles().y, yaw0 = bt.EulerAngles().y;
        float slip = 0, turnedApart = 0, turned = 0, travelled = 0;
        for (int frame = 0; frame < 300; ++frame) {  // six seconds
            s.run->RunFrames(1);
            slip = std::max(slip, (ct.InverseTransformPoint(bt.Position()) - spot).Magnitude());
            const float carrierTurn = engine::math::DeltaAngle(turn0, ct.EulerAngles().y);
            const float bearTurn = engine::math::DeltaAngle(yaw0, bt.EulerAngles().y);
            turnedApart = std::max(turnedApart, std::fabs(engine::math::DeltaAngle(carrierTurn, bearTurn)));
            turned = std::max(turned, std::fabs(carrierTurn));
            travelled = std::max(travelled, (bt.Position() - start).Magnitude());
        }
        EXPECT_GE(std::max(turned, travelled), c.moves) << "the carrier moved the bear";
        EXPECT_EQ(s.PlayerObject()->Parent(), engine::Object::Find(c.parent));
        EXPECT_LT(slip, 0.03f) << "kept its spot on the carrier";
        EXPECT_LT(turnedApart, 0.2f) << "turned by the carrier's turn";
    }
}

// The snow level's lift up the ice wall stands at its foot until the bear
// steps on it, then carries the bear to the wall's top (10 up), where the
// bear walks off onto the wall and stays while the lift goes back down.
TEST(Platforms, TheLiftCarriesTheBearUpTheIceWall) {
    ShippedLevel s(3);
    const engine::Transform& floor = engine::Object::Find("Lift/Floor")->GetTransform();
    const engine::Transform& bear = s.PlayerObject()->GetTransform();
    const float foot = floor.Position().y;
    s.run->RunFrames(250);
    EXPECT_EQ(floor.Position().y, foot) << "down until the bear steps on";

    const float top = 10.0f, standing = 0.46f;  // the wall's top; the bear's origin above what it stands on
    s.Place(floor.Position() + Vector3(0, 0.25f + standing, 0));
    s.run->RunFrames(60);
    EXPECT_EQ(s.PlayerObject()->Parent(), engine::Object::Find("Lift/Floor/Step"));
    EXPECT_NEAR(floor.Position().y, foot, 0.01f) << "a pause at the foot";
    float lowest = 1e9f, highest = -1e9f;  // the bear over the floor on the way
    for (int frame = 0; frame < 250; ++frame) {  // five seconds: up it goes
        s.run->RunFrames(1);
        lowest = std::min(lowest, bear.Position().y - floor.Position().y);
        highest = std::max(highest, bear.Position().y - floor.Position().y);
    }
    EXPECT_NEAR(floor.Position().y + 0.25f, top, 0.01f) << "level with the wall's top";
    EXPECT_NEAR(bear.Position().y, top + standing, 0.1f) << "the bear rode up on it";
    EXPECT_GT(lowest, 0.25f + standing - 0.05f) << "never sank into the floor";
    EXPECT_LT(highest, 0.25f + standing + 0.05f) << "nor was thrown up";
    EXPECT_EQ(s.PlayerObject()->Parent(), engine::Object::Find("Lift/Floor/Step"));

    s.Stick({1, 0});  // east, onto the wall
    s.run->RunFrames(60);
    s.StickUp();
    s.run->RunFrames(20);
    EXPECT_GT(bear.Position().x, 47) << "on the wall";
    EXPECT_NEAR(bear.Position().y, top + standing, 0.1f);
    EXPECT_EQ(s.PlayerObject()->Parent(), nullptr);
    s.run->RunFrames(250);  // into the pause at the foot
    EXPECT_NEAR(floor.Position().y, foot, 0.01f) << "the lift went back down";
    EXPECT_NEAR(bear.Position().y, top + standing, 0.1f) << "without the bear";
}

// The tracks the bosses ask for: 1, the after-boss music, in every boss
// level; 2, the turtle's fight, in the turtle's level. Each is a registered
// clip, playing on the main camera once the fade is done.
TEST(LevelMusic, TheBossTracksResolveToTheirClips) {
    struct Case {
        int level;
        int track;
        const char* clip;
    };
    for (Case c : {Case{2, 1, "after_boss_theme"}, Case{3, 1, "after_boss_theme"}, Case{4, 1, "after_boss_theme"},
                   Case{4, 2, "turtle_fight_theme"}}) {
        SCOPED_TRACE("level_" + std::to_string(c.level) + ", track " + std::to_string(c.track));
        ShippedLevel s(c.level);
        auto* source = engine::Camera::Main()->GetObject()->GetComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->ClipName(), "level_" + std::to_string(c.level) + "_theme");
        EXPECT_TRUE(source->IsPlaying()) << "the level's theme from the start";
        engine::Log::ClearLines();
        GameManager::instance->SwitchMusic(c.track);
        s.run->RunFrames(200);
        EXPECT_EQ(source->ClipName(), c.clip);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_FALSE(engine::Log::Contains("no clip")) << "the clip is registered";
    }
}

namespace {
class BossLevels : public ::testing::TestWithParam<int> {};
}  // namespace

// From the level's start the bear walks the lane, through the coin door and
// on across the level into the boss arena through its entrance: the level's
// demo, played as it is, has the bear on the arena's floor inside its square.
TEST_P(BossLevels, TheBearWalksIntoTheArena) {
    const int level = GetParam();
    Vector3 arena;
    const json scene = SceneFile(level);
    for (const json& o : scene["objects"])
        if (kArenas.count(o.value("template", ""))) arena = At(o);
    TempFolder folder;
    LevelRun run = RunLevel(level, Demo(level), {"--watch", "Player", "--trace", folder.File("trace.jsonl")});
    ASSERT_EQ(run.report["scene"], "hub") << "the demo played to its end";
    int inside = 0;
    std::ifstream trace(folder.File("trace.jsonl"));
    for (std::string line; std::getline(trace, line);) {
        json pose = json::parse(line)["objects"]["Player"];
        if (pose.is_null()) continue;
        const Vector3 p = At(pose);
        inside += std::fabs(p.x - arena.x) < 20 && std::fabs(p.z - arena.z) < 20 && p.y > -0.5f;
    }
    EXPECT_GT(inside, 50) << "frames on the arena's floor";
}

INSTANTIATE_TEST_SUITE_P(Shipped, BossLevels, ::testing::Values(2, 3, 4),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

// The village's birds take off when the bear walks among them, and the
// flock is gone once the shortest flight is over.
TEST(AmbientLife, TheVillageBirdsFlyOffFromTheBear) {
    ShippedLevel s(1);
    engine::Object* bird = engine::Object::Find("Birds/Bird 0");
    ASSERT_NE(bird, nullptr);
    const float ground = bird->GetTransform().Position().y;
    s.Place({-29, 0.5f, 61});
    s.run->RunFrames(50);
    ASSERT_NE(engine::Object::Find("Birds"), nullptr);
    EXPECT_GT(bird->GetTransform().Position().y, ground + 3) << "up and away";
    s.run->RunFrames(300);
    EXPECT_EQ(engine::Object::Find("Birds"), nullptr);
}

// The beach's cove door has a text-mesh counter that keeps its "80": with
// the lane's coins collected it sinks and is gone.
TEST(CoinDoors, TheCoveDoorOpensForTheLanesCoins) {
    ShippedLevel s(4);
    s.Stick({0, 1});
    s.run->RunFrames(120);  // up the lane, through its 130 coins
    s.StickUp();
    s.run->RunFrames(30);
    ASSERT_GE(GameManager::coinCount, 80);
    auto* counter = engine::Object::Find("Cove Door/Counter")->GetComponent<engine::TextMesh>();
    EXPECT_EQ(counter->text, "80");

    s.Place({-57.8f, 0.5f, 90}, 270);  // at the cove door
    s.run->RunFrames(200);
    EXPECT_EQ(engine::Object::Find("Cove Door/Door"), nullptr) << "sunk and removed";
    EXPECT_NE(engine::Object::Find("Cove Door"), nullptr) << "its root and trigger remain";
}

// The cove door's counter stands in the world: from the road by the door it
// reads over the door, and from the turtle's arena, 80 away behind the
// arena's wall, it is hidden (drawn over the wall, it floated over the
// turtle like a label of its own).
TEST(CoinDoors, TheCoveDoorsCounterShowsOnlyWhereNothingHidesIt) {
    DrawnShippedScene s = DrawnShippedScene::Level(4, 960, 540);
    ASSERT_TRUE(s.Ready()) << s.error;
    // Past the level's fade in.
    s.run->RunFrames(180);
    engine::Object* counter = engine::Object::Find("Cove Door/Counter");
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_TRUE(counter && camera);
    const engine::Vector3 at = counter->GetTransform().Position();
    struct Look {
        const char* from;
        engine::Vector3 camera;
        bool seen;
    };
    for (const Look& look : {Look{"the road by the door", {-50, 3.5f, 92}, true},
                             Look{"the turtle's fight", {27.6f, 3.8f, 148.7f}, false}}) {
        SCOPED_TRACE(look.from);
        camera->GetTransform().SetPosition(look.camera);
        camera->GetTransform().LookAt(at);
        // The pixels the counter changes.
        const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(counter);
        int changed = 0;
        for (size_t i = 0; i < frames.with.size() / 4; ++i) changed += frames.Differs(i);
        if (look.seen) EXPECT_GT(changed, 100);
        else EXPECT_EQ(changed, 0);
    }
}
