// The shipped levels drawn at moments a player reaches by input from the
// spawn: what the camera shows there.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunGame.h"

namespace {

std::string Fixture(const std::string& name) {
    std::stringstream text;
    text << std::ifstream(std::string(BEARWORLD_TEST_DIR) + "/app/fixtures/" + name).rdbuf();
    return text.str();
}

}  // namespace

// Level 4's bear walked west along the line of the cave's doorway with the
// camera facing east: the orbit's place 7 behind the bear lies in the
// doorway's stone frame. The frame stops the camera's wall probe, so the
// camera stands in front of the frame and the bear is seen (through it, the
// camera looked out of the stone: the picture half black, the bear hidden),
// as the bear stops and seconds on.
TEST(LevelDrawing, WalkedAlongTheCaveDoorwaysLineTheBearIsSeenInFrontOfItsStone) {
    const std::string walk = Fixture("level_4_by_the_cave_doorway.txt");
    ASSERT_FALSE(walk.empty());
    for (const char* seconds : {"22", "25"}) {
        TempFolder pictures;
        RunResult r = RunGame({"--scene", "level_4", "--set", "tutorial=2", "--seconds", seconds, "--size", "960x540",
                               "--screenshot", pictures.File("last.png"), "--watch", "Player", "--watch",
                               "Main Camera"},
                              walk);
        ASSERT_EQ(r.status, 0) << r.log;
        const std::vector<float> at = r.report["watch"]["Player"]["position"];
        // The doorway stands at (-40, 10), its frame 1.9 to each side.
        ASSERT_NEAR(at[2], 10.0f, 0.3f) << "the bear is not on the doorway's line";
        ASSERT_GT(at[0], -36.0f) << "the bear is not east of the doorway";
        const std::vector<float> camera = r.report["watch"]["Main Camera"]["position"];
        EXPECT_GT(camera[0], -38.0f) << "the camera is not in front of the doorway's frame, at " << seconds << " s";
        EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 3000) << "at " << seconds << " s";
    }
}
