// The turtle's arena once the turtle is beaten, played through the runner
// on the shipped level 4: its shipped demo beats the turtle and takes the
// key, and from there the bear runs where a player might take it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunGame.h"
#include "StickAim.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/PlayerController.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/time/Time.h"

using engine::Object;
using engine::Vector3;

namespace {

const std::vector<std::string> kLevel4 = {"--scene", "level_4", "--set", "tutorial=2"};
const char* kShell = "TurtleArena/Dead Turtle";
// Half the shell's rim across x and z: its solid sides stand there.
constexpr float kRimX = 2.5f, kRimZ = 2.75f;

std::string ShippedDemo() {
    std::ifstream in(std::string(BEARWORLD_CONTENT_DIR) + "/demo/level_4.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bear holds the turtle's key and plays: no shot runs, time goes on.
bool HoldsTheTurtlesKeyInPlay() {
    Object* bear = Object::Find("Player");
    auto* pc = bear ? bear->GetComponent<PlayerController>() : nullptr;
    return pc && pc->gotKey && pc->IDKey == 7 && !CinematicManager::Running() && engine::Time::TimeScale() == 1;
}

// Where `at` lies from the shell's middle, on the ground (read while the
// level plays).
Vector3 FromShell(const Vector3& at) {
    Object* shell = Object::Find(kShell);
    Vector3 d = at - (shell ? shell->GetTransform().Position() : Vector3());
    return {d.x, 0, d.z};
}

bool InsideTheRim(const Vector3& fromShell) { return std::abs(fromShell.x) < kRimX && std::abs(fromShell.z) < kRimZ; }

// The demo's lines up to `until`, every touch still down at that time let go.
std::string DemoUntil(const std::string& demo, double until) {
    std::istringstream lines(demo);
    std::string out;
    std::set<int> down;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        double at = 0;
        std::string command, what;
        int id = 0;
        if (!(words >> at) || at > until) break;
        out += line + "\n";
        if (words >> command >> what && command == "touch" && words >> id) {
            if (what == "down") down.insert(id);
            if (what == "up") down.erase(id);
        }
    }
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.4f", until);
    for (int id : down) out += std::string(stamp) + " touch up " + std::to_string(id) + "\n";
    return out;
}

}  // namespace

// The beaten turtle's shell is solid to the bear: run straight at it from
// where the key came out, the bear stops at the shell's side, and stays
// there once the stick is let go. Its key comes out beside the shell, where
// the demo's bear takes it.
TEST(BeatenTurtle, TheBearRunningIntoTheShellStopsAtItsSide) {
    const std::string demo = ShippedDemo();
    // The shipped demo to the moment its bear has the key: the stick that
    // aims the bear at the shell's middle from there, as the camera sees it.
    double took = -1;
    Vector3 keyCameOut, tookAt;
    bool keySeen = false;
    engine::Vector2 push;
    RunResult first = RunGame(kLevel4, demo, {}, [&](double now) {
        if (took >= 0) return;
        if (Object* key = Object::Find("TurtleKey"); key && !keySeen) {
            keySeen = true;
            keyCameOut = FromShell(key->GetTransform().Position());
        }
        if (!HoldsTheTurtlesKeyInPlay()) return;
        took = now;
        Object* shell = Object::Find(kShell);
        const Vector3 bear = Object::Find("Player")->GetTransform().Position();
        tookAt = FromShell(bear);
        push = bearworld::StickToward(bear, shell->GetTransform().Position());
    });
    ASSERT_EQ(first.status, 0) << first.log;
    ASSERT_TRUE(keySeen) << "the beaten turtle left no key";
    ASSERT_GE(took, 0) << "the demo's bear never took the turtle's key";
    const Vector3 key = keyCameOut;
    EXPECT_FALSE(std::abs(key.x) < kRimX + 0.6f && std::abs(key.z) < kRimZ + 0.6f)
        << "the key came out in the shell, at " << key.x << ", " << key.z << " from its middle";
    ASSERT_LT(tookAt.z, -kRimZ) << "the test runs at the shell's south side";

    // The same run to there, then the stick held at the shell for 3 s and
    // let go for 2 s.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.4f", took);
    const std::string road = DemoUntil(demo, took) + stamp + " joystick " + std::to_string(push.x) + " " +
                             std::to_string(push.y) + " for 3\n";
    std::vector<std::string> args = kLevel4;
    args.insert(args.end(), {"--seconds", std::to_string(took + 5)});
    Vector3 closest{0, 0, -100}, pushed, after;
    int inside = 0;
    RunResult second = RunGame(args, road, {}, [&](double now) {
        if (now < took) return;
        const Vector3 at = FromShell(Object::Find("Player")->GetTransform().Position());
        if (at.z > closest.z) closest = at;
        inside += InsideTheRim(at);
        if (now < took + 3) pushed = at;
        after = at;
    });
    ASSERT_EQ(second.status, 0) << second.log;
    EXPECT_EQ(inside, 0) << "frames the bear spent inside the shell's rim; nearest its middle at " << closest.x << ", "
                         << closest.z;
    // Against the south side: run up to it, not stopped short.
    EXPECT_LT(std::abs(pushed.x), kRimX) << pushed.x;
    EXPECT_GT(pushed.z, -kRimZ - 1) << "the bear stopped short of the shell";
    EXPECT_LT(pushed.z, -kRimZ);
    EXPECT_LT((after - pushed).Magnitude(), 0.3f) << "two seconds after the push the bear is where it stopped";
}
