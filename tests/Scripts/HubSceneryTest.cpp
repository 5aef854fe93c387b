// The hub's scenery as the bear first meets it.
#include <gtest/gtest.h>

#include <string>

#include "DrawnShippedScene.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/store/SettingsStore.h"

namespace {

struct Hub : DrawnShippedScene {
    explicit Hub(int tutorial = 2)
        : DrawnShippedScene("hub", 480, 270, [tutorial] { engine::Settings::SetInt("tutorial", tutorial); }) {
        if (Ready()) run->RunFrames(120);
    }
};

// Of the pixels two frames differ in, how many there are and how many of
// them are drawn near black in the first.
struct Shade {
    int shown = 0, dark = 0;
};
Shade ShadeOf(const DrawnShippedScene::WithAndWithout& frames) {
    Shade shade;
    for (size_t p = 0; p < frames.with.size() / 4; ++p) {
        if (!frames.Differs(p)) continue;
        ++shade.shown;
        const uint8_t* c = &frames.with[p * 4];
        shade.dark += c[0] + c[1] + c[2] < 150;
    }
    return shade;
}

}  // namespace

// A closed barrier reads as a locked case over its launch pad: from where
// the bear starts, each of the two beside it shows its pad through its walls
// and a lock on the side turned to the bear.
TEST(HubScenery, FromTheSpawnEachBarrierShowsItsPadInsideAndALock) {
    Hub s;
    ASSERT_TRUE(s.Ready()) << s.error;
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

// The pond's bank, seen from across the water where the car's ride ends,
// is lit stone: none of it is drawn near black.
TEST(HubScenery, ThePondsBankReadsAsStoneNotDarkSlabs) {
    Hub s;
    ASSERT_TRUE(s.Ready()) << s.error;
    engine::Object* bank = engine::Object::Find("Pond Bank");
    ASSERT_NE(bank, nullptr);
    const engine::Vector3 at = bank->GetTransform().Position();
    ASSERT_NE(s.Aim(at + engine::Vector3(0, 0.5f, -11), at), nullptr);
    const Shade shade = ShadeOf(s.DrawnWithAndWithout(bank));
    ASSERT_GT(shade.shown, 480 * 270 / 10) << "in view";
    EXPECT_LT(shade.dark, shade.shown / 50);
}

// The pond is water sunk into its bank, not a glass tank standing on the
// meadow: from the grass's height south of it its water is all behind the
// bank, and from where a standing bear's camera looks at it the water fills
// the bank's ring.
TEST(HubScenery, ThePondsWaterLiesInItsBankNotOverTheGrass) {
    Hub s;
    ASSERT_TRUE(s.Ready()) << s.error;
    engine::Object* water = engine::Object::Find("Pond/Water Surface");
    ASSERT_NE(water, nullptr);
    const engine::Vector3 middle = engine::Object::Find("Pond")->GetTransform().Position();
    const struct {
        const char* from;
        engine::Vector3 eye, at;
        int least, most;
    } looks[] = {
        {"the grass", middle + engine::Vector3(0, 0.15f, -11), middle + engine::Vector3(0, 0.15f, 0), 0, 0},
        {"a bear's camera", middle + engine::Vector3(0, 4.75f, -14), middle, 480 * 270 / 20, 480 * 270},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.from);
        ASSERT_NE(s.Aim(look.eye, look.at), nullptr);
        const int shown = ShadeOf(s.DrawnWithAndWithout(water)).shown;
        EXPECT_GE(shown, look.least);
        EXPECT_LE(shown, look.most);
    }
}

// The tutorial cave's floor, where the bear takes its first steps, is drawn
// as lit ground, not a black pit.
TEST(HubScenery, TheTutorialCavesFloorIsLitGround) {
    Hub s(1);
    ASSERT_TRUE(s.Ready()) << s.error;
    engine::Object* cave = engine::Object::Find("Tutorial Cave");
    ASSERT_NE(cave, nullptr);
    engine::Renderer* floor = cave->GetComponent<engine::Renderer>();
    ASSERT_NE(floor, nullptr);
    const engine::Vector3 at = cave->GetTransform().Position();
    ASSERT_NE(s.Aim(at + engine::Vector3(0, 3, -20), at + engine::Vector3(0, 0.5f, -12)), nullptr);
    DrawnShippedScene::WithAndWithout frames;
    floor->SetEnabled(false);
    s.Draw();
    frames.without = s.renderer->ReadColor();
    floor->SetEnabled(true);
    s.Draw();
    frames.with = s.renderer->ReadColor();
    const Shade shade = ShadeOf(frames);
    ASSERT_GT(shade.shown, 480 * 270 / 4) << "in view";
    EXPECT_LT(shade.dark, shade.shown / 50);
}

// The bear dressed at the customising stand keeps its shadow under its feet:
// the stand's gold disc is an inlay on the stand's top, where it stood a
// tenth over the top the bear stands on and hid the shadow lying there.
TEST(HubScenery, OnTheCustomisingStandTheBearsShadowShows) {
    Hub s;
    ASSERT_TRUE(s.Ready()) << s.error;
    engine::Object* stand = engine::Object::Find("Customize Stand");
    engine::Object* bear = engine::Object::Find("Player");
    engine::Object* shadow = engine::Object::Find("Player/Shadow/Disc");
    ASSERT_TRUE(stand && bear && shadow);
    const engine::Vector3 top = stand->GetTransform().Position() + engine::Vector3(0, 0.8f, 0);
    bear->GetTransform().SetPosition(top + engine::Vector3(0, 0.1f, 0));
    s.run->RunFrames(30);
    ASSERT_TRUE(shadow->ActiveInHierarchy()) << "the shadow found the stand under the bear";
    ASSERT_NE(s.Aim(top + engine::Vector3(0, 3, -3), top), nullptr);
    const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(shadow);
    int shown = 0;
    for (size_t p = 0; p < frames.with.size() / 4; ++p) shown += frames.Differs(p);
    EXPECT_GT(shown, 50);
}
