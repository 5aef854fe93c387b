#pragma once
// What the simulated analytics service received, for tests to compare.
#include <string>
#include <vector>

#include "engine/platform/AnalyticsService.h"

// The parameters of every event of this name, in the order received.
inline std::vector<engine::TextParameters> EventParameters(const std::string& name) {
    std::vector<engine::TextParameters> out;
    for (const auto& r : engine::AnalyticsService::Records())
        if (r.kind == engine::AnalyticsRecord::Kind::Event && r.name == name) out.push_back(r.parameters);
    return out;
}
