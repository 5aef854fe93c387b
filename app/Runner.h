#pragma once
// The headless game runner: parses the command line, boots the first scene
// and runs frames at the fixed frame time.
namespace bearworld {
int RunMain(int argc, char** argv);
}
