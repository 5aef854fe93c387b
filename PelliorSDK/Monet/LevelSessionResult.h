#pragma once
// A closed level session: its times rounded to 3 decimals (halves to even)
// and the ads that were open during play, one entry per kind.
#include <optional>
#include <string>
#include <vector>

#include "PelliorSDK/Monet/AdBreakdown.h"

struct LevelSessionResult {
    std::string levelId;
    double loadSeconds = 0;
    double playSecondsGross = 0;
    double playSecondsNet = 0;
    double adSecondsTotal = 0;
    int adTotalCount = 0;
    std::vector<AdBreakdown> ads;
    std::optional<double> startedAtRealtime;
    std::optional<double> endedAtRealtime;
};
