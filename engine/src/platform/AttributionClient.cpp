/*
 * Appends each ad revenue report to a list held in an engine module and exposes that list by
 * reference, so a later report may move its elements.
 */
#include "engine/platform/AttributionClient.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {

struct AttributionState : EngineModule {
    std::vector<AdRevenueReport> reports;
};

AttributionState& S() { return Engine::Get().Module<AttributionState>(); }

}  // namespace

void AttributionClient::ReportAdRevenue(const AdRevenueReport& report) { S().reports.push_back(report); }
const std::vector<AdRevenueReport>& AttributionClient::Reports() { return S().reports; }

}  // namespace engine
