/*
 * Tests the hat viewer, which steps through a ring of hats, shows the chosen one and stores its
 * number on leaving. Most tests use a tiny scene with three hats, loaded through the Studio
 * fixture, and drive the viewer by its own methods or by the static drag value that TouchButton
 * holds. The last test draws the shipped scene instead and counts pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DrawnShippedScene.h"
#include "FrameworkTestEnv.h"
#include "Scripts/StudioManager.h"
#include "Scripts/TouchButton.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Graphics.h"

using engine::Object;

namespace {

// The mesh, material and name lists run in parallel. Number 0 means no hat, so hat n uses entry n
// - 1: hat 3 is "m3", "t3" and "Viking".
const char* kStudio = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -10], "components": [{"type": "Camera"}]},
  {"name": "Display", "components": [{"type": "MeshHolder"}, {"type": "Renderer"}]},
  {"name": "Name", "components": [{"type": "Text"}]},
  {"name": "Studio", "components": [{"type": "StudioManager", "cosmeticDisplay": "Display", "nameDisplay": "Name",
     "cosmeticMeshes": ["m1", "m2", "m3"], "cosmeticMaterials": ["t1", "t2", "t3"],
     "cosmeticNames": ["Cap", "Crown", "Viking"]}]}]})";

class Studio : public ::testing::Test {
protected:
    // `env` is a member, so it is set up before this body and torn down after the destructor's.
    // The button statics outlive a test and are cleared at both ends, so that no drag leaks into
    // the next one.
    Studio() {
        engine::SceneManager::SetSceneData("Studio", kStudio);
        engine::SceneManager::SetSceneData("hub", R"({"objects": []})");
        TouchButton::ResetStatics();
    }
    ~Studio() override { TouchButton::ResetStatics(); }
    void Load() {
        engine::SceneManager::LoadFirstScene("Studio");
        env.Run().RunFrames(2);
    }
    // Looked up afresh on each call, because loading a scene or restarting replaces the objects
    // and a kept pointer would go stale.
    static StudioManager* Viewer() { return Object::Find("Studio")->GetComponent<StudioManager>(); }
    static std::string Name() { return Object::Find("Name")->GetComponent<engine::Text>()->text; }

    FrameworkTestEnv env;
};

}  // namespace

// Three hats and the empty place make a ring of four: 1, 2, 3, back to 0, and one step back from 0
// is 3.
TEST_F(Studio, NextAndPreviousWalkARingThatIncludesNoHat) {
    Load();
    StudioManager* v = Viewer();
    ASSERT_EQ(v->cosmeticId, 0);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        v->Next();
        seen.push_back(v->cosmeticId);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0}));
    v->Previous();
    EXPECT_EQ(v->cosmeticId, 3);
    EXPECT_EQ(Name(), "Viking");
    Object* display = Viewer()->cosmeticDisplay.Get();
    EXPECT_EQ(display->GetComponent<engine::MeshHolder>()->mesh, "m3");
    EXPECT_EQ(display->GetComponent<engine::Renderer>()->SharedMaterial()->name, "t3");
}

TEST_F(Studio, NoHatHidesTheDisplayAndSaysSo) {
    Load();
    // Taken through the viewer's reference, since the display is inactive at this point.
    Object* display = Viewer()->cosmeticDisplay.Get();
    EXPECT_FALSE(display->ActiveSelf());
    EXPECT_EQ(Name(), "No hat");
    Viewer()->Next();
    EXPECT_TRUE(display->ActiveSelf());
    EXPECT_EQ(Name(), "Cap");
}

TEST_F(Studio, TheChosenHatIsStoredOnExitAndShownOnReturn) {
    Load();
    Viewer()->Next();
    Viewer()->Next();
    Viewer()->Exit();
    env.Run().RunFrames(2);
    EXPECT_EQ(engine::SceneManager::ActiveScene().name, "hub");
    env.Restart();
    // Read before the scene is loaded again, so the value can only come from what was saved before
    // the restart.
    EXPECT_EQ(engine::Settings::GetInt("cosmetic"), 2) << "saved, so it survives a restart";
    Load();
    EXPECT_EQ(Viewer()->cosmeticId, 2);
    EXPECT_EQ(Name(), "Crown");
}

// The highest number here is 3. A larger one falls back to 0 rather than to the last hat, and a
// log line names it.
TEST_F(Studio, AStoredNumberBeyondTheHatsShowsNoHat) {
    engine::Settings::SetInt("cosmetic", 260);
    Load();
    EXPECT_EQ(Viewer()->cosmeticId, 0);
    EXPECT_EQ(Name(), "No hat");
    EXPECT_TRUE(engine::Log::Contains("stored hat 260"));
}

TEST_F(Studio, ADragTurnsTheCameraAroundTheOriginInThatFrameOnly) {
    Load();
    Object* camera = engine::Camera::Main()->GetObject();
    float yawBefore = camera->GetTransform().EulerAngles().y;
    // Ten units of drag turn the camera by 10 degrees. It goes from (0, 2, -10) to about (-1.74,
    // 2, -9.85), keeping its height and its distance from the axis, and its yaw grows by the same
    // 10.
    TouchButton::cameraDrag_x = 10;
    env.Run().Frame();
    TouchButton::cameraDrag_x = 0;
    engine::Vector3 p = camera->GetTransform().Position();
    const float a = 10.0f * 3.14159265f / 180.0f;
    // (0, 2, -10) turned 10 degrees about +y.
    EXPECT_NEAR(p.x, -10 * std::sin(a), 1e-3);
    EXPECT_NEAR(p.z, -10 * std::cos(a), 1e-3);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(camera->GetTransform().EulerAngles().y - yawBefore, 10, 1e-2);
    env.Run().RunFrames(3);
    EXPECT_NEAR(camera->GetTransform().Position().x, p.x, 1e-5);
}

// The shipped studio is a room round its stand: turned to any side, the
// camera sees its floor, walls and stand, and no sky over a floating plate.
TEST(ShippedStudio, EveryWayTheCameraTurnsItSeesTheRoom) {
    DrawnShippedScene s("Studio", 320, 180);
    ASSERT_TRUE(s.Ready()) << s.error;
    s.run->RunFrames(3);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    for (int turn = 0; turn < 8; ++turn) {
        SCOPED_TRACE("turned " + std::to_string(turn * 45));
        s.Draw();
        int64_t covered = 0;
        // An object that is not found adds nothing, so its absence shows as a sum below the 320 *
        // 180 = 57600 pixels of the picture.
        for (const char* name : {"Floor", "Stand", "Cosmetic Display", "Backdrop", "Canvas"})
            if (const engine::Object* o = engine::Object::Find(name)) covered += s.renderer->PixelsOf(o);
        EXPECT_EQ(covered, int64_t{320} * 180);
        camera->GetTransform().RotateAround(engine::Vector3{0, 0, 0}, engine::Vector3{0, 1, 0}, 45);
    }
}
