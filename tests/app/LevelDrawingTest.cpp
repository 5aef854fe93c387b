// The shipped levels drawn at moments a player reaches by input from the
// spawn: what the camera shows there.
#include <gtest/gtest.h>

#include <cmath>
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

// A bear walked along the line of a drawn stone frame with the camera
// facing along it: the orbit's place 7 behind the bear lies in the stone
// (level 4's cave doorway, west of the bear; level 2's temple gate and its
// cave doorway, east of it). The stone stops the camera's wall probe, so the camera stands on the
// bear's side of it and the bear is seen (through it, the camera looked out
// of the stone: the picture half black or all, the bear hidden), as the bear
// stops and seconds on.
TEST(LevelDrawing, WalkedAlongAStoneFramesLineTheBearIsSeenFromItsSide) {
    struct Case {
        const char* fixture;
        const char* scene;
        float x, z;       // where the walk ends
        float stone;      // how far from there the stone's nearest face stands
        const char* seconds[2];
    };
    const Case cases[] = {
        // The doorway stands at (-40, 10), its frame 1.9 to each side.
        {"level_4_by_the_cave_doorway.txt", "level_4", -34.08f, 10.12f, 4.0f, {"24", "27"}},
        // The gate stands at (10, 60), its posts 1.5 to 2.5 to each side.
        {"level_2_by_the_temple_gate.txt", "level_2", 4.86f, 60.0f, 2.6f, {"28", "31"}},
        // The doorway stands at (80, 40), its frame 1.9 to each side.
        {"level_2_by_the_cave_doorway.txt", "level_2", 74.28f, 40.07f, 3.9f, {"41", "44"}},
    };
    for (const Case& c : cases) {
        const std::string walk = Fixture(c.fixture);
        ASSERT_FALSE(walk.empty()) << c.fixture;
        for (const char* seconds : c.seconds) {
            SCOPED_TRACE(std::string(c.fixture) + " at " + seconds + " s");
            TempFolder pictures;
            RunResult r = RunGame({"--scene", c.scene, "--set", "tutorial=2", "--seconds", seconds, "--size",
                                   "960x540", "--screenshot", pictures.File("last.png"), "--watch", "Player",
                                   "--watch", "Main Camera"},
                                  walk);
            ASSERT_EQ(r.status, 0) << r.log;
            const std::vector<float> at = r.report["watch"]["Player"]["position"];
            ASSERT_NEAR(at[0], c.x, 0.3f) << "the walk did not end by the stone";
            ASSERT_NEAR(at[2], c.z, 0.3f) << "the walk did not end by the stone";
            const std::vector<float> camera = r.report["watch"]["Main Camera"]["position"];
            EXPECT_LT(std::hypot(camera[0] - at[0], camera[2] - at[2]), c.stone) << "the camera is past the stone";
            EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 3000);
        }
    }
}
