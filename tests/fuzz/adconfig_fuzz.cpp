// The ad configuration asset ("AdConfigList").
#include <optional>

#include "PelliorSDK/AdConfigList.h"
#include "engine/resource/Json.h"
#include "tests/fuzz/FuzzSupport.h"

// Parses the input as JSON, stops there when it does not parse, and otherwise builds the ad list
// from it and asks for the type name of each unit's adType.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartInput();
    std::optional<nlohmann::json> value =
        engine::Json::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz input");
    if (!value) return 0;
    AdConfigList list = AdConfigList::FromJson(*value, "fuzz input");
    for (const AdUnitConfig& c : list.adUnits) (void)AdUnitConfig::TypeName(c.adType);
    return 0;
}
