// The developer arena plays on the levels' own controls: its camera, bear
// and game manager are the shipped templates, and its demo plays the bear's
// abilities on them as a player's fingers would.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlayContent.h"
#include "RunGame.h"
#include "Scripts/CameraController.h"
#include "engine/core/Object.h"

using engine::Object;

namespace {

const std::string kInputs = "GameManager/Canvas/Player UI/Inputs/";

std::string ArenaDemo() {
    std::ifstream in(std::string(BEARWORLD_CONTENT_DIR) + "/demo/arena.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Every control stands where level 1 has it, on a wide screen and on a phone
// held upright, and a drag anywhere the controls leave free turns the
// camera: the orbit's drag area is the whole screen (it was a fixed band
// across the middle, which on a tall screen missed most of it).
TEST(Arena, ItsControlsLieWhereTheLevelsHaveThem) {
    const std::vector<std::string> controls = {"Joystick", "Jump", "Attack", "Camera", "Camera Drag", "FPS Drag"};
    std::vector<std::string> paths;
    for (const std::string& c : controls) paths.push_back(kInputs + c);
    for (const char* size : {"1920x1080", "720x1560"}) {
        RunResult arena = RunGame(Watch({"--scene", "arena", "--seconds", "0.2", "--size", size}, paths));
        RunResult level = RunGame(Watch({"--scene", "level_1", "--set", "tutorial=2", "--set", "intro_level_1=1",
                                         "--seconds", "0.2", "--size", size},
                                        paths));
        ASSERT_EQ(arena.status, 0) << arena.log;
        ASSERT_EQ(level.status, 0) << level.log;
        for (const std::string& p : paths) {
            ASSERT_TRUE(arena.report["watch"][p].contains("screenRect")) << p << " missing in the arena";
            EXPECT_EQ(arena.report["watch"][p]["screenRect"], level.report["watch"][p]["screenRect"]) << p << " at " << size;
        }
        const std::vector<float> drag = arena.report["watch"][kInputs + "Camera Drag"]["screenRect"];
        const std::vector<float> jump = arena.report["watch"][kInputs + "Jump"]["screenRect"];
        EXPECT_EQ(drag[0], 0) << size;
        EXPECT_EQ(drag[1], 0) << size;
        EXPECT_GE(drag[2], jump[2]) << size << ": the drag area stops short of the screen's right";
        EXPECT_GE(drag[3], jump[3]) << size;
    }
}

// The demo, played through the runner: the bear hangs from the ledge's edge
// after a running double jump (twice), drags the crate away, goes first
// person while the camera button is held and turns its look by a drag,
// pauses and plays on, and a drag across the screen turns the orbit.
TEST(Arena, ItsDemoPlaysTheBearsAbilities) {
    struct Seen {
        bool hungEarly = false, hungLate = false, firstPerson = false, paused = false;
        float crateMoved = 0, lookBefore = 0, lookAfter = 0, yawBefore = 0, yawAfter = 0;
    } seen;
    engine::Vector3 crateStart;
    auto look = [&](double now) {
        Object* bear = Object::Find("Player");
        Object* crate = Object::Find("Crate");
        CameraController* cam = CameraController::Instance();
        if (!bear || !crate || !cam) return;
        const bool hanging = bear->Parent() && bear->Parent()->Name() == "Ledge";
        if (now < 0.1) crateStart = crate->GetTransform().Position();
        if (now > 2.6 && now < 4.1) seen.hungEarly = seen.hungEarly || hanging;
        if (now > 9.9 && now < 10.5) seen.hungLate = seen.hungLate || hanging;
        if (now > 8 && now < 8.1)
            seen.crateMoved = engine::Vector3::Distance(crate->GetTransform().Position(), crateStart);
        if (now > 12.8 && now < 12.9) seen.lookBefore = bear->GetTransform().EulerAngles().y;
        if (now > 13.5 && now < 13.6) {
            seen.firstPerson = cam->FirstPerson();
            seen.lookAfter = bear->GetTransform().EulerAngles().y;
        }
        if (now > 14.5 && now < 14.6) seen.paused = Object::Find("GameManager/Canvas/Player UI/Pause Menu") != nullptr;
        if (now > 15.0 && now < 15.1) seen.yawBefore = cam->GetTransform().EulerAngles().y;
        if (now > 16.0 && now < 16.1) seen.yawAfter = cam->GetTransform().EulerAngles().y;
    };
    RunResult r = RunGame({"--scene", "arena", "--seconds", "16.5"}, ArenaDemo(), {}, look);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(seen.hungEarly);
    EXPECT_TRUE(seen.hungLate);
    EXPECT_GT(seen.crateMoved, 4);
    EXPECT_TRUE(seen.firstPerson);
    EXPECT_GT(std::abs(seen.lookAfter - seen.lookBefore), 20) << "the drag did not turn the look";
    EXPECT_TRUE(seen.paused);
    EXPECT_GT(std::abs(seen.yawAfter - seen.yawBefore), 20) << "the drag did not turn the orbit";
    EXPECT_EQ(r.log.find("[error]"), std::string::npos) << r.log;
}
