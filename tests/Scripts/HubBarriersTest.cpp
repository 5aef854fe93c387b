// A closed barrier in the hub reads as a locked case over its launch pad:
// from where the bear starts, each of the two beside it shows its pad
// through its walls and a lock on the side turned to the bear.
#include <gtest/gtest.h>

#include <string>

#include "DrawnShippedScene.h"
#include "engine/core/Object.h"
#include "engine/store/SettingsStore.h"

TEST(HubBarriers, FromTheSpawnEachShowsItsPadInsideAndALock) {
    DrawnShippedScene s("hub", 480, 270, [] { engine::Settings::SetInt("tutorial", 2); });
    ASSERT_TRUE(s.Ready()) << s.error;
    s.run->RunFrames(120);
    s.Draw();
    const struct {
        int pad;
        const char* wall;
    } barriers[] = {{2, "Wall Left"}, {3, "Wall Right"}};
    for (const auto& b : barriers) {
        SCOPED_TRACE("launch pad " + std::to_string(b.pad));
        engine::Object* ring = engine::Object::Find("Launch Pad " + std::to_string(b.pad) + "/Ring");
        engine::Object* lock = engine::Object::Find("Barrier " + std::to_string(b.pad) + "/" + b.wall + "/Lock");
        ASSERT_TRUE(ring && lock);
        EXPECT_GT(s.renderer->PixelsOf(ring), 30) << "its pad seen through it";
        EXPECT_GT(s.renderer->PixelsOf(lock), 300) << "its lock";
    }
}
