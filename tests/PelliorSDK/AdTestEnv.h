#pragma once
// One engine run for the advertising tests: its own data and content
// folders, an ad-unit list of the test's choosing, the simulated services
// reset, and analytics ready so that reported events can be read back.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/FirebaseManager.h"
#include "PelliorSDK/GameConfig.h"
#include "PelliorSDK/Native/FullScreenNativeAd.h"
#include "engine/core/Object.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/Consent.h"
#include "engine/platform/Platform.h"
#include "engine/resource/Resources.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

class AdTestEnv {
public:
    // Frame length 0.25 s: whole and half seconds land exactly on a frame.
    explicit AdTestEnv(const std::string& adUnitsJson, float frameTime = 0.25f) : frameTime_(frameTime) {
        engine::Files::EnsureFolder(folder.File("data"));
        engine::Files::EnsureFolder(folder.File("content/data"));
        engine::DataFolder::SetPath(folder.File("data"));
        engine::Settings::Open(folder.File("data"));
        engine::Resources::SetContentFolder(folder.File("content"));
        engine::Files::WriteTextAtomic(folder.File("content/data/AdConfigList.json"),
                                       "{\"adUnits\":" + adUnitsJson + "}");
        engine::AdNetworkSim::Reset();
        engine::ConsentSim::Reset();
        engine::Platform::Reset();
        GameConfig::ResetToDefaults();
        Start();
    }
    ~AdTestEnv() {
        run.reset();
        engine::AdNetworkSim::Reset();
        engine::ConsentSim::Restart();
        engine::Settings::Close();
        engine::DataFolder::SetPath("");
        engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
        GameConfig::ResetToDefaults();
    }

    // A new engine run on the same stored data, as a restart would be.
    void Restart() {
        run.reset();
        engine::Settings::Open(folder.File("data"));
        engine::ConsentSim::Restart();
        engine::AdNetworkSim::Reset();
        Start();
    }

    // Analytics ready and online, so reports reach the analytics records.
    void ReadyAnalytics() {
        FirebaseManager::Instance();
        // Until the remote values have been copied over GameConfig, so that a
        // test's own settings stay.
        FirebaseManager* analytics = FirebaseManager::Instance();
        for (int i = 0; i < 40 && !(analytics->isFirebaseReady && analytics->isRemoteConfigFetched); ++i) run->Frame();
        engine::AnalyticsService::ClearRecords();
    }

    // The ad manager through its whole start-up (consent, network, first
    // loads).
    AdManager* StartAds() {
        ReadyAnalytics();
        AdManager* m = AdManager::Instance();
        m->Init();
        for (int i = 0; i < 20 && !m->isAdServiceInitialized; ++i) run->Frame();
        run->RunFrames(4);
        return m;
    }

    // The manager with the network started but no loads made, so that a test
    // decides which units hold an ad.
    AdManager* StartNetworkOnly() {
        ReadyAnalytics();
        AdManager* m = AdManager::Instance();
        engine::Consent::Update({}, {});
        engine::AdNetwork::Initialize([](auto) {});
        run->RunFrames(2);
        m->isAdServiceInitialized = true;
        return m;
    }

    // The full-screen native panel that frames a native overlay; without it
    // no overlay is shown.
    static FullScreenNativeAd* AddOverlayFrame() {
        engine::Object* root = engine::Object::Create("FullScreenNativeAd");
        root->SetActive(false);
        auto* frame = root->AddComponent<FullScreenNativeAd>();
        frame->panel = engine::Object::Create("Panel", root);
        root->SetActive(true);
        return frame;
    }

    void Load(AdManager* m, std::initializer_list<const char*> names) {
        for (const char* n : names) m->FindUnit(n)->LoadAd();
        run->RunFrames(2);
    }

    static std::vector<engine::AnalyticsRecord> Events(const std::string& name) {
        std::vector<engine::AnalyticsRecord> out;
        for (const auto& r : engine::AnalyticsService::Records())
            if (r.kind == engine::AnalyticsRecord::Kind::Event && r.name == name) out.push_back(r);
        return out;
    }
    static std::string Param(const engine::AnalyticsRecord& r, const std::string& key) {
        for (auto& [k, v] : r.parameters)
            if (k == key) return v;
        return "<none>";
    }

    void RunSeconds(float seconds) { run->RunFrames(static_cast<int>(seconds / frameTime_ + 0.5f)); }

    engine::Engine& Run() { return *run; }
    std::string DataFile(const std::string& name) const { return folder.File("data/" + name); }

    std::unique_ptr<engine::Engine> run;

private:
    void Start() {
        engine::EngineConfig cfg;
        cfg.frameTime = frameTime_;
        cfg.seed = 7;
        engine::Log::ClearLines();
        run = std::make_unique<engine::Engine>(cfg);
    }

    float frameTime_;
    TempFolder folder;
};

inline std::string Unit(const std::string& name, const std::string& type, int priority = 0,
                        const std::string& id = "*") {
    return "{\"adName\":\"" + name + "\",\"adType\":\"" + type + "\",\"priority\":" + std::to_string(priority) +
           ",\"adUnitId\":\"" + (id == "*" ? "id-" + name : id) + "\"}";
}

inline std::string Units(std::initializer_list<std::string> units) {
    std::string out = "[";
    for (const auto& u : units) out += (out.size() > 1 ? "," : "") + u;
    return out + "]";
}
