#pragma once
// The simulated attribution client: ad-revenue reports, recorded in order.
//
// State belongs to the current engine run; every call needs an engine.
#include <map>
#include <string>
#include <vector>

namespace engine {

struct AdRevenueReport {
    std::string monetizationNetwork;
    std::string mediationNetwork;
    std::string currency;
    double revenue = 0;
    std::map<std::string, std::string> extra;
};

class AttributionClient {
public:
    // The client's identifier of the mediation network the ads come from.
    static constexpr const char* kMediationNetwork = "mediation_sdk";

    static void ReportAdRevenue(const AdRevenueReport& report);
    static const std::vector<AdRevenueReport>& Reports();
};

}  // namespace engine
