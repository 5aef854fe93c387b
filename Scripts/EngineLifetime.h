#pragma once
// Game statics that hold handles (kept instances, the frame counter's object)
// belong to one engine run: handles index the engine's slot tables, so a
// handle kept past its engine could name an unrelated object of the next one.
// Whoever stores such a static registers how to empty it here, and the
// engine's shutdown empties it, just as the end of the process would.
#include <functional>

class EngineLifetime {
public:
    // Runs `reset` when the current engine shuts down. One entry per key per
    // engine: registering the same key again replaces the earlier entry.
    // Without an engine nothing is registered.
    static void AtShutdown(const void* key, std::function<void()> reset);
};
