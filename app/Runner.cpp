#include "Runner.h"

#include "engine/core/Engine.h"

namespace bearworld {
int RunMain(int, char**) {
    engine::Engine e;
    e.RunFrames(10);
    return 0;
}
}  // namespace bearworld
