#pragma once
// One ad kind's share of a level session's result.
#include <string>

struct AdBreakdown {
    std::string type;
    int count = 0;
    // Rounded to 3 decimals.
    double seconds = 0;
};
