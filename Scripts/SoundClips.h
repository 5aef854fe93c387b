#pragma once
// The game's sound clips: names and lengths from content/data/SoundClips.json,
// registered with the engine before the first scene loads, so that every
// audio source and music list a scene names finds its clip.
#include <string_view>

class SoundClips {
public:
    // Registers the clips of the data asset `name`; answers how many. A
    // missing or malformed asset is logged and registers none.
    static int Load(std::string_view name = "SoundClips");
};
