// The three boss fights in the shipped levels, played to the end with the
// bear's own controls from the arena's door.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FightBots.h"
#include "FightRun.h"
#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/TurtleBoss.h"
#include "Scripts/YetiBoss.h"
#include "engine/platform/AnalyticsService.h"
#include "Scripts/Collectible.h"
#include "Scripts/GameManager.h"
#include "Scripts/GuardianBoss.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/ui/Graphics.h"

using engine::Object;
using engine::Vector3;
using fight::FlatDistance;

namespace {

// A level whose intro was seen; the bear is put on its road in front of the
// arena, as if it had come along it.
std::unique_ptr<fight::Run> Level(int n, uint64_t seed) {
    return std::make_unique<fight::Run>("level_" + std::to_string(n), seed,
                                        std::vector<std::pair<std::string, int>>{
                                            {"intro_level_" + std::to_string(n), 1}, {"tutorial", 2}});
}

Object* Arena(const char* name) { return Object::Find(name); }

Vector3 At(const char* path) {
    Object* o = Object::Find(path);
    return o ? o->GetTransform().Position() : Vector3();
}

// In through the arena's open -z side until the boss's entry volume takes
// the bear.
template <class F>
bool WalkIn(fight::Run& run, Object* arena, F entered) {
    Vector3 origin = arena->GetTransform().Position();
    run.StartAt(origin + Vector3{0, 0.46f, -25});
    run.Seconds(0.5f);
    run.cinematicsStarted = 0;
    for (int i = 0; i < 400 && !entered(); ++i) {
        run.Toward(origin + Vector3{0, 0, 10});
        run.Frame();
    }
    run.Stick({});
    return entered();
}

// The health the player UI shows.
std::string HealthShown(fight::Run& run) {
    Object* display = run.Player()->healthIndicator.Get();
    Object* number = display ? display->Child(1) : nullptr;
    auto* text = number ? number->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "";
}

}  // namespace

TEST(GuardianArena, TheStrikeHurtsABearStandingWithinMeleeRangeAndNotOneThatStepsOutOfReach) {
    struct Case {
        const char* label;
        bool dodge;  // runs off as the strike begins
        int lost;
    };
    for (const Case& c : {Case{"stands still", false, 1}, Case{"steps out of reach", true, 0}}) {
        SCOPED_TRACE(c.label);
        auto level = Level(2, 1);
        fight::Run& run = *level;
        ASSERT_TRUE(run.loaded);
        Object* arena = Arena("GuardianArena");
        Object* guardianObject = arena->FindChild("Guardian");
        auto* guardian = guardianObject->GetComponent<GuardianBoss>();
        auto* anim = guardianObject->FindChild("Model")->GetComponent<engine::Animator>();
        ASSERT_TRUE(WalkIn(run, arena, [&] { return guardian->InIntro(); }));
        for (int i = 0; i < 400 && !guardian->activated; ++i) run.Frame();
        ASSERT_TRUE(guardian->activated);
        const int health = run.Health();

        // Beside the guardian, well inside its reach, before its first attack;
        // round the block, which would roll into the guardian and beat it.
        auto guardianAt = [&] { return guardianObject->GetTransform().Position(); };
        ASSERT_TRUE(run.GoTo(arena->GetTransform().Position() + Vector3{-5, 0, 6}, 0.8f, 2));
        ASSERT_TRUE(run.GoTo(guardianAt() + Vector3{-2.4f, 0, 0}, 0.3f, 2));
        ASSERT_TRUE(guardian->CanAttack());
        for (int i = 0; i < 200 && guardian->CanAttack(); ++i) run.Frame();
        ASSERT_EQ(anim->GetInt("attack"), 2) << "a strike, not a slam";
        ASSERT_LE(Vector3::Distance(run.BearAt(), guardianAt()), guardian->meleeRange);
        EXPECT_EQ(run.Health(), health) << "no harm before the swing";

        if (c.dodge) run.GoTo(guardianAt() + Vector3{-7, 0, 0}, 0.5f, 0.6f);
        for (int i = 0; i < 200 && !guardian->CanAttack(); ++i) run.Frame();
        EXPECT_TRUE(guardian->CanAttack()) << "the strike is over";
        EXPECT_EQ(run.Health(), health - c.lost);
        EXPECT_EQ(HealthShown(run), std::to_string(health - c.lost));
        EXPECT_EQ(fight::Missing(), "");
    }
}

// The guardian creeps at a bear that waits by the north wall, the block
// lying between them, and shoves the block ahead: two minutes on, it is
// still there to fight.
TEST(GuardianArena, ABearStandingStillForTwoMinutesDoesNotWin) {
    auto level = Level(2, 1);
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    Object* arena = Arena("GuardianArena");
    auto* guardian = arena->FindChild("Guardian")->GetComponent<GuardianBoss>();
    const Vector3 origin = arena->GetTransform().Position();
    ASSERT_TRUE(WalkIn(run, arena, [&] { return guardian->InIntro(); }));
    for (int i = 0; i < 400 && !guardian->activated; ++i) run.Frame();
    ASSERT_TRUE(guardian->activated);
    run.GoTo(origin + Vector3{0, 0, 17.5f}, 0.6f, 10);
    run.Frames(120 * 50);
    EXPECT_GT(guardian->Health(), 0);
    EXPECT_TRUE(guardian->activated);
    EXPECT_FALSE(arena->FindChild("Bridge")->ActiveSelf());
    for (const auto& line : engine::Log::Lines()) EXPECT_EQ(line.text.find("Boss beaten"), std::string::npos);
}

TEST(GuardianArena, TheBlockKnockedIntoTheGuardianBeatsItAndItsBridgeLeadsToTheKey) {
    auto level = Level(2, 1);
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    Object* arena = Arena("GuardianArena");
    ASSERT_NE(arena, nullptr);
    Object* guardianObject = arena->FindChild("Guardian");
    auto* guardian = guardianObject->GetComponent<GuardianBoss>();
    Object* bossModel = arena->FindChild("Guardian/Model/Boss");
    Object* tomb = arena->FindChild("Tomb");
    Object* bridge = arena->FindChild("Bridge");
    const Vector3 origin = arena->GetTransform().Position();

    // Asleep: a tomb, no fighter.
    EXPECT_TRUE(tomb->ActiveSelf());
    EXPECT_FALSE(bossModel->ActiveSelf());
    ASSERT_TRUE(WalkIn(run, arena, [&] { return guardian->InIntro(); }));

    // The intro: the tomb gives way, the bear lands on the arena's spot.
    EXPECT_FALSE(tomb->ActiveSelf());
    EXPECT_TRUE(bossModel->ActiveSelf());
    EXPECT_TRUE(arena->FindChild("Title")->ActiveSelf());
    EXPECT_LT(FlatDistance(run.BearAt(), origin + Vector3{0, 0, 12}), 0.5f);
    EXPECT_FALSE(guardian->activated);
    for (int i = 0; i < 400 && !guardian->activated; ++i) run.Frame();
    ASSERT_TRUE(guardian->activated) << "the intro never ended";
    EXPECT_EQ(run.cinematicsStarted, 1);

    // The fight: knock the block into the guardian.
    const int healthAtStart = run.Health();
    for (int tries = 0; tries < 12 && guardian->Health() > 0 && run.Health() > 0; ++tries)
        fight::StrikeToward(run, At("GuardianArena/block"), guardianObject->GetTransform().Position());
    ASSERT_LE(guardian->Health(), 0) << "the block never reached the guardian";
    EXPECT_FALSE(guardian->activated);
    EXPECT_FALSE(bossModel->ActiveSelf());
    EXPECT_TRUE(bridge->ActiveSelf());
    EXPECT_GT(run.Health(), 0);
    EXPECT_LE(run.Health(), healthAtStart);
    run.Seconds(3);
    EXPECT_EQ(run.cinematicsStarted, 2) << "intro and death, once each";

    // Up the bridge's steps to the key on its plinth.
    for (int step = 1; step <= 4; ++step) {
        Vector3 top = At(("GuardianArena/Bridge/Step " + std::to_string(step)).c_str());
        ASSERT_TRUE(run.GoTo(top - Vector3{0, 0, 1.6f}, 0.4f, 8)) << "step " << step;
        run.Tap("Jump");
        for (int i = 0; i < 40; ++i) {
            run.Toward(top + Vector3{0, 0, 0.2f}, 0.6f);
            run.Frame();
        }
        run.Stick({});
        run.Seconds(0.4f);
    }
    Vector3 key = At("GuardianArena/Key Plinth/Key");
    run.Tap("Jump");
    for (int i = 0; i < 60 && !run.Player()->gotKey; ++i) {
        run.Toward(key, 0.6f);
        run.Frame();
    }
    run.Stick({});
    run.Seconds(1);
    EXPECT_TRUE(run.Player()->gotKey);
    EXPECT_EQ(run.Player()->IDKey, 7);
    EXPECT_EQ(fight::Missing(), "");
}

namespace {

int Music() {
    GameManager* gm = GameManager::instance.Get();
    return gm ? gm->targetMusic : -99;
}

}  // namespace

// The bot keeps out of the slides and the rocks and strikes in each stun:
// it wins whatever the draws.
class TurtleArenaSeeds : public ::testing::TestWithParam<uint64_t> {};
INSTANTIATE_TEST_SUITE_P(TurtleArena, TurtleArenaSeeds, ::testing::Values(1, 2, 7));

TEST_P(TurtleArenaSeeds, ThreeHitsWhileStunnedBeatTheTurtleWhichLeavesItsKey) {
    auto level = Level(4, GetParam());
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    FirebaseManager* analytics = FirebaseManager::Instance();
    for (int i = 0; i < 200 && !analytics->isFirebaseReady; ++i) run.Frame();
    engine::AnalyticsService::ClearRecords();

    Object* arena = Arena("TurtleArena");
    Object* turtleObject = arena->FindChild("Turtle");
    auto* turtle = turtleObject->GetComponent<TurtleBoss>();
    engine::Animator* anim = turtleObject->Child(0)->GetComponent<engine::Animator>();
    engine::ObjectRef turtleRef = turtleObject;
    const Vector3 origin = arena->GetTransform().Position();
    const Vector3 sleeping = turtleObject->GetTransform().Position();

    ASSERT_TRUE(WalkIn(run, arena, [&] { return turtle->isInCinmeratic; }));
    EXPECT_LT((run.BearAt() - (sleeping + Vector3{0, 10, 19})).Magnitude(), 0.5f);
    EXPECT_EQ(Music(), 0);
    for (int i = 0; i < 400 && !turtle->activated; ++i) run.Frame();
    ASSERT_TRUE(turtle->activated);
    EXPECT_EQ(run.cinematicsStarted, 1);
    EXPECT_EQ(Music(), 2);
    EXPECT_LT(FlatDistance(turtleObject->GetTransform().Position(), sleeping + Vector3{-22, 0, 0}), 0.1f);

    // Stun lengths and slide speeds by health: 10 s and 15, 8 s and 20, 6 s and 25.
    std::vector<int> healthSeen{3};
    std::vector<float> speeds{turtle->speed};
    int stuns = 0;
    bool wasStunned = false;
    int outside = 0;
    run.watch = [&] {
        if (!turtleRef) return;
        const bool stunned = turtle->stun && anim->GetBool("stun");
        if (stunned && !wasStunned) ++stuns;
        wasStunned = stunned;
        if (turtle->health != healthSeen.back()) {
            healthSeen.push_back(turtle->health);
            speeds.push_back(turtle->speed);
        }
        // Within the inner faces of the arena's walls, the whole fight.
        Vector3 at = turtleObject->GetTransform().Position() - origin;
        if (std::abs(at.x) > 19 || at.z < -15 || at.z > 19) ++outside;
    };
    fightbot::TurtleBot<fight::Run> bot(run, arena);
    for (fightbot::Steps steps = bot.Fight(180); steps.Step();) run.Frame();
    run.watch = nullptr;
    EXPECT_EQ(outside, 0) << "frames the turtle spent outside its arena";
    ASSERT_TRUE(turtleRef);
    ASSERT_EQ(turtle->health, 0) << "stuns " << stuns << ", bear health " << run.Health();
    EXPECT_EQ(healthSeen, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(speeds, (std::vector<float>{15, 20, 25, 30}));
    EXPECT_GE(stuns, 3);
    EXPECT_GT(run.Health(), 0);
    auto names = engine::AnalyticsService::EventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "turtle_boss_defeated"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "object_hit"), 3);

    // Four seconds on: the death shot, the dead body, the key, the after-boss music.
    run.Seconds(4.1f);
    EXPECT_FALSE(turtleRef);
    EXPECT_TRUE(arena->FindChild("Dead Turtle")->ActiveSelf());
    EXPECT_EQ(Music(), 1);
    EXPECT_EQ(run.cinematicsStarted, 2);
    Object* key = Object::Find("TurtleKey");
    ASSERT_NE(key, nullptr);
    // 1 above the rocks' holder, which stands clear of the solid shell.
    EXPECT_LT((key->GetTransform().Position() - (arena->FindChild("Rocks")->GetTransform().Position() + Vector3{0, 1, 0}))
                  .Magnitude(),
              0.01f);
    Object* shell = arena->FindChild("Dead Turtle");
    run.GoTo(key->GetTransform().Position(), 0.3f, 10, shell, fightbot::kDeadShellRadius);
    run.Seconds(1);
    EXPECT_TRUE(run.Player()->gotKey);
    EXPECT_EQ(run.Player()->IDKey, 7);

    // The way out the dead turtle leaves: its pad by the south wall throws
    // the bear high above the wall, and the bear steers over it, key in
    // hand, down onto the level's ground.
    Object* way = arena->FindChild("Dead Turtle/Way Out");
    ASSERT_NE(way, nullptr);
    ASSERT_TRUE(way->ActiveInHierarchy());
    float top = 0;
    for (int i = 0; i < 250; ++i) {
        run.Toward(top < 1 ? way->GetTransform().Position() : origin - Vector3{0, 0, 24});
        run.Frame();
        top = std::max(top, run.BearAt().y);
    }
    run.Stick({});
    EXPECT_GT(top, 5.5f) << "thrown above the wall";
    EXPECT_LT(run.BearAt().z, origin.z - 16.5f) << "beyond the south wall";
    EXPECT_GT(run.BearAt().y, -0.5f);
    EXPECT_LT(run.BearAt().y, 1.0f) << "down on the ground";
    EXPECT_EQ(run.Player()->IDKey, 7);
    EXPECT_EQ(fight::Missing(), "");
}

namespace {

// How deep the bear's capsule is in the yeti's shield while the shield is
// solid (0 when it is not, or clear of it).
float ShieldDepth(Object* shield, Object* bear) {
    auto* sphere = shield->GetComponent<engine::SphereCollider>();
    auto* capsule = bear->GetComponent<engine::CapsuleCollider>();
    if (!sphere || !capsule || !sphere->Enabled()) return 0;
    const Vector3 centre = shield->GetTransform().Position() + sphere->center;
    const Vector3 middle = bear->GetTransform().Position() + capsule->center;
    const float half = capsule->height / 2 - capsule->radius;
    const float y = std::clamp(centre.y - middle.y, -half, half);
    const float gap = (middle + Vector3{0, y, 0} - centre).Magnitude();
    return std::max(0.0f, sphere->radius + capsule->radius - gap);
}

}  // namespace

// The bot keeps out of the snowballs, over the waves, and strikes each time
// the shield drops: it wins whatever the draws.
class YetiArenaSeeds : public ::testing::TestWithParam<uint64_t> {};
INSTANTIATE_TEST_SUITE_P(YetiArena, YetiArenaSeeds, ::testing::Values(1, 2, 7));

TEST_P(YetiArenaSeeds, ThreeSeriesThreeHitsAndTheKeyRisesWithTheWayBack) {
    auto level = Level(3, GetParam());
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    Object* arena = Arena("YetiArena");
    Object* yetiObject = arena->FindChild("Yeti");
    auto* yeti = yetiObject->GetComponent<YetiBoss>();
    engine::Animator* anim = yetiObject->Child(0)->GetComponent<engine::Animator>();
    Object* wall = yetiObject->FindChild("Wall");
    Object* key = arena->FindChild("Key");
    Object* way = arena->FindChild("Return Pad");
    const Vector3 origin = arena->GetTransform().Position();

    // The shield rises after every hit with the bear beside the yeti: it
    // lifts the bear out of its way, never closes over it.
    Object* shield = arena->FindChild("Shield");
    float deepest = 0;
    run.watch = [&] { deepest = std::max(deepest, ShieldDepth(shield, run.Bear())); };

    ASSERT_TRUE(WalkIn(run, arena, [&] { return yeti->isInCinmeratic; }));
    // Dropped on the arena's spot, facing the yeti; the entry closed behind.
    run.Seconds(0.4f);
    EXPECT_LT((run.BearAt() - (origin + Vector3{0, 0.45f, 8})).Magnitude(), 0.1f);
    EXPECT_TRUE(wall->ActiveSelf());
    EXPECT_EQ(Music(), 0);
    EXPECT_TRUE(anim->Enabled());
    for (int i = 0; i < 600 && !yeti->activated; ++i) run.Frame();
    ASSERT_TRUE(yeti->activated);
    EXPECT_EQ(run.cinematicsStarted, 1);
    engine::Camera* cam = engine::Camera::Main();
    EXPECT_LT((cam->GetTransform().Position() - (origin + Vector3{0, 3.95f, 18.5f})).Magnitude(), 0.01f);

    // Series of attacks, each ended by the shield dropping; a hit each time.
    std::vector<int> seriesLengths;
    std::vector<int> series;
    bool adjacentRepeat = false;
    int lastAttack = 0;
    bool wasStunned = false;
    std::vector<int> hpSeen{yeti->hp};
    bool wallAfterFirstHit = false;
    run.watch = [&] {
        deepest = std::max(deepest, ShieldDepth(shield, run.Bear()));
        int attack = anim->GetInt("attack");
        if (attack > 0 && attack != lastAttack) {
            if (!series.empty() && series.back() == attack) adjacentRepeat = true;
            series.push_back(attack);
        }
        lastAttack = attack;
        if (yeti->stun && !wasStunned) {
            seriesLengths.push_back(static_cast<int>(series.size()));
            series.clear();
        }
        wasStunned = yeti->stun;
        if (yeti->hp != hpSeen.back()) {
            hpSeen.push_back(yeti->hp);
            if (hpSeen.size() == 2) wallAfterFirstHit = wall->ActiveSelf();
        }
    };
    fightbot::YetiBot<fight::Run> bot(run, arena);
    for (fightbot::Steps steps = bot.Fight(400); steps.Step();) run.Frame();
    run.watch = [&] { deepest = std::max(deepest, ShieldDepth(shield, run.Bear())); };
    EXPECT_FALSE(wallAfterFirstHit) << "the first hit opens the way out";
    ASSERT_EQ(yeti->hp, 0) << "series " << seriesLengths.size() << ", bear health " << run.Health();
    // Set down on the dome's steep side, the bear's round foot rests a
    // little into it for the frame before the next step; never deeper.
    EXPECT_LT(deepest, 0.2f) << "the bear sank into the shield";
    EXPECT_EQ(seriesLengths, (std::vector<int>{6, 9, 12}));
    EXPECT_FALSE(adjacentRepeat);
    EXPECT_EQ(hpSeen, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_GT(run.Health(), 0);
    run.Stick({});

    // A second after the killing hit: the death shot, the key rises, the way back shows.
    EXPECT_FALSE(way->ActiveSelf());
    run.Seconds(2.2f);
    EXPECT_EQ(run.cinematicsStarted, 2);
    EXPECT_TRUE(way->ActiveSelf());
    EXPECT_EQ(Music(), 1);
    EXPECT_NEAR(key->GetTransform().Position().y, origin.y + 0.95f, 0.01f);
    run.GoTo(key->GetTransform().Position(), 0.3f, 10);
    run.Seconds(1);
    EXPECT_TRUE(run.Player()->gotKey);
    EXPECT_EQ(run.Player()->IDKey, 7);
    EXPECT_EQ(fight::Missing(), "");
}
