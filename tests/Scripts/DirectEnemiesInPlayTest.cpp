// The enemies that move straight at the bear, met as a player meets them:
// the crocodiles in their pools seen at the water's top, swum at, and struck
// from the bank one comes up to; the bees seen flying over the meadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "DrawnShippedScene.h"
#include "FightRun.h"
#include "Scripts/CrocodileMonster.h"

using engine::Object;
using engine::Vector3;
using fight::FlatDistance;

namespace {

// A level's crocodile in its pool: level 1's in the river (x -70 to -50)
// about (-63, 112), level 4's in the sea (x 60 to 100) about (80, 120).
struct Pool {
    std::unique_ptr<fight::Run> run;
    Object* croc = nullptr;
    engine::ObjectRef ref;
    explicit Pool(int level) : run(fight::Level(level)) {
        engine::detail::ForEachObject([&](Object* o) {
            if (!croc && !o->IsDestroyed() && o->Name() == "CrocodileMonster") croc = o;
        });
        ref = croc;
    }
    Vector3 Croc() const { return croc->GetTransform().Position(); }
    bool Dead() const { return !ref || croc->GetComponent<CrocodileMonster>()->dead; }
};

// The water's top in both pools, where a swimming bear floats.
constexpr float kWaterTop = -0.3f;

// How many of the pixels `o` changes, seen from `eye` looking at `at`, lie
// between the rows where the points `low` and `high` above `at` are drawn.
int DrawnBetween(DrawnShippedScene& s, Object* o, const Vector3& eye, const Vector3& at, float high, float low) {
    engine::Camera* camera = s.Aim(eye, at);
    if (!camera) return -1;
    const float top = DrawnShippedScene::PixelOf(*camera, at + Vector3(0, high, 0), s.height).second;
    const float bottom = DrawnShippedScene::PixelOf(*camera, at + Vector3(0, low, 0), s.height).second;
    const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(o);
    int n = 0;
    for (size_t i = 0; i < frames.with.size() / 4; ++i) {
        const float row = static_cast<float>(i / s.width);
        n += frames.Differs(i) && row > top + 1 && row < bottom - 1;
    }
    return n;
}

// Levels 1 and 4 shown as a returning player opens them, each with the
// first enemy of that name and the point at `height` under (or over) it.
void SeenIn(const char* name, float height,
            const std::function<void(DrawnShippedScene&, Object*, const Vector3&)>& look) {
    for (int level : {1, 4}) {
        SCOPED_TRACE(level);
        DrawnShippedScene s(DrawnShippedScene::Shown{level}, 480, 360);
        ASSERT_TRUE(s.Ready()) << s.error;
        Object* o = Object::Find(name);
        ASSERT_NE(o, nullptr);
        Vector3 at = o->GetTransform().Position();
        at.y = height;
        look(s, o, at);
    }
}

}  // namespace

// Seen from the water a few metres off, low over it: the crocodile's back
// and eyes show above the water's top. On the bed it lay out of sight.
TEST(CrocodileFight, TheCrocodileIsSeenAtTheWatersTop) {
    SeenIn("CrocodileMonster", kWaterTop, [](DrawnShippedScene& s, Object* croc, const Vector3& top) {
        EXPECT_GT(DrawnBetween(s, croc, top + Vector3(0, 0.3f, -6), top, 5, 0), 100);
    });
}

// From the bank into the water and on at the crocodile: it bites the bear
// swimming at it, and the bear goes on swimming at the water's top (not
// lifted onto the crocodile's back). Held on the bed it swam under the
// bear, out of reach.
TEST(CrocodileFight, TheCrocodileBitesTheBearSwimmingAtIt) {
    struct Case {
        int level;
        Vector3 bank;
    };
    for (const Case& c : {Case{1, {-49, 0.46f, 112}}, Case{4, {59, 0.46f, 120}}}) {
        SCOPED_TRACE(c.level);
        Pool pool(c.level);
        ASSERT_TRUE(pool.run->loaded);
        ASSERT_NE(pool.croc, nullptr);
        fight::Run& run = *pool.run;
        run.StartAt(c.bank);
        run.Seconds(0.3f);
        const int health = run.Health();
        bool swam = false;
        for (int i = 0; i < 1000 && run.Health() == health; ++i) {
            run.Toward(pool.Croc());
            run.Frame();
            swam = swam || run.Player()->playerState == PlayerController::PlayerState::Swimming;
        }
        EXPECT_TRUE(swam);
        EXPECT_EQ(run.Health(), health - 1) << "never bitten";
        EXPECT_LT(FlatDistance(run.BearAt(), pool.Croc()), 3.0f);
        for (int i = 0; i < 50; ++i) {
            run.Toward(pool.Croc());
            run.Frame();
        }
        EXPECT_NEAR(run.BearAt().y, kWaterTop, 0.05f);
    }
}

// On the west bank (x -70), facing the river: the crocodile comes up to the
// bank at the bear and is stopped there, in the water, not under the bank;
// a step to the edge and one attack strike it down.
TEST(CrocodileFight, TheCrocodileComingUpToTheBankIsStruckDown) {
    Pool river(1);
    ASSERT_TRUE(river.run->loaded);
    ASSERT_NE(river.croc, nullptr);
    fight::Run& run = *river.run;
    run.StartAt({-72.6f, 0.46f, 112});
    run.Seconds(0.3f);
    for (int i = 0; i < 6; ++i) {
        run.Toward({-60, 0, 112}, 0.3f);
        run.Frame();
    }
    run.Stick({});
    bool came = false;
    for (int i = 0; i < 1000 && !came; ++i) {
        run.Frame();
        came = FlatDistance(run.BearAt(), river.Croc()) < 4;
    }
    ASSERT_TRUE(came) << "the crocodile never came to the bank";
    float westmost = river.Croc().x;
    for (int i = 0; i < 100; ++i) {
        run.Frame();
        westmost = std::min(westmost, river.Croc().x);
    }
    EXPECT_GT(westmost, -70.0f);
    // Its bite reaches further than the bear's blow: the bear strikes as it
    // steps in, which also keeps it from being bitten.
    while (run.BearAt().x < -71.8f && run.Seconds() < 60) {
        run.Toward({-60, 0, 112}, 0.3f);
        run.Frame();
    }
    const int health = run.Health();
    run.Tap("Attack");
    for (int i = 0; i < 15; ++i) {
        run.Toward({-60, 0, 112}, 0.3f);
        run.Frame();
    }
    run.Stick({});
    run.Seconds(0.3f);
    EXPECT_GT(run.BearAt().y, 0.3f) << "the bear left the bank";
    EXPECT_EQ(run.Health(), health);
    EXPECT_TRUE(river.Dead());
    run.Seconds(1);
    EXPECT_FALSE(river.ref) << "not removed after its death";
}

// A bee roaming its meadow, seen side on from a few metres at the grass: it
// flies clear of the grass, nothing of it drawn in the lowest half metre
// over it. Its body lay on the grass, crawling where it roamed.
TEST(BeeFlight, TheBeeRoamsFlyingOverTheGrass) {
    SeenIn("BeeEnemies", 0, [](DrawnShippedScene& s, Object* bee, const Vector3& ground) {
        const Vector3 eye = ground + Vector3(0, 0.05f, -5);
        EXPECT_GT(DrawnBetween(s, bee, eye, ground, 3, 0.5f), 200) << "in view";
        EXPECT_EQ(DrawnBetween(s, bee, eye, ground, 0.5f, 0.1f), 0);
    });
}
