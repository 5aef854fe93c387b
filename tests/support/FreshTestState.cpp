// The test programs' main. Before and after every test the process-wide
// state goes back to what a new process has: the simulated phone services,
// the scenes given as text, the settings store, the text layout (fonts,
// shaped texts, atlas), the log, and a data folder of the test's own (a
// fresh temporary one, given as $BEARWORLD_DATA), so that no test reads or
// writes the user's data and no test depends on the order the tests run in.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Consent.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ReviewFlow.h"
#include "engine/platform/SystemSettings.h"
#include "engine/render/TextLayout.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"
#ifdef BEARWORLD_GAME_TESTS
#include "PelliorSDK/GameConfig.h"
#endif

namespace {

void ResetProcessState() {
    engine::Settings::Close();
    engine::DataFolder::SetPath("");
    engine::Platform::Reset();
    engine::AdNetworkSim::Reset();
    engine::ConsentSim::Reset();
    engine::JavaBridge::Reset();
    engine::NativeAdPluginSim::Reset();
    engine::LocalNotifications::Reset();
    engine::SystemSettings::Reset();
    engine::ReviewSim::Reset();
    engine::SceneManager::ResetScenes();
    engine::TextLayout::UseFonts({});
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    engine::Log::SetSink(nullptr);
    engine::Log::ClearLines();
#ifdef BEARWORLD_GAME_TESTS
    GameConfig::ResetToDefaults();
#endif
}

class FreshTestState : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        folder_ = std::make_unique<TempFolder>();
        ::setenv("BEARWORLD_DATA", folder_->File("data").c_str(), 1);
        ResetProcessState();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        ResetProcessState();
        folder_.reset();
        ::unsetenv("BEARWORLD_DATA");
    }

private:
    std::unique_ptr<TempFolder> folder_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshTestState);
    return RUN_ALL_TESTS();
}
