// Remote configuration values as kept in the data folder from an earlier
// activation, read with every type the game asks for. Parts of an input:
// the stored file, then server values ("key=value" lines) that a fetch and
// activation bring in and store again.
#include "engine/core/Engine.h"
#include "engine/platform/RemoteConfigService.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartInput();
    fuzz::ClearData();
    std::vector<std::string> parts = fuzz::Split(data, size);
    fuzz::WriteFile(fuzz::DataDir() + "/" + engine::RemoteConfigService::kFileName, parts[0]);
    engine::EngineConfig cfg;
    cfg.contentDir = fuzz::ContentDir();
    cfg.dataDir = fuzz::DataDir();
    engine::Engine e(cfg);
    using RC = engine::RemoteConfigService;
    const char* keys[] = {"ShowAdsDrag", "IsRequireInternet", "IsRetryLoadAds", "AdDurationNativeCollapse",
                          "UseBannerNative", "MaxRetryLoadAd", "CountDownTime", "InReview", ""};
    RC::SetDefaults({{"CountDownTime", "5"}, {"MaxRetryLoadAd", "3"}, {"InReview", "false"}}, nullptr);
    auto readAll = [&] {
        for (const char* k : keys) {
            RC::GetBool(k);
            RC::GetInt64(k);
            RC::GetString(k);
        }
    };
    readAll();
    if (parts.size() > 1) {
        size_t pos = 0;
        const std::string& lines = parts[1];
        while (pos < lines.size()) {
            size_t end = lines.find('\n', pos);
            if (end == std::string::npos) end = lines.size();
            std::string line = lines.substr(pos, end - pos);
            size_t eq = line.find('=');
            if (eq != std::string::npos) RC::SetServerValue(line.substr(0, eq), line.substr(eq + 1));
            pos = end + 1;
        }
        RC::Fetch(0, nullptr);
        RC::Activate(nullptr);
        e.Frame();
        readAll();
    }
    return 0;
}
