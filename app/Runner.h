#pragma once
// The headless game runner: parses the command line, boots the first scene
// and runs frames at the fixed frame time.
#include <functional>

namespace bearworld {
// Called before each frame the run plays, after the timeline's inputs due by
// then, with the run's real time: for a tool that plays a part of the game
// itself (the fight recorder).
using FrameHook = std::function<void(double realTime)>;
int RunMain(int argc, char** argv, const FrameHook& beforeFrame = {});
}
