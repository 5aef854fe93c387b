/*
 * Puts props and scenery components into small scenes written as JSON and checks how they answer
 * hits, entries and passing time. PropScene owns one engine run; a test loads its objects, sets
 * things off with Swing or by moving a body, steps whole frames and then reads the objects' state.
 * Load has already run one frame when it returns, so the counts in a test start after that one. At
 * 0.02 s a frame, 50 frames make a second, and the timing checks rest on that.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/BallPhysics.h"
#include "Scripts/Destructible.h"
#include "Scripts/Dummy.h"
#include "Scripts/NoseTrigger.h"
#include "Scripts/River.h"
#include "Scripts/Rope.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Body.h"
#include "engine/physics/Joints.h"
#include "engine/render/Effects.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"
#include "support/AnalyticsEvents.h"

using engine::Object;
using engine::Vector3;

namespace {

// One physics step per frame of 0.02 s, no gravity unless a scene asks.
class PropScene {
public:
    PropScene() {
        // Settings are opened on this scene's own folder before the engine is built, so the run
        // starts with its store in place.
        engine::Settings::Open(folder.Path());
        engine::EngineConfig cfg;
        cfg.frameTime = 0.02f;
        cfg.fixedStep = 0.02f;
        run = std::make_unique<engine::Engine>(cfg);
    }
    ~PropScene() {
        // The engine goes first, while the settings are still open; left to member destruction it
        // would go only after this body, with the store already closed.
        run.reset();
        engine::Settings::Close();
    }
    // `objects` is the inside of a JSON array, so several objects are joined with commas, while
    // `physics` must be a whole JSON object.
    void Load(const std::string& objects, const std::string& physics = R"({"gravity": [0, 0, 0]})") {
        engine::SceneManager::SetSceneData("props", R"({"physics": )" + physics + R"(, "objects": [)" + objects + "]}");
        engine::SceneManager::LoadFirstScene("props");
        FirebaseManager::Instance();
        run->Frame();
    }
    void Frames(int n) { run->RunFrames(n); }

    TempFolder folder;
    std::unique_ptr<engine::Engine> run;
};

// An attacker whose root stands `distance` behind the prop on x, its attack
// volume (hidden until Swing) right on the prop.
std::string Attacker(float distance) {
    // The child's offset cancels its parent's: at distance 2 the root is at x -2 and the volume at
    // -2 + 2 = 0. Only the root's distance changes between cases, not the place of contact.
    const std::string d = std::to_string(distance);
    return R"({"name": "Attacker", "position": [-)" + d + R"(, 0, 0], "children": [
        {"name": "Hit", "tag": "PlayerAttack", "active": false, "position": [)" + d + R"(, 0, 0], "components": [
          {"type": "Body", "isKinematic": true}, {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5, 0.5]}]}]})";
}

// Switching off first makes each call a fresh activation, even when the volume still shows from
// the last swing. The lookups are not checked, so the scene must hold an Attacker.
void Swing() {
    Object* hit = Object::Find("Attacker")->FindChild("Hit");
    hit->SetActive(false);
    hit->SetActive(true);
}

// Looks the object up anew each time; tests rely on getting null once it is destroyed, where a
// kept pointer would dangle.
Object* Prop(const std::string& name) { return Object::Find(name); }

}  // namespace

TEST(PropPush, ThePushGrowsWithTheAttackersDistance) {
    struct Case {
        const char* component;
        float factor;
    };
    // The expected speeds run from 100 × 1 × 0.02 / 2 = 1 for the ball at distance 1 to 800 × 2 ×
    // 0.02 / 2 = 16 for the dummy at 2.
    for (const Case& c : {Case{"BallPhysics", 100}, Case{"Rope", 200}, Case{"Dummy", 800}}) {
        for (float distance : {1.0f, 2.0f}) {
            SCOPED_TRACE(std::string(c.component) + " at " + std::to_string(distance));
            PropScene s;
            s.Load(R"({"name": "Prop", "components": [{"type": "Body", "mass": 2},
                       {"type": "SphereCollider", "radius": 0.5}, {"type": "Renderer"}, {"type": ")" +
                   std::string(c.component) + R"("}]},)" + Attacker(distance));
            Swing();
            auto* body = Prop("Prop")->GetComponent<engine::Body>();
            float speed = 0;
            // Without gravity the body rests at 0 until the push, so the first speed seen is the
            // push itself, whichever frame it lands on. If none comes in five frames, speed stays
            // 0 and the check below fails.
            for (int i = 0; i < 5 && speed == 0; ++i) {
                s.Frames(1);
                speed = body->Velocity().x;
            }
            // force × step ÷ mass, for the one step the force lasts.
            EXPECT_NEAR(speed, c.factor * distance * 0.02f / 2, 0.02f);
            // The rope's spring pulls back afterwards; the others keep going.
            if (c.factor == 200) {
                s.Frames(3);
                std::vector<engine::TextParameters> hits = EventParameters("object_hit");
                // Whole lists are compared, so a second event or an extra parameter fails as
                // surely as a missing one.
                EXPECT_EQ(hits, (std::vector<engine::TextParameters>{{{"object_name", "rope"}}}));
                continue;
            }
            // Had the force lasted one more step, the speed would have doubled by now.
            s.Frames(5);
            EXPECT_NEAR(body->Velocity().x, speed, 0.02f) << "a single step's force";
        }
    }
}

TEST(Dummy, StaysRedUntilASecondAfterTheLastHit) {
    PropScene s;
    s.Load(R"({"name": "Prop", "components": [{"type": "Body", "isKinematic": true},
               {"type": "SphereCollider", "radius": 0.5}, {"type": "Renderer"}, {"type": "Dummy"}]},)" +
           Attacker(1));
    auto colour = [] { return Prop("Prop")->GetComponent<engine::Renderer>()->ActiveMaterial()->color; };
    Swing();
    s.Frames(2);
    EXPECT_EQ(colour(), engine::Color(1, 0, 0, 1));
    s.Frames(30);
    Swing();
    s.Frames(40);  // 1.4 s after the first hit, 0.8 s after the second
    EXPECT_EQ(colour(), engine::Color(1, 0, 0, 1));
    // 40 + 15 frames are 1.1 s after the second swing, so the tint has run out.
    s.Frames(15);
    EXPECT_EQ(colour(), engine::Color(1, 1, 1, 1));
}

TEST(Dummy, TheTutorialDummyRocksAndRightsItselfInPlace) {
    PropScene s;
    s.Load(R"({"name": "Prop", "tag": "TutorialDummy", "position": [0, 0, 0], "components": [
               {"type": "Body", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.5},
               {"type": "Renderer"}, {"type": "Dummy"}]},)" +
           Attacker(1));
    Swing();
    // 0.28 s after the swing the dummy is caught in mid-rock, tilted by more than 5 degrees.
    s.Frames(14);
    Object* dummy = Prop("Prop");
    EXPECT_GT(engine::Quaternion::Angle(dummy->GetTransform().Rotation(), engine::Quaternion::Identity()), 5.0f);
    // Shoved aside during the rock, so that the position check below proves a restore and not just
    // a dummy that never moved.
    dummy->GetTransform().SetPosition({0, 0, 0.5f});
    s.Frames(50);
    EXPECT_LT(engine::Quaternion::Angle(dummy->GetTransform().Rotation(), engine::Quaternion::Identity()), 0.5f);
    EXPECT_EQ(dummy->GetTransform().Position(), Vector3(0, 0, 0)) << "back where the hit found it";
    EXPECT_FALSE(dummy->GetComponent<engine::Renderer>()->HasOwnMaterial()) << "never tinted";
}

TEST(Destructible, BreaksOnTheHitThatTakesItsLastPointWrappingAtZero) {
    struct Case {
        int authored;
        int hitsToBreak;
    };
    // Authored 0 goes to 255 on the first hit, is down to 1 after 255 hits and reaches 0 on the
    // 256th.
    for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{0, 256}}) {
        SCOPED_TRACE(c.authored);
        PropScene s;
        s.Load(R"({"name": "Crate", "position": [1, 2, 3], "components": [{"type": "Destructible", "hitPoints": )" +
               std::to_string(c.authored) + "}]}");
        auto* crate = Prop("Crate")->GetComponent<Destructible>();
        // Gives the break something to spawn that can be found by name; the crate stands off the
        // origin so that the spawn position can be told from a default one.
        crate->destroyParticles = {std::make_shared<engine::Template>(
                                       "Shards", nlohmann::json::parse(R"({"name": "Shards"})")),
                                   "Shards"};
        for (int i = 1; i < c.hitsToBreak; ++i) crate->Hit();
        if (c.authored == 0) {
            EXPECT_EQ(crate->hitPoints, 1);
        }
        s.Frames(1);
        ASSERT_NE(Prop("Crate"), nullptr);
        EXPECT_EQ(Prop("Shards"), nullptr);
        // The last hit goes through the call by method name, so that route is covered as well as
        // the direct one.
        Prop("Crate")->GetComponent<Destructible>()->CallMethod("Hit");
        s.Frames(1);
        EXPECT_EQ(Prop("Crate"), nullptr);
        ASSERT_NE(Prop("Shards"), nullptr);
        EXPECT_EQ(Prop("Shards")->GetTransform().Position(), Vector3(1, 2, 3));
    }
}

TEST(NoseTrigger, DropsOnTheBearAndIsGoneFiveSecondsAfterTheFirstEntry) {
    PropScene s;
    s.Load(R"({"name": "Rock", "position": [0, 5, 0], "components": [
                 {"type": "Body", "isKinematic": true, "useGravity": false},
                 {"type": "BoxCollider", "isTrigger": true, "size": [200, 200, 200]},
                 {"type": "NoseTrigger", "rockVFX": "Rocks", "duskVFX": "Dust"}]},
              {"name": "Rocks", "active": false, "components": [{"type": "ParticleSystem", "playOnCreate": false}]},
              {"name": "Dust", "active": false, "components": [{"type": "ParticleSystem", "playOnCreate": false}]},
              {"name": "Player", "tag": "Player", "position": [1000, 0, 0], "components": [
                 {"type": "Body", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.5}]})",
           R"({"gravity": [0, -9.81, 0]})");
    Object* player = Prop("Player");
    // The box reaches 100 from its centre, so the bear starts well outside at x 1000 and this move
    // is its first entry.
    player->GetTransform().SetPosition({0, 0, 0});
    s.Frames(3);
    auto* rock = Prop("Rock")->GetComponent<engine::Body>();
    EXPECT_FALSE(rock->isKinematic);
    const float firstDrop = rock->Velocity().y;
    EXPECT_LT(firstDrop, -19.0f) << "an impulse of 20 straight down on a unit mass";
    ASSERT_NE(Prop("Dust"), nullptr);
    EXPECT_TRUE(Prop("Dust")->GetComponent<engine::ParticleSystem>()->IsPlaying());
    EXPECT_TRUE(Prop("Rocks")->GetComponent<engine::ParticleSystem>()->IsPlaying());

    s.Frames(97);  // 2 s in: the bear steps in again
    // By now the rock has fallen to about 5 - 40 - 20 = -55, but its box still reaches up to about
    // 45 and covers the bear at 0, so switching the bear off and on counts as an entry.
    player->SetActive(false);
    player->SetActive(true);
    const float before = rock->Velocity().y;
    s.Frames(3);
    // Three steps of gravity add only about 0.6, so a gain of 19 has to come from a second
    // impulse.
    EXPECT_LT(rock->Velocity().y, before - 19.0f);

    // 3 + 97 + 3 + 50 = 153 frames, or 3.06 s. Had the second entry restarted the clock, the
    // effects would last until about 5 s and the rock until about 7 s.
    s.Frames(50);  // just past 3 s after the first entry
    EXPECT_EQ(Prop("Dust"), nullptr);
    EXPECT_EQ(Prop("Rocks"), nullptr);
    s.Frames(96);  // just before 5 s
    EXPECT_NE(Prop("Rock"), nullptr);
    s.Frames(4);
    EXPECT_EQ(Prop("Rock"), nullptr);
}

TEST(River, ScrollsItsTextureAndOffersItsCurrent) {
    PropScene s;
    s.Load(R"({"name": "River", "tag": "Swim", "components": [{"type": "Renderer"},
               {"type": "River", "speed": 0.5, "swimMovement": [1.5, -2]}]})");
    s.Frames(50);
    auto* river = Prop("River")->GetComponent<River>();
    EXPECT_EQ(river->swimMovement, engine::Vector2(1.5f, -2));
    const engine::Vector2 offset = Prop("River")->GetComponent<engine::Renderer>()->ActiveMaterial()->textureOffset;
    EXPECT_FLOAT_EQ(offset.x, 0);
    // 51 frames of 0.02 s at half a texture length per second.
    EXPECT_NEAR(offset.y, 0.51f, 1e-4f);
}

TEST(Rope, DrawsFromItsSwingingEndToTheFixedAnchor) {
    PropScene s;
    s.Load(R"({"name": "Rope", "position": [2, 1, 0], "components": [{"type": "Body"},
               {"type": "SphereCollider", "radius": 0.2}, {"type": "Rope", "jointPos": [0, 4, 0]}]})");
    Object* rope = Prop("Rope");
    auto* line = rope->GetComponent<engine::LineRenderer>();
    auto* spring = rope->GetComponent<engine::SpringJoint>();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(spring, nullptr);
    EXPECT_FLOAT_EQ(line->width, 0.1f);
    // The anchor is the rope's starting position plus jointPos: (2, 1, 0) + (0, 4, 0). The scene
    // text lists neither line nor spring, so both come from the Rope component.
    EXPECT_EQ(spring->connectedAnchor, Vector3(2, 5, 0));
    rope->GetTransform().SetPosition({3, 1, 1});
    s.Frames(1);
    ASSERT_EQ(line->PositionCount(), 2);
    EXPECT_EQ(line->points[1], Vector3(2, 5, 0));
    // Compared with the position read after the frame, since the spring may have moved the end
    // from where it was put.
    EXPECT_NEAR(line->points[0].x, rope->GetTransform().Position().x, 1e-5f);
    EXPECT_NEAR(line->points[0].z, rope->GetTransform().Position().z, 1e-5f);
}
