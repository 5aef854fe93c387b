#pragma once
// A level's demo cut at the moment its boss's fight begins, for a bot to
// play the fight on from there.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "RoadBot.h"
#include "RunGame.h"
#include "Scripts/TurtleBoss.h"
#include "engine/core/Object.h"
#include "engine/store/TempFolder.h"

inline TurtleBoss* TheTurtle() {
    engine::Object* o = engine::Object::Find("TurtleArena/Turtle");
    return o ? o->GetComponent<TurtleBoss>() : nullptr;
}

// A level's demo up to the moment its boss's fight begins (the bear
// dropped in the arena, the intro over), the bear's finger lifted there.
struct FightStart {
    int level;
    double at = -1;
    TempFolder folder;
    std::string demo;

    FightStart(int n, const std::function<bool()>& begun) : level(n) {
        auto look = [&](double now) {
            if (at < 0 && begun()) at = now;
        };
        EXPECT_EQ(PlayTheRunner({"--demo", "level_" + std::to_string(n), "--seconds", "200"}, look), 0);
        std::istringstream lines(LevelDemo(n));
        std::ostringstream cut;
        for (std::string line; std::getline(lines, line);) {
            double t = 0;
            if (std::sscanf(line.c_str(), "%lf", &t) == 1 && t >= at) continue;
            cut << line << "\n";
        }
        cut << at << " touch up 8\n";
        demo = folder.File("level.txt");
        std::ofstream(demo) << cut.str();
    }
    // The bot's `steps` from the fight's start, in a run of the cut demo.
    int Play(roadbot::Bot& bot, roadbot::Steps& steps) {
        const std::string scene = "level_" + std::to_string(level);
        return roadbot::PlayBot(bot, steps, scene, at + 0.05,
                                {"--input", demo, "--scene", scene, "--set", "tutorial=2", "--seconds", "400"});
    }
    // The same, as a check that names what went wrong.
    ::testing::AssertionResult Plays(roadbot::Bot& bot, roadbot::Steps& steps) {
        if (at <= 0) return ::testing::AssertionFailure() << "the demo never began the fight";
        if (const int status = Play(bot, steps); status != 0)
            return ::testing::AssertionFailure() << "the run ended with status " << status;
        return ::testing::AssertionSuccess();
    }
};

struct TurtleFightStart : FightStart {
    TurtleFightStart() : FightStart(4, [] { return TheTurtle() && TheTurtle()->activated; }) {}
};
