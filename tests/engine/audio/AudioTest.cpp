/*
 * Steps an engine and reads an audio source's own clock and playing flag to check playback, so no
 * sound has to be heard. Clips are registered by name and length, a source is told which name to
 * play, and frames move its position. The mixer and duplicate-clip tests run no frames; they check
 * what was recorded and logged.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {
EngineConfig TenthSecondFrames() {
    EngineConfig cfg;
    cfg.frameTime = 0.1f;
    return cfg;
}
}  // namespace

TEST(AudioSource, TimeAdvancesWithScaledTimeAndStopsAtTheEnd) {
    Engine e(TenthSecondFrames());
    AudioClip::Register("hit", 1.0f);
    auto* src = Object::Create("S")->AddComponent<AudioSource>();
    src->SetClip("hit");
    src->Play();
    e.RunFrames(5);
    EXPECT_NEAR(src->Time(), 0.5f, 1e-4f);
    Time::SetTimeScale(0);
    e.RunFrames(5);
    EXPECT_NEAR(src->Time(), 0.5f, 1e-4f);
    Time::SetTimeScale(1);
    src->Pause();
    e.RunFrames(3);
    EXPECT_FALSE(src->IsPlaying());
    src->Resume();
    // Five frames from 0.5 reach the clip's 1 s length, where the source stops and its time
    // returns to 0.
    e.RunFrames(5);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0);
}

TEST(AudioSource, LoopingWrapsAndPlayOnCreateStarts) {
    Engine e(TenthSecondFrames());
    ASSERT_EQ(AudioClip::RegisterList(nlohmann::json::parse(R"([{"name":"music","length":1},{"length":2}])"),
                                      "test list"),
              1);
    EXPECT_TRUE(Log::Contains("malformed"));
    Object* o = Object::Create("Music");
    // Inactive while it is set up, so the clip, `loop` and `playOnCreate` are in place before
    // activation starts the source.
    o->SetActive(false);
    auto* src = o->AddComponent<AudioSource>();
    src->SetClip("music");
    src->loop = true;
    src->playOnCreate = true;
    o->SetActive(true);
    // 1.2 s on a 1 s clip wraps to 0.2.
    e.RunFrames(12);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.2f, 1e-3f);
}

TEST(AudioSource, UnknownClipPlaysNothing) {
    Engine e;
    auto* src = Object::Create("S")->AddComponent<AudioSource>();
    src->SetClip("nope");
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
    src->PlayOneShot("nope");
    EXPECT_TRUE(src->OneShots().empty());
    EXPECT_TRUE(Log::Contains("nope"));
}

TEST(AudioMixer, TransitionsAreRecorded) {
    Engine e;
    AudioMixer::TransitionTo("Normal", 0);
    AudioMixer::TransitionTo("Underwater", 0.1f);
    EXPECT_EQ(AudioMixer::CurrentSnapshot(), "Underwater");
    // Fatal on a wrong size, because the check after it indexes the list.
    ASSERT_EQ(AudioMixer::Transitions().size(), 2u);
    EXPECT_FLOAT_EQ(AudioMixer::Transitions()[1].seconds, 0.1f);
}

TEST(AudioClip, AClipListedTwiceIsSaidAndTheLaterOnePlays) {
    Engine e(TenthSecondFrames());
    Log::ClearLines();
    // Both entries count towards the result although they share a name. The log message numbers
    // entries from 0.
    ASSERT_EQ(AudioClip::RegisterList(
                  nlohmann::json::parse(R"([{"name":"hit","length":1},{"name":"hit","length":3}])"), "test list"),
              2);
    EXPECT_TRUE(Log::Contains("Audio clip 1 in test list lists 'hit' again"));
    ASSERT_NE(AudioClip::Find("hit"), nullptr);
    EXPECT_EQ(AudioClip::Find("hit")->length, 3.0f);
}
