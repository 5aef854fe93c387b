#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Overlay.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// A camera at the origin looking along +Z, a sun, and blocks placed in front.
struct DrawScene {
    Engine e;
    std::unique_ptr<FrameRenderer> renderer;
    std::string error;
    static constexpr int kW = 320, kH = 180;

    DrawScene() {
        Platform::SetScreenSize(kW, kH);
        renderer = FrameRenderer::CreateHeadless(error);
        Object* cam = Object::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        Object* sun = Object::Create("Sun");
        sun->GetTransform().SetRotation(Quaternion::Euler(50, -30, 0));
        sun->AddComponent<Light>();
    }
    Object* Block(const std::string& name, Vector3 at, Vector3 size, const std::string& material = "stone") {
        Object* o = Object::Create(name);
        o->GetTransform().SetPosition(at);
        auto* mesh = o->AddComponent<MeshHolder>();
        mesh->mesh = "box";
        mesh->size = size;
        o->AddComponent<Renderer>()->SetSharedMaterial(material);
        return o;
    }
    void Draw() {
        e.Frame();
        renderer->DrawFrame(kW, kH);
    }
    // The colour at a screen point (origin bottom left).
    std::vector<uint8_t> At(int x, int y) {
        const std::vector<uint8_t>& c = renderer->ReadColor();
        size_t i = (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4;
        return {c[i], c[i + 1], c[i + 2]};
    }
};

}  // namespace

TEST(FrameRenderer, CountsOnlyWhatIsLeftVisible) {
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    Object* target = s.Block("Target", {0, 0, 10}, {1, 1, 1});
    Object* child = s.Block("Target Child", {1.5f, 0, 10}, {1, 1, 1});
    child->SetParent(target);
    Object* wall = s.Block("Wall", {0, 0, 5}, {6, 4, 0.5f});
    s.Draw();
    EXPECT_EQ(s.renderer->PixelsOf(target), 0);
    EXPECT_GT(s.renderer->PixelsOf(wall), 1000);

    wall->SetActive(false);
    s.Draw();
    const int64_t alone = s.renderer->PixelsOf(child);
    EXPECT_GT(alone, 50);
    // An object's pixels hold its children's.
    EXPECT_GT(s.renderer->PixelsOf(target), alone + 50);

    // Off the screen (behind the camera) is nothing.
    target->GetTransform().SetPosition({0, 0, -10});
    s.Draw();
    EXPECT_EQ(s.renderer->PixelsOf(target), 0);
}

TEST(FrameRenderer, AnOwnMaterialsTintChangesOnlyItsObject) {
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    Object* left = s.Block("Left", {-2, 0, 10}, {1.5f, 1.5f, 1.5f}, "bear_brown");
    s.Block("Right", {2, 0, 10}, {1.5f, 1.5f, 1.5f}, "bear_brown");
    s.Draw();
    Vector3 l = Camera::Main()->WorldToScreenPoint({-2, 0, 10}), r = Camera::Main()->WorldToScreenPoint({2, 0, 10});
    std::vector<uint8_t> leftBefore = s.At(int(l.x), int(l.y)), rightBefore = s.At(int(r.x), int(r.y));
    EXPECT_EQ(leftBefore, rightBefore);

    left->GetComponent<Renderer>()->GetMaterial()->color = Color(1, 0, 0, 1);
    s.Draw();
    std::vector<uint8_t> leftAfter = s.At(int(l.x), int(l.y));
    EXPECT_NE(leftAfter, leftBefore);
    EXPECT_LT(leftAfter[1], leftBefore[1] / 2 + 1) << "a red tint takes the green out";
    EXPECT_EQ(s.At(int(r.x), int(r.y)), rightBefore);
}

TEST(FrameRenderer, TheSameMomentGivesTheSamePicture) {
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    s.Block("A", {0, -1, 8}, {3, 0.5f, 3}, "water");
    s.Block("B", {1, 0.5f, 12}, {1, 2, 1});
    TempFolder folder;
    s.Draw();
    std::string error;
    ASSERT_TRUE(s.renderer->WritePng(folder.File("a.png"), error)) << error;
    s.renderer->DrawFrame(DrawScene::kW, DrawScene::kH);
    ASSERT_TRUE(s.renderer->WritePng(folder.File("b.png"), error)) << error;
    std::string a, b;
    ASSERT_TRUE(Files::ReadText(folder.File("a.png"), a));
    ASSERT_TRUE(Files::ReadText(folder.File("b.png"), b));
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(s.renderer->WritePng(folder.File("missing/c.png"), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

TEST(FrameRenderer, AMissingMeshIsAMagentaBoxLoggedOnce) {
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    std::vector<std::string> lines;
    Log::SetSink([&](const LogLine& l) { lines.push_back(l.text); });
    Object* o = s.Block("Odd", {0, 0, 6}, {2, 2, 2});
    o->GetComponent<MeshHolder>()->mesh = "no_such_mesh";
    s.Draw();
    s.Draw();
    Log::SetSink(nullptr);
    EXPECT_GT(s.renderer->PixelsOf(o), 500);
    std::vector<uint8_t> c = s.At(DrawScene::kW / 2, DrawScene::kH / 2);
    EXPECT_GT(c[0], 2 * c[1] + 10);
    EXPECT_GT(c[2], 2 * c[1] + 10);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& t) { return t.find("no_such_mesh") != std::string::npos; }),
              1);
}

TEST(FrameRenderer, UiElementsCoverWhatLiesUnderThem) {
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    Object* canvas = Object::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto element = [&](const std::string& name, Vector2 at, Vector2 size) {
        Object* o = Object::Create(name, canvas);
        o->GetTransform().SetPosition({at.x, at.y, 0});
        o->AddComponent<RectTransform>()->size = size;
        o->AddComponent<Image>()->color = Color(0.2f, 0.4f, 0.9f, 1);
        return o;
    };
    Object* button = element("Button", {100, 90}, {60, 40});
    Object* offScreen = element("Far", {1000, 90}, {60, 40});
    s.Draw();
    EXPECT_EQ(s.renderer->PixelsOf(button), 60 * 40);
    EXPECT_EQ(s.renderer->PixelsOf(offScreen), 0);
    Rect drawn;
    ASSERT_TRUE(s.renderer->DrawnRect(button, drawn));
    EXPECT_EQ(drawn, Rect(70, 70, 60, 40));

    // A panel drawn later covers it; a faint one does not.
    Object* panel = element("Panel", {100, 90}, {200, 100});
    s.Draw();
    EXPECT_EQ(s.renderer->PixelsOf(button), 0);
    panel->GetComponent<Image>()->color.a = 0.2f;
    s.Draw();
    EXPECT_EQ(s.renderer->PixelsOf(button), 60 * 40);
}

// A model on a screen canvas (an item on its button) is drawn into its
// parent element's rectangle, whatever its size in the world; an element
// drawn after it covers it.
TEST(FrameRenderer, AModelOnACanvasIsDrawnInsideItsElementAndCoveredByLaterOnes) {
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    Object* canvas = Object::Create("Canvas");
    canvas->AddComponent<Canvas>();
    Object* slot = Object::Create("Slot", canvas);
    slot->GetTransform().SetPosition({100, 90, 0});
    slot->AddComponent<RectTransform>()->size = {80, 80};
    slot->AddComponent<Image>()->color = Color(0.2f, 0.2f, 0.3f, 1);
    Object* model = Object::Create("Model", slot);
    auto* mesh = model->AddComponent<MeshHolder>();
    mesh->mesh = "box";
    mesh->size = {0.01f, 0.01f, 0.01f};
    model->AddComponent<Renderer>()->SetSharedMaterial("stone");
    s.Draw();
    const int64_t shown = s.renderer->PixelsOf(model);
    EXPECT_GT(shown, 80 * 80 / 5);
    EXPECT_LT(shown, 80 * 80);
    // The slot's own colour at its corner, the model's in its middle.
    EXPECT_EQ(s.At(62, 52), (std::vector<uint8_t>{51, 51, 76}));
    EXPECT_NE(s.At(100, 90), (std::vector<uint8_t>{51, 51, 76}));

    Object* cover = Object::Create("Cover", canvas);
    cover->GetTransform().SetPosition({100, 90, 0});
    cover->AddComponent<RectTransform>()->size = {100, 100};
    cover->AddComponent<Image>()->color = Color(0.9f, 0.2f, 0.2f, 1);
    s.Draw();
    EXPECT_EQ(s.renderer->PixelsOf(model), 0);
}

// An overlay label's rectangle counts from the top left, as immediate-mode
// layouts do: one placed a label's height above the bottom edge is drawn in
// the bottom rows, and nothing of it in the top rows.
TEST(FrameRenderer, AnOverlayLabelIsDrawnWhereItsRectangleSaysFromTheTop) {
    struct Corner : Component {
        void OnOverlay() override {
            Overlay::Label(Rect(DrawScene::kW - 100, DrawScene::kH - 32, 100, 32), "60 FPS", 28);
        }
    };
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    Object::Create("Counter")->AddComponent<Corner>();
    s.Draw();
    // The label's yellow (no red-green gap, little blue) in a band of rows.
    auto yellowIn = [&](int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = DrawScene::kW - 100; x < DrawScene::kW; ++x) {
                std::vector<uint8_t> c = s.At(x, y);
                if (c[0] > 200 && c[1] > 200 && c[2] < 150) ++count;
            }
        return count;
    };
    EXPECT_GT(yellowIn(0, 32), 30);
    EXPECT_EQ(yellowIn(DrawScene::kH - 32, DrawScene::kH), 0);
}

// A line renderer shows along its segments; a 3D text shows at its place,
// unless something stands in front of it.
TEST(FrameRenderer, LinesAndWorldTextsShowWhereTheyAre) {
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    Object* rope = Object::Create("Rope");
    auto* line = rope->AddComponent<LineRenderer>();
    line->points = {{-3, -1, 8}, {3, -1, 8}};
    line->width = 0.3f;
    Object* sign = Object::Create("Sign");
    sign->GetTransform().SetPosition({0, 1.5f, 8});
    auto* text = sign->AddComponent<TextMesh>();
    text->text = "80";
    s.Draw();
    EXPECT_GT(s.renderer->PixelsOf(rope), 200);
    EXPECT_GT(s.renderer->PixelsOf(sign), 20);
    // A wall behind the text leaves it in sight; one before it hides it, as
    // it hides whatever the text stands on.
    Object* wall = s.Block("Wall", {0, 1.5f, 12}, {6, 3, 0.5f});
    s.Draw();
    EXPECT_GT(s.renderer->PixelsOf(sign), 20);
    wall->GetTransform().SetPosition({0, 1.5f, 5});
    s.Draw();
    EXPECT_EQ(s.renderer->PixelsOf(sign), 0);
    EXPECT_GT(s.renderer->PixelsOf(wall), 1000);
    Object::Destroy(wall);
    // Off to the side, neither is on the screen.
    line->points = {{-30, -1, -8}, {-20, -1, -8}};
    sign->GetTransform().SetPosition({0, 1.5f, -8});
    s.Draw();
    EXPECT_EQ(s.renderer->PixelsOf(rope), 0);
    EXPECT_EQ(s.renderer->PixelsOf(sign), 0);
}

// Seen through, a closed mesh shows its near side alone: its far side
// blended over it in triangle order would draw bands across it.
TEST(FrameRenderer, ATranslucentSphereShowsAnEvenFace) {
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    Object* ball = s.Block("Ball", {0, 0, 4}, {2, 2, 2});
    ball->GetComponent<MeshHolder>()->mesh = "sphere";
    ball->GetComponent<Renderer>()->GetMaterial()->color = Color(1, 1, 1, 0.6f);
    s.Draw();
    Vector3 c = Camera::Main()->WorldToScreenPoint({0, 0, 4});
    // Down the middle third of the sphere, row by row, the colour only drifts.
    int worst = 0;
    for (int y = int(c.y) - 20; y < int(c.y) + 20; ++y) {
        std::vector<uint8_t> a = s.At(int(c.x), y), b = s.At(int(c.x), y + 1);
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a[k]) - int(b[k])));
    }
    EXPECT_LE(worst, 6);
}

// An effect the camera stands in (the sparkles left in the air over a run
// of coins, which the following camera passes through) does not cover the
// picture; seen from a step away it is drawn as ever.
TEST(FrameRenderer, ParticleEffectsAtTheLensFadeOut) {
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    s.Draw();
    const std::vector<uint8_t> empty = s.renderer->ReadColor();
    const Vector3 lens = Camera::Main()->GetTransform().Position();
    const Vector3 ahead = Camera::Main()->GetTransform().Forward();
    auto changedWith = [&](const Vector3& at) {
        Object* o = Object::Create("Puffs");
        o->GetTransform().SetPosition(at);
        o->AddComponent<ParticleSystem>()->color = Color(1, 0.1f, 0.1f, 0.9f);
        s.Draw();
        const std::vector<uint8_t>& now = s.renderer->ReadColor();
        // Pixels the puffs plainly tint, not those they leave a shade off.
        int n = 0;
        for (size_t i = 0; i + 3 < now.size(); i += 4)
            n += std::abs(now[i] - empty[i]) + std::abs(now[i + 1] - empty[i + 1]) + std::abs(now[i + 2] - empty[i + 2]) > 60;
        Object::Destroy(o);
        return n;
    };
    const int atTheLens = changedWith(lens + ahead * 0.6f - Vector3(0, 0.4f, 0));
    const int stepAway = changedWith(lens + ahead * 3.0f - Vector3(0, 0.4f, 0));
    EXPECT_GT(stepAway, 100);
    EXPECT_LT(atTheLens, static_cast<int>(empty.size() / 4) / 50) << "a puff at the lens covered the picture";
}

// Effects started together at one spot (a stack of coins taken at once) do
// not draw the same puffs on top of each other, and take their colour.
TEST(FrameRenderer, ParticleEffectsAtOneSpotSpreadApartInTheirColour) {
    DrawScene s;
    ASSERT_TRUE(s.renderer) << s.error;
    s.Draw();
    const std::vector<uint8_t> empty = s.renderer->ReadColor();
    auto changed = [&] {
        s.Draw();
        const std::vector<uint8_t>& now = s.renderer->ReadColor();
        int n = 0, reddish = 0;
        for (size_t i = 0; i + 3 < now.size(); i += 4) {
            if (now[i] == empty[i] && now[i + 1] == empty[i + 1] && now[i + 2] == empty[i + 2]) continue;
            ++n;
            reddish += now[i] > now[i + 1] + 20 && now[i] > now[i + 2] + 20;
        }
        return std::pair{n, reddish};
    };
    auto effect = [&] {
        Object* o = Object::Create("Puffs");
        o->GetTransform().SetPosition({0, -0.3f, 3});
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->color = Color(1, 0.1f, 0.1f, 0.9f);
        return o;
    };
    effect();
    auto [one, oneRed] = changed();
    ASSERT_GT(one, 100);
    EXPECT_GT(oneRed, one / 3);
    effect();
    auto [two, twoRed] = changed();
    (void)twoRed;
    EXPECT_GT(two, one * 13 / 10) << "the second effect's puffs lie elsewhere";
}

// The camera 6 units over a wide floor, looking straight down, with the sun
// shining straight down too, its shadows up to 20 units from the camera.
static Light* FloorUnderTheSun(DrawScene& s, LightShadows shadows) {
    Object* cam = Camera::Main()->GetObject();
    cam->GetTransform().SetPosition({0, 6, 0});
    cam->GetTransform().SetRotation(Quaternion::Euler(90, 0, 0));
    Light* sun = Object::Find("Sun")->GetComponent<Light>();
    sun->GetTransform().SetRotation(Quaternion::Euler(90, 0, 0));
    sun->shadows = shadows;
    QualitySettings::SetShadowDistance(20);
    s.Block("Floor", {0, -0.1f, 0}, {40, 0.2f, 40}, "grass");
    return sun;
}

// Seen from above, a floor under a sun shining straight down, and a long
// block high over the middle of the view, behind the camera, well beyond the
// shadow distance towards the sun and with its middle far to one side:
// whether the middle of the floor darkens.
TEST(FrameRenderer, TheSunsShadowFallsWhereItCastsShadowsAndNowhereElse) {
    struct Case {
        const char* what;
        LightShadows shadows;
        ShadowQuality allowed;
        bool shadowed;
    };
    for (const Case c : {Case{"hard", LightShadows::Hard, ShadowQuality::All, true},
                         Case{"soft", LightShadows::Soft, ShadowQuality::All, true},
                         Case{"soft kept hard", LightShadows::Soft, ShadowQuality::HardOnly, true},
                         Case{"none", LightShadows::None, ShadowQuality::All, false},
                         Case{"turned off", LightShadows::Hard, ShadowQuality::Disable, false}}) {
        SCOPED_TRACE(c.what);
        DrawScene s;
        ASSERT_TRUE(s.renderer) << s.error;
        FloorUnderTheSun(s, c.shadows);
        QualitySettings::SetShadows(c.allowed);
        Object* block = s.Block("Block", {30, 80, 0}, {80, 1, 3});
        const int mx = DrawScene::kW / 2, my = DrawScene::kH / 2;
        s.Draw();
        EXPECT_EQ(s.renderer->PixelsOf(block), 0) << "the block is out of view";
        const std::vector<uint8_t> middle = s.At(mx, my), open = s.At(mx, 10);
        block->SetActive(false);
        s.Draw();
        const std::vector<uint8_t> bare = s.At(mx, my);
        EXPECT_EQ(s.At(mx, 10), open) << "out of the block's shadow nothing changes";
        if (!c.shadowed) {
            EXPECT_EQ(middle, bare);
            continue;
        }
        for (int k = 0; k < 3; ++k) EXPECT_LT(middle[k] + 20, bare[k]) << "channel " << k;
    }
}

// Soft shadows fade over a few texels of the map where hard ones change
// within about one: across the edge of a block's shadow, seen from above.
TEST(FrameRenderer, ASoftShadowsEdgeFadesWiderThanAHardOnes) {
    auto fading = [](LightShadows shadows) {
        DrawScene s;
        if (!s.renderer) return -1;
        FloorUnderTheSun(s, shadows)->shadowResolution = ShadowResolution::Low;
        s.Block("Block", {40, 20, 0}, {80, 1, 20});
        s.Draw();
        // Along the middle row, the pixels between the shadow's darkest and
        // the open floor's brightness.
        int darkest = 765, brightest = 0;
        std::vector<int> row;
        for (int x = 0; x < DrawScene::kW; ++x) {
            const std::vector<uint8_t> c = s.At(x, DrawScene::kH / 2);
            row.push_back(c[0] + c[1] + c[2]);
            darkest = std::min(darkest, row.back());
            brightest = std::max(brightest, row.back());
        }
        if (brightest - darkest < 60) return -1;
        return static_cast<int>(std::count_if(row.begin(), row.end(), [&](int v) {
            return v > darkest + 4 && v < brightest - 4;
        }));
    };
    const int hard = fading(LightShadows::Hard), soft = fading(LightShadows::Soft);
    ASSERT_GE(hard, 0) << "no shadow edge in view";
    ASSERT_GE(soft, 0) << "no shadow edge in view";
    EXPECT_LE(hard, 4);
    EXPECT_GE(soft, hard + 3);
}
