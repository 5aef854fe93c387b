#pragma once
// The sound clips the content names, registered when a game starts: every
// list in <content>/data/clips/*.json (a JSON list of {"name", "length"}),
// in file-name order, so each area of the game keeps its own list.
#include <string>

class SoundClipLists {
public:
    // Answers the number of clips registered; a bad file is logged and skipped.
    static int RegisterAll(const std::string& contentDir);
};
