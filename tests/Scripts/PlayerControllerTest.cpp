#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "DrawnShippedScene.h"
#include "PlayerTestScene.h"
#include "PelliorSDK/AdManager.h"
#include "Scripts/GameData.h"
#include "Scripts/GameManager.h"
#include "Scripts/Joystick.h"
#include "engine/anim/Animator.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Body.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Graphics.h"
#include "support/AnalyticsEvents.h"

using engine::Object;
using engine::Vector3;

namespace {

// Lets the bear land and settle on the ground.
PlayerController* Standing(PlayerTestScene& s, const std::string& extra = {}) {
    s.Load(PlayerTestScene::Camera() + "," + PlayerTestScene::Ground() + "," + PlayerTestScene::PlayerJson() +
           (extra.empty() ? "" : "," + extra));
    s.Frames(10);
    return s.Player();
}

// Highest rise above the start height until the bear is back on the ground;
// the second press at the first jump's apex, or `secondAt` frames after the
// first when that is given.
float Rise(PlayerTestScene& s, PlayerController* p, bool doubleJumpAtApex, int secondAt = -1) {
    float y0 = p->GetTransform().Position().y;
    float top = y0;
    TouchButton::jump = true;
    bool second = !doubleJumpAtApex;
    for (int i = 0; i < 400; ++i) {
        s.Frames(1);
        top = std::max(top, p->GetTransform().Position().y);
        if (!second && (secondAt >= 0 ? i + 1 == secondAt : p->yVelocity <= 0)) {
            TouchButton::jump = true;
            second = true;
        }
        if (i > 5 && p->isGrounded) break;
    }
    return top - y0;
}

// The rise the level generator (tools/level_reach.py) allows the bear's
// double jump: its walls and shelves that a device opens stand above it.
float GeneratorsDoubleJump() {
    std::ifstream in(std::string(BEARWORLD_TEST_DIR) + "/../tools/level_reach.py");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("DOUBLE_JUMP = ", 0) == 0) return std::stof(line.substr(14));
    return 0;
}

}  // namespace

TEST(PlayerLocomotion, StandingStillSettlesWithoutVerticalSpeed) {
    PlayerTestScene s;
    PlayerController* p = Standing(s);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isGrounded);
    EXPECT_EQ(p->yVelocity, 0);
    EXPECT_FALSE(PlayerController::isMoving);
    EXPECT_FALSE(p->body->interpolate);
    // Running on the ground is moving: the level timer starts on it.
    Joystick::input = engine::Vector2(0, 1);
    s.Frames(1);
    EXPECT_TRUE(PlayerController::isMoving);
    EXPECT_TRUE(p->isGrounded);
    Joystick::input = engine::Vector2();
}

// Whatever scaled the bear, the next physics step has it at full size again.
TEST(PlayerLocomotion, TheBearIsBackAtFullSizeByTheNextStep) {
    PlayerTestScene s;
    PlayerController* p = Standing(s);
    engine::Transform& t = p->GetTransform();
    t.SetLocalScale({0.5f, 2, 0.5f});
    p->OnPhysicsStep();
    EXPECT_EQ(t.LocalScale(), Vector3(1, 1, 1));
    s.Frames(10);
    EXPECT_EQ(t.LossyScale(), Vector3(1, 1, 1));
    EXPECT_TRUE(p->isGrounded);
}

// The model leans into a sideways push and straightens with the stick.
TEST(PlayerLocomotion, TheModelLeansTenDegreesPerFullSidewaysPush) {
    PlayerTestScene s;
    PlayerController* p = Standing(s);
    Object* model = p->GetObject()->Child(0);
    auto roll = [&] { return engine::math::DeltaAngle(0, model->GetTransform().LocalEulerAngles().z); };
    Joystick::input = engine::Vector2(0.5f, 0);
    p->OnLateUpdate();
    EXPECT_NEAR(roll(), -5, 1e-3f);
    Joystick::input = engine::Vector2(-1, 0);
    p->OnLateUpdate();
    EXPECT_NEAR(roll(), 10, 1e-3f);
    Joystick::input = engine::Vector2();
    p->OnLateUpdate();
    EXPECT_NEAR(roll(), 0, 1e-3f);
}

TEST(PlayerLocomotion, JumpAndDoubleJumpHeights) {
    PlayerTestScene s;
    PlayerController* p = Standing(s);
    EXPECT_NEAR(Rise(s, p, false), 2.1f, 0.1f);
    s.Frames(5);
    float first = 2.1f;
    // The air jump starts at the first jump's apex and adds its own rise.
    EXPECT_NEAR(Rise(s, p, true) - first, 3.25f, 0.12f);
}

// However late the second press comes, the double jump rises no higher than
// the level generator counts on, and not much less: walls it holds out of
// reach are out of the bear's reach.
TEST(PlayerLocomotion, NoDoubleJumpRisesAboveTheLevelGeneratorsReach) {
    const float reach = GeneratorsDoubleJump();
    ASSERT_GT(reach, 0) << "no DOUBLE_JUMP in tools/level_reach.py";
    PlayerTestScene s;
    PlayerController* p = Standing(s);
    float highest = 0;
    for (int at = 1; at <= 40; ++at) {
        highest = std::max(highest, Rise(s, p, true, at));
        s.Frames(5);
    }
    EXPECT_LT(highest, reach);
    EXPECT_GT(highest, reach - 0.5f) << "the generator's reach is far above the bear's own";
}

// The world's gravity acts on the shipped bear's body too: a landing still
// sets the bear down on the ground in its landing step, and it rests there.
TEST(PlayerLocomotion, AJumpLandsAtRestOnTheStepItLands) {
    PlayerTestScene s;
    std::string step = R"({"name": "Step", "position": [0, 0.25, 2.5],
                           "components": [{"type": "BoxCollider", "size": [4, 0.5, 3]}]})";
    PlayerController* p = Standing(s, step);
    const float ground = p->GetTransform().Position().y;
    struct Case {
        engine::Vector2 stick;
        float lands;  // the height of the ground it lands on, above the start
    } cases[] = {{{0, 0}, 0}, {{0, 0.35f}, 0.5f}};
    for (const Case& c : cases) {
        Joystick::input = c.stick;
        TouchButton::jump = true;
        int landing = -1;
        for (int i = 0; i < 200 && landing < 0; ++i) {
            s.Frames(1);
            if (i > 5 && p->isGrounded) landing = i;
        }
        Joystick::input = engine::Vector2();
        ASSERT_GE(landing, 0);
        EXPECT_NEAR(p->GetTransform().Position().y, ground + c.lands, 0.01f) << "landing step";
        for (int i = 0; i < 60; ++i) {
            s.Frames(1);
            ASSERT_NEAR(p->GetTransform().Position().y, ground + c.lands, 0.01f) << i << " steps after landing";
        }
        EXPECT_NEAR(p->body->Velocity().y, 0, 1e-3f);
    }
}

TEST(PlayerLocomotion, GravityAloneNeverFallsFasterThanForty) {
    PlayerTestScene s;
    s.Load(PlayerTestScene::Camera() + "," + PlayerTestScene::PlayerJson(500));
    s.Frames(200);
    EXPECT_FLOAT_EQ(s.Player()->yVelocity, -40.0f);
    EXPECT_FLOAT_EQ(s.Player()->body->Velocity().y, -40.0f);
}

TEST(PlayerLocomotion, SetDashCopiesYOnlyWhenXAndZAreExactlyZero) {
    PlayerTestScene s;
    PlayerController* p = Standing(s);
    struct Case {
        Vector3 dash;
        bool copies;
    } cases[] = {
        {{0, 20, 0}, true}, {{-0.0f, 7, 0}, true}, {{10, 10, 5}, false}, {{0, 10, 1e-6f}, false}, {{1e-6f, 10, 0}, false},
    };
    for (const Case& c : cases) {
        p->yVelocity = 3;
        p->SetDash(c.dash);
        EXPECT_EQ(p->dashDirection, c.dash);
        EXPECT_EQ(p->yVelocity, c.copies ? c.dash.y : 3.0f) << c.dash.x << " " << c.dash.y << " " << c.dash.z;
    }
}

TEST(PlayerLocomotion, DashShrinksBySpeedAndDropsOnLanding) {
    PlayerTestScene s;
    s.Load(PlayerTestScene::Camera() + "," + PlayerTestScene::Ground() + "," + PlayerTestScene::PlayerJson(30));
    PlayerController* p = s.Player();
    s.Frames(1);
    p->SetDash({9, 0, 0});
    s.Frames(1);
    EXPECT_NEAR(p->dashDirection.x, 9 - 9 * 0.02f, 1e-4f);
    for (int i = 0; i < 300 && !p->isGrounded; ++i) s.Frames(1);
    s.Frames(1);
    EXPECT_EQ(p->dashDirection, Vector3());
}

TEST(PlayerLocomotion, FallDamageOncePerFastFallAtFortyNotThirtyNine) {
    PlayerTestScene s;
    PlayerController* p = Standing(s);
    // Held 1.2 above the ground: out of the ground check's reach, within the
    // fall-damage ray's.
    auto fallStep = [&](float speed) {
        p->GetTransform().SetPosition({0, 1.2f, 0});
        p->yVelocity = speed;
        s.Frames(1);
    };
    fallStep(-39);
    EXPECT_EQ(p->health, 3);
    fallStep(-40);
    EXPECT_EQ(p->health, 2);
    fallStep(-40);
    fallStep(-40);
    EXPECT_EQ(p->health, 2) << "still the same fall";
    fallStep(-30);
    EXPECT_FALSE(p->FallingDame);
    fallStep(-40);
    EXPECT_EQ(p->health, 1) << "a new fall";
}

TEST(PlayerLocomotion, PressesSurviveSkippedSteps) {
    PlayerTestScene s;
    PlayerController* p = Standing(s);
    p->InCar = true;
    TouchButton::jump = true;
    TouchButton::attack = true;
    Vector3 before = p->GetTransform().Position();
    s.Frames(5);
    EXPECT_TRUE(TouchButton::jump);
    EXPECT_TRUE(TouchButton::attack);
    EXPECT_LT((p->GetTransform().Position() - before).Magnitude(), 0.05f);
    p->InCar = false;
    s.Frames(1);
    EXPECT_FALSE(TouchButton::jump);
    EXPECT_FALSE(TouchButton::attack);
    // Both presses took effect at the first full step: a jump, then an attack.
    EXPECT_FLOAT_EQ(p->yVelocity, 10.0f);
    EXPECT_TRUE(p->isAttacking);
}

TEST(PlayerAbilities, AttackPressesHalfASecondApartAttackTwice) {
    struct Case {
        float gap;
        int attacks;
    } cases[] = {{0.3f, 1}, {0.6f, 2}};
    for (const Case& c : cases) {
        PlayerTestScene s;
        PlayerController* p = Standing(s);
        int starts = 0;
        bool was = false;
        int gapFrames = static_cast<int>(c.gap / 0.02f + 0.5f);
        for (int i = 0; i < 100; ++i) {
            if (i == 0 || i == gapFrames) TouchButton::attack = true;
            s.Frames(1);
            if (p->isAttacking && !was) ++starts;
            was = p->isAttacking;
        }
        EXPECT_EQ(starts, c.attacks) << "gap " << c.gap;
    }
}

TEST(PlayerAbilities, LedgeIsGrabbedOnLayerNineButNeverOnLayerZero) {
    for (int layer : {9, 0}) {
        PlayerTestScene s;
        // A wall 0.45 in front of the bear whose top is 1 above its origin.
        std::string wall = R"({"name": "Wall", "layer": )" + std::to_string(layer) +
                           R"(, "position": [0, 11, 1.45], "components": [{"type": "BoxCollider", "size": [4, 2, 2]}]})";
        s.Load(PlayerTestScene::Camera() + "," + PlayerTestScene::Ground() + "," + PlayerTestScene::PlayerJson(13) + "," +
               wall);
        PlayerController* p = s.Player();
        float y = p->GetTransform().Position().y;
        s.Frames(20);
        if (layer == 9) {
            EXPECT_EQ(p->GetObject()->Parent(), Object::Find("Wall"));
            EXPECT_EQ(p->gravity, 0);
            EXPECT_TRUE(p->anim->GetBool("grabLedge"));
            EXPECT_NEAR(p->GetTransform().Position().y, 11, 1.0f);
            // The hang holds still under the world's gravity.
            Vector3 hang = p->GetTransform().Position();
            for (int i = 0; i < 250; ++i) {
                s.Frames(1);
                ASSERT_LT((p->GetTransform().Position() - hang).Magnitude(), 0.01f) << "after " << i * 0.02f << " s";
            }
            EXPECT_EQ(p->GetObject()->Parent(), Object::Find("Wall"));
        } else {
            EXPECT_EQ(p->GetObject()->Parent(), nullptr);
            EXPECT_EQ(p->gravity, 25);
            EXPECT_LT(p->GetTransform().Position().y, y - 1);
        }
    }
}

TEST(PlayerAbilities, HangingJumpThrowsTheBearUp) {
    PlayerTestScene s;
    std::string wall = R"({"name": "Wall", "layer": 9, "position": [0, 11, 1.45],
                           "components": [{"type": "BoxCollider", "size": [4, 2, 2]}]})";
    s.Load(PlayerTestScene::Camera() + "," + PlayerTestScene::Ground() + "," + PlayerTestScene::PlayerJson(13) + "," + wall);
    PlayerController* p = s.Player();
    s.Frames(20);
    ASSERT_EQ(p->gravity, 0);
    TouchButton::jump = true;
    s.Frames(1);
    EXPECT_EQ(p->gravity, 25);
    EXPECT_TRUE(p->doubleJumped);
    EXPECT_FALSE(p->canAttack);
    EXPECT_NEAR(p->body->Velocity().y, 30, 1e-3f);
    EXPECT_NEAR(p->dashDirection.y, 10, 0.5f);
    EXPECT_LT(p->dashDirection.z, 0);

    // The stick pushed at the wall: the jump takes the bear up over its top
    // edge and onto it, not back onto the edge it let go of.
    Joystick::input = engine::Vector2(0, 1);
    for (int i = 0; i < 60 && p->GetTransform().Position().z < 1.2f; ++i) s.Frames(1);
    Joystick::input = engine::Vector2();
    s.Frames(20);
    const Vector3 at = p->GetTransform().Position();
    EXPECT_TRUE(p->isGrounded);
    EXPECT_EQ(p->GetObject()->Parent(), nullptr);
    EXPECT_FALSE(p->anim->GetBool("grabLedge"));
    EXPECT_GT(at.y, 12.0f) << "on the wall's top";
    EXPECT_GT(at.z, 0.45f);
    EXPECT_LT(at.z, 2.45f);
}

// A ledge above the single jump, caught on the way up of a double jump
// (just below its edge, where a short rise would catch it again): the jump
// from the hang throws the bear over the edge, and it comes down free.
TEST(PlayerAbilities, ALedgeCaughtFromBelowIsLeftByAJump) {
    PlayerTestScene s;
    PlayerController* p = Standing(s, R"({"name": "Ledge", "layer": 9, "position": [0, 2.25, 1.45],
                                         "components": [{"type": "BoxCollider", "size": [4, 4.5, 2]}]})");
    Object* ledge = Object::Find("Ledge");
    TouchButton::jump = true;
    bool second = false;
    for (int i = 0; i < 100 && p->GetObject()->Parent() != ledge; ++i) {
        Joystick::input = engine::Vector2(0, 1);
        s.Frames(1);
        if (!second && i > 3 && p->yVelocity <= 0) TouchButton::jump = second = true;
    }
    Joystick::input = engine::Vector2();
    ASSERT_EQ(p->GetObject()->Parent(), ledge) << "hangs from the edge";
    s.Frames(10);
    const float hang = p->GetTransform().Position().y;
    EXPECT_LT(hang, 4.5f - 1.5f) << "caught low under the edge";
    TouchButton::jump = true;
    float top = hang;
    for (int i = 0; i < 150; ++i) {
        s.Frames(1);
        top = std::max(top, p->GetTransform().Position().y);
    }
    EXPECT_EQ(p->GetObject()->Parent(), nullptr);
    EXPECT_GT(top, 4.5f) << "thrown up past the edge";
    EXPECT_TRUE(p->isGrounded) << "and down again, at " << p->GetTransform().Position().y;
}

TEST(PlayerAbilities, OxygenRunsOutAtTwentySecondsThenEveryFive) {
    PlayerTestScene s;
    std::string water = R"({"name": "Lake", "tag": "Swim", "position": [0, 0, 0],
                            "components": [{"type": "BoxCollider", "isTrigger": true, "size": [50, 20, 50]}]})";
    std::string floor = R"({"name": "Lake bed", "position": [0, -10.5, 0],
                            "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]})";
    s.Load(PlayerTestScene::Camera() + "," + floor + "," + PlayerTestScene::PlayerJson(12) + "," + water);
    PlayerController* p = s.Player();
    for (int i = 0; i < 100 && p->playerState == PlayerController::PlayerState::Normal; ++i) s.Frames(1);
    ASSERT_EQ(p->playerState, PlayerController::PlayerState::Swimming);
    EXPECT_FLOAT_EQ(p->GetTransform().Position().y, 10.0f);
    // Afloat at the surface, stroking about, under the world's gravity.
    for (int i = 0; i < 500; ++i) {
        Joystick::input = engine::Vector2(std::sin(i * 0.02f), std::cos(i * 0.02f));
        s.Frames(1);
        ASSERT_NEAR(p->GetTransform().Position().y, 10.0f, 0.05f) << "after " << i * 0.02f << " s";
    }
    Joystick::input = engine::Vector2();
    ASSERT_EQ(p->playerState, PlayerController::PlayerState::Swimming);
    TouchButton::attack = true;
    s.Frames(1);
    ASSERT_EQ(p->playerState, PlayerController::PlayerState::Underwater);
    std::vector<float> losses;
    int health = p->health;
    for (int i = 0; i < 1700; ++i) {
        s.Frames(1);
        if (p->health < health) losses.push_back(static_cast<float>(i + 1) * 0.02f);
        health = p->health;
    }
    ASSERT_EQ(losses.size(), 3u);
    EXPECT_NEAR(losses[0], 20, 0.05f);
    EXPECT_NEAR(losses[1], 25, 0.05f);
    EXPECT_NEAR(losses[2], 30, 0.05f);
}

TEST(PlayerHealth, OverlappingRecoilsEndWithTheFirst) {
    PlayerTestScene s;
    PlayerController* p = Standing(s, R"({"name": "Enemy", "position": [0, 0, 5]})");
    Object* enemy = Object::Find("Enemy");
    p->TakeDamage(enemy);
    EXPECT_TRUE(p->isInvulnerable);
    EXPECT_NEAR(p->dashDirection.z, -9, 1e-4f) << "pushed straight away from the hitter";
    EXPECT_EQ(engine::Material::Shared(p->playerMaterial)->color, engine::Color::Red());
    s.Frames(25);  // 0.5 s
    p->TakeDamage(enemy);
    EXPECT_EQ(p->health, 1);
    s.Frames(60);  // 1.7 s
    EXPECT_TRUE(p->isInvulnerable);
    s.Frames(15);  // 2.0 s: the first recoil is over, the second still blinks
    EXPECT_FALSE(p->isInvulnerable);
    EXPECT_TRUE(engine::PhysicsWorld::Get().LayersCollide(8, 8));
}

namespace {
const char* kGameManager = R"({"name": "GameManager", "components": [{"type": "GameManager"}], "children": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Player UI", "children": [
      {"name": "Health", "children": [
        {"name": "Fill", "components": [{"type": "Image"}]},
        {"name": "Number", "components": [{"type": "Text"}]}]},
      {"name": "UpgradeHealth", "components": [{"type": "Button"}]}]},
    {"name": "Game Over", "active": false, "children": [
      {"name": "Button_revive", "children": [
        {"name": "Revive", "components": [{"type": "TouchButton", "buttonType": 5}]},
        {"name": "Hub", "components": [{"type": "TouchButton"}]}]}]}]}]})";
}  // namespace

TEST(PlayerHealth, GameOverOnceAtTheLastPointAndNoDamageAfterIt) {
    PlayerTestScene s;
    PlayerController* p = Standing(s, kGameManager);
    AdManager::Instance()->isAdServiceInitialized = true;
    Object* gm = Object::Find("GameManager");
    auto* number = gm->FindChild("Canvas/Player UI/Health/Number")->GetComponent<engine::Text>();
    auto* fill = gm->FindChild("Canvas/Player UI/Health/Fill")->GetComponent<engine::Image>();
    EXPECT_EQ(number->text, "3");
    p->health = 1;
    p->TakeDamage(nullptr);
    EXPECT_TRUE(gm->FindChild("Canvas/Game Over")->ActiveSelf());
    EXPECT_FALSE(gm->FindChild("Canvas/Player UI")->ActiveSelf());
    EXPECT_TRUE(gm->FindChild("Canvas/Game Over/Button_revive/Revive")->GetComponent<TouchButton>()->onClick);
    EXPECT_TRUE(gm->FindChild("Canvas/Game Over/Button_revive/Hub")->GetComponent<TouchButton>()->onClick);
    EXPECT_EQ(GameManager::instance->targetMusic, 0);
    EXPECT_EQ(number->text, "0");
    // Game over asks for the "gameOver" interstitial (none is loaded here, so
    // its failure is reported) and reports the run.
    s.Frames(5);
    std::vector<engine::TextParameters> failed = EventParameters("ad_show_failed"), over = EventParameters("player_game_over");
    EXPECT_EQ(failed, (std::vector<engine::TextParameters>{{{"ad_type", "Interstitial"}, {"position", "gameOver"}}}));
    EXPECT_EQ(over, (std::vector<engine::TextParameters>{{{"level", "test"}, {"coins", "0"}}}));
    // Once the game is over the bear takes no more damage.
    gm->FindChild("Canvas/Game Over/Button_revive/Hub")->GetComponent<TouchButton>()->onClick = nullptr;
    s.Frames(120);  // the game-over hit's recoil is over
    ASSERT_FALSE(p->isInvulnerable);
    p->TakeDamage(nullptr);
    EXPECT_FALSE(p->isInvulnerable) << "no recoil either";
    p->Die();
    EXPECT_EQ(p->health, 0);
    EXPECT_EQ(number->text, "0");
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0);
    EXPECT_FALSE(gm->FindChild("Canvas/Game Over/Button_revive/Hub")->GetComponent<TouchButton>()->onClick)
        << "game over is not raised again";

    p->ReviveReward();
    EXPECT_FALSE(gm->FindChild("Canvas/Game Over")->ActiveSelf());
    EXPECT_EQ(p->health, 3);
    EXPECT_EQ(number->text, "3");
    // Revived, the bear can be hurt and lose again.
    p->health = 1;
    p->TakeDamage(nullptr);
    EXPECT_TRUE(gm->FindChild("Canvas/Game Over")->ActiveSelf());
    EXPECT_TRUE(gm->FindChild("Canvas/Game Over/Button_revive/Hub")->GetComponent<TouchButton>()->onClick);
}

TEST(PlayerHealth, UpgradeRaisesTheMaximumUpToSix) {
    PlayerTestScene s;
    PlayerController* p = Standing(s, kGameManager);
    Object* button = Object::Find("GameManager")->FindChild("Canvas/Player UI/UpgradeHealth");
    GameData::Instance()->SetMaxHealth(4);
    p->UpgradeHealthReward();
    EXPECT_EQ(GameData::Instance()->GetMaxHealth(), 5);
    EXPECT_TRUE(button->ActiveSelf());
    p->UpgradeHealthReward();
    EXPECT_EQ(GameData::Instance()->GetMaxHealth(), 6);
    EXPECT_EQ(p->health, 3);
    // At six the upgrade is offered no more.
    EXPECT_FALSE(button->ActiveSelf());
    p->UpgradeHealthReward();
    EXPECT_EQ(GameData::Instance()->GetMaxHealth(), 6);
    GameData::Instance()->SetMaxHealth(3);
}

TEST(PlayerHealth, StoredHatPicksItsEntryAndOutOfRangeHidesIt) {
    PlayerTestScene s;
    PlayerController* p = Standing(s);
    p->cosmeticMeshes = {"cap", "crown"};
    p->cosmeticMaterials = {"cap_mat", "crown_mat"};
    Object* hat = p->GetObject()->FindChild("bear/head/cosmetic");
    struct Case {
        int stored;
        bool shown;
        const char* mesh;
    } cases[] = {{0, false, ""}, {2, true, "crown"}, {256 + 1, true, "cap"}, {3, false, ""}, {255, false, ""}};
    for (const Case& c : cases) {
        engine::Settings::SetInt("cosmetic", c.stored);
        engine::Log::ClearLines();
        p->DisplayCosmetic();
        EXPECT_EQ(hat->ActiveSelf(), c.shown) << c.stored;
        if (c.shown) {
            EXPECT_EQ(hat->GetComponent<engine::MeshHolder>()->mesh, c.mesh);
        }
        if (c.stored == 3 || c.stored == 255) {
            EXPECT_TRUE(engine::Log::Contains("not in the hat lists"));
        }
    }
}

// The shipped health display as drawn: a gauge whose fill covers the share
// of health left, in a frame of the display's own size.
TEST(PlayerHealth, TheShippedGaugeShowsTheShareLeftInItsFrame) {
    DrawnShippedScene shipped("hub", 640, 360, [] { engine::Settings::SetInt("tutorial", 2); });
    ASSERT_TRUE(shipped.Ready()) << shipped.error;
    engine::Engine& run = *shipped.run;
    run.RunFrames(5);
    auto* player = engine::Object::FindFirst<PlayerController>();
    engine::Object* gauge = engine::Object::Find("GameManager/Canvas/Player UI/Health");
    ASSERT_TRUE(player && gauge);
    engine::Rect frame, fill;
    for (int left : {3, 1}) {
        SCOPED_TRACE(left);
        player->health = left;
        player->UpdateHealth();
        run.Frame();
        shipped.Draw();
        ASSERT_TRUE(shipped.renderer->DrawnRect(gauge, frame));
        ASSERT_TRUE(shipped.renderer->DrawnRect(gauge->FindChild("Fill"), fill));
        EXPECT_NEAR(fill.width, frame.width * left / 3.0f, 1.0f);
        EXPECT_NEAR(fill.height, frame.height, 1.0f);
        EXPECT_NEAR(fill.x, frame.x, 1.0f) << "the fill starts at the frame's left end";
    }
}

// The shipped bear as drawn from its side, level with what it stands on: the
// lowest row of its fur meets the bottom of its capsule, which rests there
// (its model stood half a metre above it, in the air over the ground and
// over the customising stand's disc).
TEST(PlayerModel, TheShippedBearsFeetRestOnWhatItStandsOn) {
    DrawnShippedScene shipped("hub", 640, 360, [] { engine::Settings::SetInt("tutorial", 2); });
    ASSERT_TRUE(shipped.Ready()) << shipped.error;
    engine::Engine& run = *shipped.run;
    auto* player = engine::Object::FindFirst<PlayerController>();
    auto* camera = engine::Camera::Main();
    ASSERT_TRUE(player && camera);
    Object* bear = player->GetObject();
    auto* capsule = bear->GetComponent<engine::CapsuleCollider>();
    ASSERT_TRUE(capsule);
    struct Place {
        const char* where;
        bool moved;
        Vector3 at;
    } places[] = {{"the hub's ground at the start", false, {}}, {"the customising stand", true, {-29, 1.5f, -14}}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.where);
        if (place.moved) bear->GetTransform().SetPosition(place.at);
        run.RunFrames(90);
        ASSERT_NEAR(player->body.Get()->Velocity().y, 0, 0.01f) << "the bear is at rest";
        const Vector3 pivot = bear->GetTransform().Position();
        const Vector3 rest = pivot + Vector3(0, capsule->center.y - capsule->height / 2, 0);
        // From the east, a quarter of a metre above the floor, looking west.
        camera->GetObject()->GetTransform().SetPositionAndRotation(rest + Vector3(3.5f, 0.25f, 0),
                                                                   engine::Quaternion::Euler(0, -90, 0));
        const DrawnShippedScene::WithAndWithout frames = shipped.DrawnWithAndWithout(bear);
        int lowest = -1;
        for (int row = 0; row < shipped.height; ++row)
            for (int col = 0; col < shipped.width; ++col) {
                const size_t pixel = static_cast<size_t>(row) * shipped.width + col;
                const uint8_t* c = &frames.with[pixel * 4];
                if (frames.Differs(pixel) && c[0] > c[1] && c[0] > c[2] + 20) lowest = row;
            }
        ASSERT_GE(lowest, 0) << "the bear is not in the picture";
        auto row = [&](const Vector3& p) { return shipped.height - camera->WorldToScreenPoint(p).y; };
        // Within 15 cm: the stand's disc, a little proud of the stand's top,
        // hides the soles.
        EXPECT_NEAR(lowest, row(rest), row(rest) - row(rest + Vector3(0, 0.15f, 0))) << "rows from the top";
    }
}

// A seat takes the bear's pivot: seated, its feet stand as high over the seat
// as they stand over its capsule's bottom on the ground (not sunk into the
// car), and stand so again once it is out.
TEST(PlayerModel, InTheCarTheBearSitsOnItsSeatAndOutOfItStandsAgain) {
    DrawnShippedScene shipped("hub", 640, 360, [] { engine::Settings::SetInt("tutorial", 2); });
    ASSERT_TRUE(shipped.Ready()) << shipped.error;
    engine::Engine& run = *shipped.run;
    auto* player = engine::Object::FindFirst<PlayerController>();
    Object* seat = engine::Object::Find("Car/Seat");
    ASSERT_TRUE(player && seat);
    Object* foot = player->GetObject()->FindChild("bear/foot_l");
    auto* capsule = player->GetObject()->GetComponent<engine::CapsuleCollider>();
    ASSERT_TRUE(foot && capsule);
    auto overFloor = [&] {
        return foot->GetTransform().Position().y - player->GetTransform().Position().y - capsule->center.y +
               capsule->height / 2;
    };
    run.RunFrames(30);
    const float standing = overFloor();
    player->GetTransformInCar(seat);
    run.Frame();
    EXPECT_NEAR(foot->GetTransform().Position().y - seat->GetTransform().Position().y, standing, 0.01f);
    player->ExitCar();
    run.RunFrames(60);
    EXPECT_NEAR(overFloor(), standing, 0.01f);
}
