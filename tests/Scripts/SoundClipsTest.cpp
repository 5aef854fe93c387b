/*
 * Loads clip lists from the shipped content and from a temporary folder, checking the count
 * returned, the clips registered and the lines logged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Scripts/SoundClips.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/resource/Resources.h"
#include "engine/store/TempFolder.h"

// The shipped list registers its clips; a missing or malformed list is
// logged and registers none, and play goes on.
TEST(SoundClips, TheShippedListRegistersAMissingOrMalformedOneIsRefused) {
    engine::Engine e;
    engine::Log::ClearLines();
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    EXPECT_GT(SoundClips::Load(), 30);
    auto clip = engine::AudioClip::Find("turtle_fight_theme");
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length, 0);

    EXPECT_EQ(SoundClips::Load("NoSuchClipList"), 0);
    EXPECT_TRUE(engine::Log::Contains("NoSuchClipList"));

    TempFolder content;
    std::filesystem::create_directories(content.File("data"));
    // A bare array at the top level, without the "clips" object around it, is refused whole.
    std::ofstream(content.File("data/Flat.json")) << R"([{"name": "x", "length": 1}])";
    // The second entry has no name, so it alone is dropped and the count is 1.
    std::ofstream(content.File("data/Some.json")) << R"({"clips": [{"name": "ok", "length": 2}, {"length": 1}]})";
    engine::Resources::SetContentFolder(content.Path());
    EXPECT_EQ(SoundClips::Load("Flat"), 0);
    EXPECT_TRUE(engine::Log::Contains("expected {\"clips\""));
    EXPECT_EQ(SoundClips::Load("Some"), 1) << "the good entry in, the bad one skipped";
    EXPECT_NE(engine::AudioClip::Find("ok"), nullptr);
    // The content folder is set through a static call and would outlast this test, so it is
    // pointed back at the shipped content.
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
}
