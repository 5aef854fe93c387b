// The bosses' attacks as a player sees them on the shipped levels' demos:
// what the boss sends at the bear shows before it comes, and what is drawn
// of a boss is where it hurts and where it is hurt.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "FightStart.h"
#include "RoadBot.h"
#include "RunGame.h"
#include "Scripts/GuardianBoss.h"
#include "Scripts/TurtleBoss.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/store/TempFolder.h"

using engine::Object;
using engine::Vector3;
using fightbot::FlatDistance;
using fightbot::Steps;

namespace {

constexpr const char* kHeldSnowball = "YetiArena/Yeti/Model/Hand R/YetiSnowball";

// The yeti's throw: the snowball grows in its hand for two seconds before
// it flies at the bear. Made inside the yeti's belly, it grew unseen, and
// the first a player saw of it was the ball flying out of the yeti.
TEST(BossAttacks, TheYetisSnowballIsSeenGrowingInItsHandBeforeItFlies) {
    double made = -1;
    auto look = [&](double now) {
        if (made >= 0) return;
        Object* ball = Object::Find(kHeldSnowball);
        if (ball && ball->ActiveInHierarchy()) made = now;
    };
    ASSERT_EQ(PlayTheRunner({"--demo", "level_3", "--seconds", "200"}, look), 0);
    ASSERT_GT(made, 0) << "the yeti threw no snowball in the demo";

    for (double after : {0.5, 1.9}) {
        TempFolder pictures;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.4f", made + after);
        RunResult r = RunGame({"--scene", "level_3", "--set", "tutorial=2", "--seconds", seconds, "--size", "960x540",
                               "--screenshot", pictures.File("throw.png"), "--watch", kHeldSnowball},
                              LevelDemo(3));
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_TRUE(r.Watched(kHeldSnowball)) << "not in the hand " << after << " s after it was made";
        EXPECT_GT(r.report["watch"][kHeldSnowball].value("pixels", 0), 80) << after << " s after it was made";
    }
}

// The turtle's shell is drawn 2.7 to 2.95 from its middle at the bear's
// height (its head 4 in front): the bear's body, 0.4 round, meets it 3.1 to
// 3.35 from the turtle's middle.
constexpr float kShellMet = 3.15f;

class TurtlePlayer : public roadbot::Bot {
public:
    float hurtAt = -1;   // the turtle's distance when its slide first hurt the bear
    int turtleHealth = -1;  // after the strike

    // Where the intro dropped it, until the first slide hurts the bear.
    Steps StandInItsWay() {
        const int health = Health();
        for (int i = 0; i < roadbot::Frames(20) && TheTurtle(); ++i) {
            FRAME;
            if (Health() < health) {
                hurtAt = FlatDistance(BearAt(), TheTurtle()->GetTransform().Position());
                co_return;
            }
        }
    }
    // Out of the slides' way until the turtle lies stunned and its rocks
    // are down, then a strike at `part` of it (in the turtle's frame) from
    // `reach` beyond it, away from the turtle's middle.
    Steps StrikeAt(Vector3 part, float reach) {
        Object* arena = Object::Find("TurtleArena");
        TurtleBoss* turtle = TheTurtle();
        if (!arena || !turtle) co_return;
        auto* anim = turtle->GetObject()->Child(0)->GetComponent<engine::Animator>();
        fightbot::TurtleBot<Bot> dodge(*this, arena);
        for (Steps steps = dodge.Fight(60); !(turtle->stun && anim->GetBool("stun")) && steps.Step();) NEXT_FRAME;
        Stick({});
        PLAY(Idle(3.6));
        engine::Transform& t = turtle->GetObject()->GetTransform();
        PLAY(StrikeToward(t.TransformPoint(part), t.Position(), reach));
        turtleHealth = turtle->health;
    }
};

// Standing still in the slide's way, the bear is hurt as the drawn shell
// meets it (a couple of slide steps later at most), not once the shell has
// slid half over it: the slide hurt only 2.1 from the turtle's middle.
TEST(BossAttacks, TheTurtlesSlideHurtsTheBearWhereItsShellMeetsIt) {
    TurtleFightStart fight;
    ASSERT_GT(fight.at, 0) << "the demo never began the turtle's fight";
    TurtlePlayer bear;
    Steps steps = bear.StandInItsWay();
    ASSERT_EQ(fight.Play(bear, steps), 0);
    ASSERT_GT(bear.hurtAt, 0) << "the slide never hurt the bear";
    EXPECT_GT(bear.hurtAt, kShellMet - 0.75f);
    EXPECT_LT(bear.hurtAt, kShellMet + 0.3f) << "hurt from beyond the shell";
}

// The stunned turtle struck where it is drawn: at its head, and at the side
// of its shell, each from where the bear's body touches it. The blow landed
// only 2 from its middle, so a bear had to walk into the shell to land one.
TEST(BossAttacks, TheStunnedTurtleStruckWhereItsShellIsDrawnLosesAPoint) {
    TurtleFightStart fight;
    ASSERT_GT(fight.at, 0) << "the demo never began the turtle's fight";
    struct Case {
        const char* where;
        Vector3 part;
        float reach;
    };
    // The head 0.8 round; the shell's rim 2.7 out at the side.
    for (const Case& c : {Case{"its head", {0, 0, 3.2f}, 0.8f + 0.4f}, Case{"its side", {2.7f, 0, 0}, 0.45f}}) {
        SCOPED_TRACE(c.where);
        TurtlePlayer bear;
        Steps steps = bear.StrikeAt(c.part, c.reach);
        ASSERT_EQ(fight.Play(bear, steps), 0);
        EXPECT_EQ(bear.turtleHealth, 2);
    }
}

GuardianBoss* TheGuardian() {
    Object* o = Object::Find("GuardianArena/Guardian");
    return o ? o->GetComponent<GuardianBoss>() : nullptr;
}

class GuardianPlayer : public roadbot::Bot {
public:
    bool hurt = false;
    // The guardian's drawn body along the way to the bear, from where it
    // stands: the furthest back (its wind-up) before the bear was hurt, and
    // where it was when the bear was.
    float drawnBack = 0, drawnAtHurt = 0;

    // Beside the guardian, inside its reach (round the block, which would
    // roll into it and beat it), through its first strike.
    Steps StandInItsReach() {
        Object* arena = Object::Find("GuardianArena");
        GuardianBoss* guardian = TheGuardian();
        if (!arena || !guardian) co_return;
        engine::Transform& g = guardian->GetObject()->GetTransform();
        Object* body = arena->FindChild("Guardian")->FindChild("Model")->FindChild("Boss");
        PLAY(GoTo(arena->GetTransform().Position() + Vector3{-5, 0, 6}, 0.8f, 2));
        PLAY(GoTo(g.Position() + Vector3{-2.4f, 0, 0}, 0.3f, 2));
        const int health = Health();
        for (int i = 0; i < roadbot::Frames(8) && !hurt; ++i) {
            FRAME;
            Vector3 way = fightbot::Flat(BearAt() - g.Position());
            way = way.SqrMagnitude() > 1e-6f ? way.Normalized() : Vector3();
            const float drawn = Vector3::Dot(fightbot::Flat(body->GetTransform().Position() - g.Position()), way);
            hurt = Health() < health;
            if (hurt) drawnAtHurt = drawn;
            else drawnBack = std::min(drawnBack, drawn);
        }
    }
};

// The guardian's strike shows: its body draws back and lunges at the bear,
// and it is in the lunge that the bear standing within its reach is hurt.
// It struck standing still, with nothing to see, a bear 2.5 in front of it.
TEST(BossAttacks, TheGuardiansStrikeDrawsBackAndLungesAtTheBearItHurts) {
    FightStart fight(2, [] { return TheGuardian() && TheGuardian()->activated; });
    ASSERT_GT(fight.at, 0) << "the demo never began the guardian's fight";
    GuardianPlayer bear;
    Steps steps = bear.StandInItsReach();
    ASSERT_EQ(fight.Play(bear, steps), 0);
    ASSERT_TRUE(bear.hurt) << "the strike never hurt the bear";
    EXPECT_LT(bear.drawnBack, -0.3f) << "no wind-up";
    EXPECT_GT(bear.drawnAtHurt, 1.2f) << "no lunge";
}

}  // namespace
