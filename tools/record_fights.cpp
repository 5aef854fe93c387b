// Records the boss fights of the whole road as timeline lines. It plays the
// road as written up to a fight, and from the fight's start a bot plays it
// on the bear's own controls (the stick held by a touch, the attack and jump
// buttons tapped):
//   guardian (level 2): along the navigation mesh to the arena's door, in,
//     the light stone "block" knocked into the guardian from behind, always
//     out of the guardian's melee reach; up the bridge to key 7;
//   yeti (level 3): in, back and forth in front of the yeti over its
//     shockwaves until its shield drops, a hit each time, three times; the
//     key it leaves and the way back to the hub;
//   turtle (level 4): in, over the turtle when it slides at the bear, three
//     hits while it is stunned, and on to its key.
// Every input the bot gives is written as a timeline line timed from the
// level's start, so that the road replays the fight exactly. The random
// draws of a fight depend on all that came before it on the road, so the
// fights are recorded in the road's order, each on the road with the ones
// before it: tools/whole_game.py --record does that.
//
//   cmake --build build --target record_fights
//   python3 tools/whole_game.py --record build/record_fights
// or one fight by hand:
//   python3 tools/whole_game.py --before guardian /tmp/road.txt   # the road up to the fight
//   build/record_fights guardian 42 /tmp/road.txt content/demo/fights/guardian.txt
// RECORD_LOG=FILE keeps the run's log; RECORD_DEBUG=1 prints every change of
// health in a fight.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RoadBot.h"

using namespace roadbot;

namespace {

struct Fight {
    const char* name;
    const char* scene;
    Steps (Bot::*play)();
    const char* title;
};

constexpr Fight kFights[] = {
    {"guardian", "level_2", &Bot::Guardian, "The guardian's fight in level 2"},
    {"yeti", "level_3", &Bot::Yeti, "The yeti's fight in level 3"},
    {"turtle", "level_4", &Bot::Turtle, "The turtle's fight in level 4"},
};

}  // namespace

int main(int argc, char** argv) {
    const Fight* fight = nullptr;
    for (const Fight& f : kFights)
        if (argc == 5 && std::string(argv[1]) == f.name) fight = &f;
    char* end = nullptr;
    // When the road's segment hands the level to the bot, from the level's start.
    const double start = argc == 5 ? std::strtod(argv[2], &end) : -1;
    if (!fight || end == argv[2] || *end || !(start >= 0)) {
        std::fprintf(stderr, "usage: record_fights guardian|yeti|turtle START ROAD OUT\n");
        return 2;
    }
    Bot bot;
    Steps steps = (bot.*fight->play)();
    std::vector<std::string> args = {"--input", argv[3], "--seconds", "1500"};
    // RECORD_TRACE=FILE traces the bear and the boss as the road would with
    // --trace, to lay a recording beside its replay.
    if (const char* trace = std::getenv("RECORD_TRACE"))
        for (std::string a : {std::string("--trace"), std::string(trace), std::string("--watch"), std::string("Player"),
                              std::string("--watch"), std::string(fight->name == std::string("guardian") ? "Guardian" : fight->name == std::string("yeti") ? "Yeti" : "Turtle")})
            args.push_back(a);
    int status = PlayBot(bot, steps, fight->scene, start, args);
    if (status != 0 || !bot.won) {
        std::fprintf(stderr, "record_fights: the %s's fight was not won; nothing written\n", fight->name);
        return 1;
    }
    std::ofstream out(argv[4]);
    out << "# " << fight->title << ", recorded by tools/record_fights.cpp: times\n"
        << "# count from " << fight->scene << "'s start.\n";
    for (const std::string& line : bot.lines) out << line << "\n";
    std::printf("record_fights: %zu inputs written to %s\n", bot.lines.size(), argv[4]);
    return 0;
}
