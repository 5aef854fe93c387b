// The bosses' attacks as a player sees them on the shipped levels' demos:
// what the boss sends at the bear shows before it comes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RunGame.h"
#include "engine/core/Object.h"
#include "engine/store/TempFolder.h"

using engine::Object;

namespace {

constexpr const char* kHeldSnowball = "YetiArena/Yeti/Model/Hand R/YetiSnowball";

// The yeti's throw: the snowball grows in its hand for two seconds before
// it flies at the bear. Made inside the yeti's belly, it grew unseen, and
// the first a player saw of it was the ball flying out of the yeti.
TEST(BossAttacks, TheYetisSnowballIsSeenGrowingInItsHandBeforeItFlies) {
    double made = -1;
    auto look = [&](double now) {
        if (made >= 0) return;
        Object* ball = Object::Find(kHeldSnowball);
        if (ball && ball->ActiveInHierarchy()) made = now;
    };
    ASSERT_EQ(PlayTheRunner({"--demo", "level_3", "--seconds", "200"}, look), 0);
    ASSERT_GT(made, 0) << "the yeti threw no snowball in the demo";

    for (double after : {0.5, 1.9}) {
        TempFolder pictures;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.4f", made + after);
        RunResult r = RunGame({"--scene", "level_3", "--set", "tutorial=2", "--seconds", seconds, "--size", "960x540",
                               "--screenshot", pictures.File("throw.png"), "--watch", kHeldSnowball},
                              LevelDemo(3));
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_TRUE(r.Watched(kHeldSnowball)) << "not in the hand " << after << " s after it was made";
        EXPECT_GT(r.report["watch"][kHeldSnowball].value("pixels", 0), 80) << after << " s after it was made";
    }
}

}  // namespace
