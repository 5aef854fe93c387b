#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Overlay.h"

using namespace engine;

namespace {
struct Hud : Component {
    int frame = 0;
    void OnOverlay() override { Overlay::Label({10, 10, 200, 30}, "frame " + std::to_string(++frame), 24); }
};
}  // namespace

TEST(Camera, WorldToScreenOfPointsInFront) {
    Engine e;
    Platform::SetScreenSize(1920, 1080);
    Object* o = Object::Create("Cam");
    o->SetTag("MainCamera");
    auto* cam = o->AddComponent<Camera>();
    cam->fieldOfView = 90;
    // With a 90 degree view, half the screen height spans one unit per unit
    // of depth.
    EXPECT_TRUE(Vector3::Approximately(cam->WorldToScreenPoint({0, 0, 10}), {960, 540, 10}));
    EXPECT_TRUE(Vector3::Approximately(cam->WorldToScreenPoint({10, 5, 10}), {1500, 810, 10}));
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0) << "behind the camera";
    o->GetTransform().SetPosition({0, 0, 5});
    o->GetTransform().SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(Vector3::Approximately(cam->WorldToScreenPoint({10, 0, 5}), {960, 540, 10}));
    Platform::Reset();
}

// On a screen taller than wide the view across opens up: a point 20 degrees
// to the side, off a 60 degree camera's screen held upright when the height
// alone set the view, is on it; what a point maps to, the ray through its
// pixel goes back to. Wider than tall, the view is the field of view's.
TEST(Camera, OnAScreenHeldUprightTheViewAcrossOpensUp) {
    Engine e;
    Object* o = Object::Create("Cam");
    auto* cam = o->AddComponent<Camera>();
    const Vector3 aside{std::tan(20 * kDeg2Rad) * 10, 0, 10};
    Platform::SetScreenSize(720, 1560);
    const Vector3 seen = cam->WorldToScreenPoint(aside);
    EXPECT_GT(seen.x, 600);
    EXPECT_LT(seen.x, 720);
    const Vector3 high = cam->WorldToScreenPoint({1, 6, 10});
    const Ray back = cam->ScreenPointToRay(high);
    EXPECT_LT(Vector3::Distance(back.GetPoint(Vector3::Distance({}, {1, 6, 10})), {1, 6, 10}), 1e-3f);
    Platform::SetScreenSize(1920, 1080);
    EXPECT_FLOAT_EQ(cam->FieldOfViewFor(1920.0f / 1080.0f), 60);
    EXPECT_FLOAT_EQ(cam->FieldOfViewFor(1), 60);
    EXPECT_NEAR(cam->WorldToScreenPoint({std::tan(30 * kDeg2Rad) * 10, 0, 10}).x, 1500, 0.5f);
    Platform::Reset();
}

TEST(Camera, MainIsTheFirstEnabledTaggedCamera) {
    Engine e;
    Object::Create("Other")->AddComponent<Camera>();
    Object* a = Object::Create("A");
    a->SetTag("MainCamera");
    auto* ca = a->AddComponent<Camera>();
    Object* b = Object::Create("B");
    b->SetTag("MainCamera");
    auto* cb = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), ca);
    ca->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), cb);
    b->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    // Made later but first in scene order, under the first root.
    Object* early = Object::Create("Early", Object::Find("Other"));
    early->SetTag("MainCamera");
    auto* ce = early->AddComponent<Camera>();
    b->SetActive(true);
    ca->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), ce);
    early->SetTag("Untagged");
    EXPECT_EQ(Camera::Main(), ca);
    Object::Destroy(a);
    EXPECT_EQ(Camera::Main(), cb) << "marked for destruction counts as gone";
    e.Frame();
    EXPECT_EQ(Camera::Main(), cb);
}

TEST(Render, MaterialInstancesAndOverlayLabels) {
    Engine e;
    auto* r = Object::Create("R")->AddComponent<Renderer>();
    r->SetSharedMaterial("Boss");
    r->SharedMaterial()->color = Color::Red();
    auto own = r->GetMaterial();
    EXPECT_EQ(own->color, Color::Red()) << "the copy starts from the shared one";
    own->textureOffset = {0.5f, 0};
    EXPECT_EQ(Material::Shared("Boss")->textureOffset, Vector2(0, 0));
    EXPECT_EQ(r->GetMaterial(), own);

    Object::Create("Hud")->AddComponent<Hud>();
    e.RunFrames(3);
    ASSERT_EQ(Overlay::Labels().size(), 1u) << "labels are kept for one frame";
    EXPECT_EQ(Overlay::Labels()[0].text, "frame 3");
}

TEST(Render, ParticlesStopAfterTheirDurationAndQualityLevelIsChecked) {
    EngineConfig cfg;
    cfg.frameTime = 0.1f;
    Engine e(cfg);
    auto* ps = Object::Create("P")->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->IsPlaying());
    e.RunFrames(11);
    EXPECT_FALSE(ps->IsPlaying());
    QualitySettings::SetLevel(2);
    QualitySettings::SetLevel(42);
    EXPECT_EQ(QualitySettings::Level(), 2);
}
