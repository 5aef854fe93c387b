#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "UiTestScene.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

using namespace engine;
using namespace uitest;

namespace {
struct Logged : Component, PointerHandler {
    int downs = 0;
    void OnPointerDown(const PointerEvent&) override { ++downs; }
};
}  // namespace

// A button laid out for 1920x1080 at (1700, 250), 160 across, keeps its
// place on the reference rectangle fitted into each screen: a touch at its
// drawn centre reaches it.
TEST(CanvasScaler, FitsTheReferenceRectangleIntoTheScreenCentred) {
    struct Case {
        int w, h;
        float scale;
        Vector2 offset;
    };
    for (const Case& c : {Case{1920, 1080, 1, {0, 0}}, Case{1280, 720, 2.0f / 3, {0, 0}},
                          Case{2400, 1080, 1, {240, 0}}, Case{1080, 1920, 0.5625f, {0, 656.25f}},
                          Case{3840, 2160, 2, {0, 0}}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Engine e;
        Platform::SetScreenSize(c.w, c.h);
        Object* canvas = MakeCanvas();
        // Placed in reference pixels, before the canvas is fitted.
        Object* button = MakeImage("Button", canvas, {1700, 250}, {160, 160});
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        auto* log = button->AddComponent<Logged>();
        e.Frame();

        EXPECT_FLOAT_EQ(scaler->ScaleFactor(), c.scale);
        Rect r = button->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_NEAR(r.x, c.offset.x + (1700 - 80) * c.scale, 1e-3);
        EXPECT_NEAR(r.y, c.offset.y + (250 - 80) * c.scale, 1e-3);
        EXPECT_NEAR(r.width, 160 * c.scale, 1e-3);
        EXPECT_NEAR(canvas->GetTransform().LossyScale().y, c.scale, 1e-6) << "text sizes follow the same scale";

        Input::BeginTouch(1, r.Center());
        e.Frame();
        Input::EndTouch(1);
        e.Frame();
        EXPECT_EQ(log->downs, 1);
    }
}

// A phone turned or a window resized: the next frame lays the canvas out
// for the new screen.
TEST(CanvasScaler, FollowsTheScreenWhenItsSizeChanges) {
    Engine e;
    Object* canvas = MakeCanvas();
    canvas->AddComponent<CanvasScaler>();
    Object* panel = MakeImage("Panel", canvas, {960, 540}, {900, 600});
    auto* rect = panel->GetComponent<RectTransform>();
    e.Frame();
    EXPECT_EQ(rect->Center(), Vector2(960, 540));
    EXPECT_EQ(canvas->GetTransform().LocalScale(), Vector3(1, 1, 1));

    Platform::SetScreenSize(2400, 1080);
    e.Frame();
    EXPECT_EQ(rect->Center(), Vector2(1200, 540));
    Platform::SetScreenSize(960, 540);
    e.Frame();
    EXPECT_EQ(rect->Center(), Vector2(480, 270));
    EXPECT_FLOAT_EQ(rect->ScaledSize().x, 450);
    EXPECT_EQ(UI::Raycast({480, 270}), panel);
    EXPECT_EQ(UI::Raycast({960, 540}), nullptr) << "nothing is left where it used to be";

    // A reference of no area fits nothing: the canvas keeps its own pixels.
    for (Vector2 none : {Vector2(0, 1080), Vector2(1920, 0)}) {
        canvas->GetComponent<CanvasScaler>()->referenceResolution = none;
        e.Frame();
        EXPECT_EQ(rect->Center(), Vector2(960, 540));
        EXPECT_FLOAT_EQ(rect->ScaledSize().x, 900);
        canvas->GetComponent<CanvasScaler>()->referenceResolution = {1920, 1080};
        e.Frame();
    }
}

// On a screen of another shape an anchored element keeps its distance to
// its corner and a stretched backdrop (its pivot at a corner, as some are)
// covers the screen; an element made later is fitted too, and a screen of
// the reference's shape gives everything back as laid out.
TEST(CanvasScaler, AnchoredElementsHoldTheirCornerAndStretchedOnesCoverTheScreen) {
    Engine e;
    Object* canvas = MakeCanvas();
    canvas->AddComponent<CanvasScaler>();
    auto* corner = MakeImage("Corner", canvas, {100, 980}, {100, 100})->GetComponent<RectTransform>();
    corner->anchor = {0, 1};
    auto* backdrop = MakeImage("Backdrop", canvas, {0, 0}, {1920, 1080})->GetComponent<RectTransform>();
    backdrop->pivot = {0, 0};
    backdrop->stretch = {1, 1};
    auto* middle = MakeImage("Middle", canvas, {960, 540}, {200, 200})->GetComponent<RectTransform>();
    auto screenRect = [](RectTransform* r) {
        Rect s = r->ScreenRect();
        return std::array<float, 4>{s.XMin(), s.YMin(), s.XMax(), s.YMax()};
    };
    using R = std::array<float, 4>;

    Platform::SetScreenSize(2400, 1080);
    e.Frame();
    EXPECT_EQ(screenRect(corner), (R{50, 930, 150, 1030}));
    EXPECT_EQ(screenRect(backdrop), (R{0, 0, 2400, 1080}));
    EXPECT_EQ(screenRect(middle), (R{1100, 440, 1300, 640}));

    // Tall: half scale, 1080 canvas units of room above and below.
    Platform::SetScreenSize(960, 1080);
    e.Frame();
    EXPECT_EQ(screenRect(corner), (R{25, 1055 - 50, 75, 1055}));
    EXPECT_EQ(screenRect(backdrop), (R{0, 0, 960, 1080}));
    auto* late = MakeImage("Late", canvas, {0, 0}, {100, 100})->GetComponent<RectTransform>();
    late->GetTransform().SetLocalPosition({1820, 100, 0});
    late->anchor = {1, 0};
    e.Frame();
    EXPECT_EQ(screenRect(late), (R{960 - 75, 25, 960 - 25, 75}));

    Platform::SetScreenSize(1920, 1080);
    e.Frame();
    EXPECT_EQ(screenRect(corner), (R{50, 930, 150, 1030}));
    EXPECT_EQ(screenRect(backdrop), (R{0, 0, 1920, 1080}));
    EXPECT_EQ(backdrop->size, Vector2(1920, 1080));
    EXPECT_EQ(screenRect(late), (R{1770, 50, 1870, 150}));

    // A reference of no area fits nothing, and gives no room to fill.
    Platform::SetScreenSize(2400, 1080);
    canvas->GetComponent<CanvasScaler>()->referenceResolution = {0, 1080};
    e.Frame();
    EXPECT_EQ(screenRect(corner), (R{50, 930, 150, 1030}));
    EXPECT_EQ(backdrop->size, Vector2(1920, 1080));
}

// On a phone held upright a canvas that matches the height in part reads
// larger than the width's fit: the scale goes that far from the width's fit
// towards the height's (on a log scale), corner elements come in to keep
// their distance to the sides, a stretched one narrows to the screen, and a
// touch written for the reference lands on what is drawn there. On a wide
// screen the match changes nothing.
TEST(CanvasScaler, MatchingTheHeightOnATallScreenReadsLargerAndKeepsTheCorners) {
    Engine e;
    Object* canvas = MakeCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->matchHeight = 0.5f;
    auto* corner = MakeImage("Corner", canvas, {100, 980}, {100, 100})->GetComponent<RectTransform>();
    corner->anchor = {0, 1};
    auto* band = MakeImage("Band", canvas, {960, 540}, {1920, 100})->GetComponent<RectTransform>();
    band->stretch = {1, 0};
    auto* middle = MakeImage("Middle", canvas, {960, 300}, {200, 100})->GetComponent<RectTransform>();
    auto* log = middle->GetObject()->AddComponent<Logged>();

    // 720x1560: the width's fit 0.375, the height's 1560 / 1080; halfway is
    // their geometric mean, 0.736, and the canvas shows 978 units across.
    Platform::SetScreenSize(720, 1560);
    e.Frame();
    const float s = std::sqrt(0.375f * 1560.0f / 1080.0f);
    EXPECT_NEAR(scaler->ScaleFactor(), s, 1e-5);
    EXPECT_NEAR(scaler->ExtraRoom().x, 720 / s - 1920, 1e-2);
    const Rect c = corner->ScreenRect();
    EXPECT_NEAR(c.XMin(), 50 * s, 1e-2) << "as far from the left edge as laid out";
    EXPECT_NEAR(c.YMax(), 1560 - 50 * s, 1e-2) << "and from the top";
    EXPECT_NEAR(c.width, 100 * s, 1e-3);
    const Rect b = band->ScreenRect();
    EXPECT_NEAR(b.XMin(), 0, 1e-2);
    EXPECT_NEAR(b.XMax(), 720, 1e-2);
    const Vector2 at = UI::FromReferenceLayout({960, 300});
    EXPECT_NEAR(at.x, middle->Center().x, 1e-2);
    EXPECT_NEAR(at.y, middle->Center().y, 1e-2);
    Input::BeginTouch(1, at);
    e.Frame();
    Input::EndTouch(1);
    e.Frame();
    EXPECT_EQ(log->downs, 1);

    Platform::SetScreenSize(2400, 1080);
    e.Frame();
    EXPECT_FLOAT_EQ(scaler->ScaleFactor(), 1);
    EXPECT_EQ(corner->ScreenRect().XMin(), 50);
    EXPECT_EQ(band->ScreenRect().width, 2400);
}

// Scaled by the shorter sides, every window shows the reference's shorter
// side as a square at least, drawn at the least scale while 1000 units
// still show: a panel laid out within 1000 units stays whole on the screen,
// corner elements keep their laid-out distance to their corners (on a
// window too small for the square at the least scale as well, where the
// room is below 0), a backdrop covers the screen exactly, and a touch
// written for the reference reaches what is drawn there.
TEST(CanvasScaler, TheShorterSideKeepsTheReferenceSquareOnEveryWindow) {
    struct Case {
        int w, h;
        float scale;
    };
    for (const Case& c : {Case{1920, 1080, 1}, Case{1280, 720, 2.0f / 3}, Case{960, 540, 0.5f},
                          Case{2560, 1080, 1}, Case{450, 760, 0.44f}, Case{760, 450, 0.44f},
                          Case{600, 600, 600.0f / 1080}, Case{800, 1280, 800.0f / 1080}, Case{1080, 1920, 1},
                          Case{1000, 440, 0.44f}, Case{300, 200, 0.2f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Engine e;
        Platform::SetScreenSize(c.w, c.h);
        Object* canvas = MakeCanvas();
        auto* topLeft = MakeImage("Top Left", canvas, {100, 980}, {100, 100})->GetComponent<RectTransform>();
        topLeft->anchor = {0, 1};
        auto* bottomRight = MakeImage("Bottom Right", canvas, {1820, 100}, {100, 100})->GetComponent<RectTransform>();
        bottomRight->anchor = {1, 0};
        auto* backdrop = MakeImage("Backdrop", canvas, {960, 540}, {1920, 1080})->GetComponent<RectTransform>();
        backdrop->stretch = {1, 1};
        auto* panel = MakeImage("Panel", canvas, {960, 540}, {1000, 600})->GetComponent<RectTransform>();
        auto* log = panel->GetObject()->AddComponent<Logged>();
        // Placed in reference pixels, before the canvas is fitted.
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->shorterSide = true;
        scaler->minimumScale = 0.44f;
        scaler->minimumShown = 1000;
        e.Frame();

        const float s = c.scale;
        EXPECT_NEAR(scaler->ScaleFactor(), s, 1e-5);
        EXPECT_NEAR(canvas->GetTransform().LossyScale().y, s, 1e-5) << "texts are drawn at that scale";
        const Rect tl = topLeft->ScreenRect(), br = bottomRight->ScreenRect();
        EXPECT_NEAR(tl.XMin(), 50 * s, 1e-2);
        EXPECT_NEAR(tl.YMax(), c.h - 50 * s, 1e-2);
        EXPECT_NEAR(br.XMax(), c.w - 50 * s, 1e-2);
        EXPECT_NEAR(br.YMin(), 50 * s, 1e-2);
        const Rect b = backdrop->ScreenRect();
        EXPECT_NEAR(b.XMin(), 0, 1e-2);
        EXPECT_NEAR(b.YMin(), 0, 1e-2);
        EXPECT_NEAR(b.XMax(), c.w, 1e-2);
        EXPECT_NEAR(b.YMax(), c.h, 1e-2);
        const Rect p = panel->ScreenRect();
        EXPECT_NEAR(p.Center().x, c.w / 2.0f, 1e-2);
        EXPECT_NEAR(p.Center().y, c.h / 2.0f, 1e-2);
        EXPECT_GE(p.XMin(), -1e-3);
        EXPECT_LE(p.XMax(), c.w + 1e-3);
        EXPECT_GE(p.YMin(), -1e-3);
        EXPECT_LE(p.YMax(), c.h + 1e-3);

        Input::BeginTouch(1, UI::FromReferenceLayout({960, 540}));
        e.Frame();
        Input::EndTouch(1);
        e.Frame();
        EXPECT_EQ(log->downs, 1);
    }
}
