#include "Scripts/FPSCounter.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"
#include "engine/math/TextUtil.h"
#include "engine/render/Overlay.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

using engine::Object;
using engine::SceneManager;
using engine::Time;

namespace {
constexpr const char* kSceneWithCounter =
    R"({"objects":[{"name":"FPS","components":[{"type":"FPSCounter"}]},{"name":"Ground"}]})";
}

TEST(FPSCounter, TheFirstCounterSurvivesReloadsAndLaterCopiesRemoveThemselves) {
    engine::Engine e;
    SceneManager::SetSceneData("level_1", kSceneWithCounter);
    ASSERT_TRUE(SceneManager::LoadFirstScene("level_1"));
    e.Frame();
    auto* first = Object::FindFirst<FPSCounter>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Time::TargetFrameRate(), 60);

    // A copy that set the target again would show here.
    Time::SetTargetFrameRate(30);
    SceneManager::LoadScene("level_1");
    e.RunFrames(2);
    std::vector<FPSCounter*> counters = Object::FindAll<FPSCounter>(true);
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(counters[0], first);
    EXPECT_EQ(Time::TargetFrameRate(), 30);
    EXPECT_NE(Object::Find("Ground"), nullptr);
}

TEST(FPSCounter, StartsAtThirtyAndHalvesTheGapEveryQuarterSecond) {
    // 16 frames a second, exactly representable, so every step is exact.
    engine::EngineConfig cfg;
    cfg.frameTime = 0.0625f;
    engine::Engine e(cfg);
    auto* counter = Object::Create("FPS")->AddComponent<FPSCounter>();
    // Half of 1 / 0.016667, rounded.
    EXPECT_EQ(counter->lastFps, 30.0f);
    counter->deltaTime = 0.0625f;

    std::vector<float> shown{counter->lastFps};
    for (int frame = 0; frame < 40; ++frame) {
        e.Frame();
        if (counter->lastFps != shown.back()) shown.push_back(counter->lastFps);
    }
    // 19.5 and 16.5 are halves: they go to the even neighbour.
    std::vector<float> expected{30, 23, 20, 18, 17, 16};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(counter->fps, counter->lastFps);
}

TEST(FPSCounter, DrawsTheShownRateInTheBottomRightCorner) {
    engine::Engine e;
    engine::Platform::SetScreenSize(1280, 720);
    Object::Create("FPS")->AddComponent<FPSCounter>();
    e.Frame();
    const auto& labels = engine::Overlay::Labels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "30 FPS");
    EXPECT_EQ(labels[0].fontSize, 28);
    EXPECT_EQ(labels[0].rect.x, 1180);
    EXPECT_EQ(labels[0].rect.y, 688);
    EXPECT_EQ(labels[0].rect.width, 100);
    EXPECT_EQ(labels[0].rect.height, 32);
}

TEST(FPSCounter, ASteadySixtyReadsSixtyAndASteadyOddRateReadsItself) {
    // Frame times that no float holds exactly: the measured rate settles a
    // hair off the whole number, and half of the last one-frame gap must
    // not round back down for ever.
    for (float rate : {60.0f, 59.0f, 45.0f}) {
        engine::EngineConfig cfg;
        cfg.frameTime = 1.0f / rate;
        engine::Engine e(cfg);
        engine::Platform::SetScreenSize(1280, 720);
        Object::Create("FPS")->AddComponent<FPSCounter>();
        e.RunFrames(static_cast<int>(rate) * 5);
        const auto& labels = engine::Overlay::Labels();
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, engine::TextUtil::FormatNumber(rate) + " FPS") << rate;
    }
}
