/*
 * Tests what the bear picks up or spends on the main road: coins, keys and hearts, the turning of
 * idle coins, and the doors that open for enough coins. Scenes are put together from JSON
 * fragments, and frames are then run at a fixed length so that angles and times can be worked out
 * beforehand. Pickups are collected by the bear's own trigger, while door tests call the trigger
 * handlers directly. The coin count and the doors' opened flags are static, so they belong to the
 * run and not to one object.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MainRoadScene.h"
#include "Scripts/CoinDoor.h"
#include "Scripts/CoinDoor_TextMesh.h"
#include "Scripts/CoinsAnimation.h"
#include "Scripts/Collectible.h"
#include "Scripts/GameManager.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphics.h"
#include "support/AnalyticsEvents.h"

using engine::Object;
using engine::Quaternion;
using engine::Vector3;

namespace {

// A pickup that the bear stands in, so its own trigger reaction collects it.
std::string Pickup(const std::string& name, const std::string& tag, const std::string& extra = "") {
    // The fragment starts with a comma because it is appended to a list of objects. The extra text
    // goes inside the Collectible's braces, so it needs its own leading comma too.
    return R"(, {"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [0, 1, 0.3], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.5}, {"type": "Renderer"},
        {"type": "Collectible")" + extra + "}]}";
}

// Nothing is put between the player and the objects, so a non-empty objects text must begin with a
// comma.
void Load(PlayerTestScene& s, const std::string& objects) {
    s.Load(PlayerTestScene::Ground() + "," + PlayerTestScene::Camera() + "," + mainroad::GameManagerJson() + "," +
           PlayerTestScene::PlayerJson() + objects);
}

// The template holds nothing but a name, which is enough for a test to find the spawned effect.
engine::TemplateRef Effect() {
    return {std::make_shared<engine::Template>("Sparkle", nlohmann::json::parse(R"({"name": "Sparkle"})")),
            "Sparkle"};
}

}  // namespace

TEST(Collectible, ACoinFliesIntoTheBearAndCountsForTheRun) {
    PlayerTestScene s(1.0f / 60.0f);
    Load(s, Pickup("Coin", "Coin"));
    Object* coin = Object::Find("Coin");
    coin->GetComponent<Collectible>()->collectFX = Effect();
    // Five frames are 0.08 s, early enough to catch the coin in flight: already shrinking but not
    // yet counted. The 30 frames further on let it land.
    s.Frames(5);
    ASSERT_TRUE(coin->GetComponent<Collectible>()->Collecting()) << "the bear's reaction collects it";
    EXPECT_LT(coin->GetTransform().LocalScale().x, 1.0f);
    EXPECT_EQ(GameManager::coinCount, 0) << "counted at the end of its flight";
    s.Frames(30);
    EXPECT_EQ(Object::Find("Coin"), nullptr);
    EXPECT_EQ(GameManager::coinCount, 1);
    EXPECT_EQ(GameManager::instance->coinUI->text, "x1");
    EXPECT_NE(Object::Find("Sparkle"), nullptr);
}

TEST(Collectible, AKeyIsCarriedWithItsId) {
    PlayerTestScene s(1.0f / 60.0f);
    Load(s, Pickup("Key", "Key", R"(, "keyID": 4)"));
    s.Frames(35);
    EXPECT_EQ(Object::Find("Key"), nullptr);
    EXPECT_TRUE(s.Player()->gotKey);
    EXPECT_EQ(s.Player()->IDKey, 4);
}

// The inner block ends the first scene before the second is loaded. There the bear has full health
// and leaves the heart alone.
TEST(Collectible, AHeartHealsThenIsAwayTenSecondsWhereItsFlightEnded) {
    {
        PlayerTestScene full(1.0f / 60.0f);
        Load(full, Pickup("Heart", "Heart"));
        full.Frames(5);
        EXPECT_FALSE(Object::Find("Heart")->GetComponent<Collectible>()->Collecting()) << "not at full health";
    }
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(PlayerTestScene::Ground() + "," + PlayerTestScene::Camera() + "," + mainroad::GameManagerJson() + "," +
           PlayerTestScene::PlayerJson());
    // Health is lowered before the heart exists, so the bear is already hurt at their first
    // contact. That is why the heart is built in code here and not loaded with the scene.
    s.Player()->health = 2;
    Object* heart = Object::Create("Heart");
    heart->SetTag("Heart");
    heart->GetTransform().SetPosition({0, 1, 0.3f});
    heart->AddComponent<engine::Renderer>();
    auto* sphere = heart->AddComponent<engine::SphereCollider>();
    sphere->SetTrigger(true);
    heart->AddComponent<Collectible>();
    s.Frames(35);
    EXPECT_EQ(s.Player()->health, 3);
    ASSERT_NE(Object::Find("Heart"), nullptr) << "a heart stays";
    const Vector3 landed = heart->GetTransform().Position();
    // The heart is away but not destroyed: it has no size, no collision and no opacity, and the
    // same object comes back later.
    EXPECT_EQ(heart->GetTransform().LocalScale().x, 0);
    EXPECT_FALSE(sphere->Enabled());
    EXPECT_EQ(heart->GetComponent<engine::Renderer>()->ActiveMaterial()->color.a, 0);
    // The ten seconds count from the end of the flight. The 35 frames took about 0.58 s, so the
    // two checks fall near 10.08 s and 10.68 s after the load, on either side of the return.
    s.run->RunSeconds(9.5f);
    EXPECT_FALSE(sphere->Enabled());
    s.run->RunSeconds(0.6f);
    EXPECT_TRUE(sphere->Enabled());
    EXPECT_FLOAT_EQ(heart->GetTransform().LocalScale().x, 1);
    EXPECT_EQ(heart->GetTransform().Position(), landed);
}

// A quarter turn at 50 degrees a second takes 1.8 s. The first turn also removes the 30 degree
// tilt, so after 0.08 s most of it must still be there, and after 149 frames, nearly 3 s, none.
TEST(Collectible, IdleTurnIsFiftyDegreesASecondUpright) {
    PlayerTestScene s(0.02f);
    s.Load(R"({"name": "Coin", "rotation": [30, 0, 0], "components": [{"type": "Collectible"}]})");
    // Tilted, it turns upright gradually, not at once.
    s.Frames(4);
    const float tilt = engine::math::DeltaAngle(0, Object::Find("Coin")->GetTransform().EulerAngles().x);
    EXPECT_GT(tilt, 20.0f);
    EXPECT_LT(tilt, 30.0f);
    s.Frames(45);
    // One second at 50 degrees a second, from yaw 0 towards 90 (tilt dropped).
    const float yaw = Object::Find("Coin")->GetTransform().EulerAngles().y;
    EXPECT_NEAR(yaw, 50.0f, 4.0f);
    // Once the first turn is done the coin stands upright.
    s.Frames(100);
    const engine::Vector3 e = Object::Find("Coin")->GetTransform().EulerAngles();
    EXPECT_NEAR(engine::math::DeltaAngle(e.x, 0), 0, 0.5f);
    EXPECT_NEAR(engine::math::DeltaAngle(e.z, 0), 0, 0.5f);
}

// An upright coin turns a quarter a time, 1.8 s each, from its euler field;
// a turn given to it from outside is carried on from where it was left.
TEST(Collectible, UprightCoinTurnsQuarterByQuarter) {
    // The first goal is the euler field plus 90, so 180 leads to 270. One second at 50 degrees a
    // second, backwards from 0, gives 310.
    PlayerTestScene s(0.02f);
    s.Load(R"({"name": "Coin", "components": [{"type": "Collectible", "euler": 180}]})");
    Object* coin = Object::Find("Coin");
    auto yaw = [&] { return std::fmod(coin->GetTransform().EulerAngles().y + 360.0f, 360.0f); };
    // From yaw 0 the shorter way to 270 goes backwards.
    s.Frames(50);
    EXPECT_NEAR(yaw(), 310.0f, 1.5f);
    s.Frames(45);
    // The 95 frames are 1.9 s, just past the 1.8 s of the first turn. The field now holds the
    // angle that was reached, and the few frames left over have begun the turn towards 360.
    EXPECT_EQ(coin->GetComponent<Collectible>()->euler, 270.0f);
    EXPECT_GE(yaw(), 269.9f) << "then on, forwards";
    EXPECT_LT(yaw(), 276.0f);
    coin->GetTransform().SetRotation(Quaternion::Euler(0, 350, 0));
    s.Frames(10);
    // The remainder measures the difference around the circle, so that a yaw of 0.5 counts as 1.5
    // degrees from 359 and not as 358.5.
    EXPECT_NEAR(std::remainder(yaw() - 359.0f, 360.0f), 0.0f, 1.5f) << "on from where it was put";
    s.Frames(3);
    EXPECT_EQ(coin->GetComponent<Collectible>()->euler, 360.0f);
}

// The turn is of the coin in the world: a parent's turn carries the coin
// along, and the coin carries on from there with the parent's turn taken out.
TEST(Collectible, UprightCoinTurnsInTheWorldWhateverItsParent) {
    // The coin named Alone has no parent and serves as the reference. The other coin's own yaw
    // cancels its parent's, so both start at world yaw 0.
    struct Case {
        float parent;  // the parent's yaw at the start (the coin's world yaw is 0)
        float later;   // and from half a second on
    };
    for (const Case& c : {Case{0, 0}, Case{0, 40}, Case{30, 30}, Case{30, -20}}) {
        SCOPED_TRACE(std::to_string(c.parent) + " then " + std::to_string(c.later));
        PlayerTestScene s(0.02f);
        const std::string parent = std::to_string(c.parent), own = std::to_string(-c.parent);
        s.Load(R"({"name": "Alone", "components": [{"type": "Collectible"}]},
                  {"name": "Coins", "rotation": [0, )" + parent + R"(, 0], "children": [
                      {"name": "Coin", "rotation": [0, )" + own + R"(, 0], "components": [{"type": "Collectible"}]}]})");
        engine::Transform& alone = Object::Find("Alone")->GetTransform();
        engine::Transform& coin = Object::Find("Coins/Coin")->GetTransform();
        s.Frames(25);
        // Only this case is compared exactly, since taking a real parent turn out again brings
        // rounding with it.
        if (c.parent == 0 && c.later == 0) {
            EXPECT_EQ(coin.Rotation(), alone.Rotation()) << "an unturned parent changes nothing, to the bit";
        }
        Object::Find("Coins")->GetTransform().SetRotation(Quaternion::Euler(0, c.later, 0));
        // For the parent going from 30 to -20, Alone stands at 26 after 25 frames, so the coin is
        // carried to 26 - 20 - 30 = -24. Ten frames later it must be at -14, with no jump back to
        // its former world angle.
        const float carried = coin.EulerAngles().y;
        EXPECT_NEAR(engine::math::DeltaAngle(alone.EulerAngles().y + c.later - c.parent, carried), 0, 0.01f);
        s.Frames(10);
        // Ten frames of a turn of one degree each, from where it was carried.
        EXPECT_NEAR(engine::math::DeltaAngle(carried + 10, coin.EulerAngles().y), 0, 0.01f);
    }
}

// Hidden, a coin stands still; shown again, by itself or with its group, it
// turns on from where it stood.
TEST(Collectible, ACoinShownAgainTurnsOnFromWhereItStood) {
    // The coin is hidden once through its group and once by itself, since both make it inactive.
    for (const char* hidden : {"Coins", "Coins/Coin"}) {
        SCOPED_TRACE(hidden);
        PlayerTestScene s(0.02f);
        s.Load(R"({"name": "Coins", "children": [{"name": "Coin", "components": [{"type": "Collectible"}]}]})");
        Object* coin = Object::Find("Coins/Coin");
        Object* toggled = Object::Find(hidden);
        auto yaw = [&] { return coin->GetTransform().EulerAngles().y; };
        s.Frames(10);
        const float before = yaw();
        EXPECT_NEAR(before, 11.0f, 0.01f) << "a degree at the start and one a frame";
        toggled->SetActive(false);
        s.Frames(10);
        EXPECT_EQ(yaw(), before);
        toggled->SetActive(true);
        s.Frames(10);
        // From 11 the yaw goes to 21. The hidden frames are not made up for, which would give 31,
        // and the extra degree of the start is not added again.
        EXPECT_NEAR(yaw(), before + 10.0f, 0.01f);
    }
}

namespace {
// The display gets the text component that matches the door's class. Its "-" marks a display that
// no door has written to yet. Like the pickups, the fragment starts with a comma.
std::string Door(const std::string& name, const std::string& type = "CoinDoor", int condition = 80) {
    return R"(, {"name": ")" + name + R"(", "components": [{"type": "BoxCollider", "isTrigger": true},
        {"type": ")" + type + R"(", "doorCondition": )" + std::to_string(condition) + R"(}], "children": [
        {"name": "Body", "position": [0, 0, 0]}, {"name": "Frame"},
        {"name": "Display", "components": [{"type": ")" + (type == "CoinDoor" ? "Text" : "TextMesh") +
           R"(", "text": "-"}]}]})";
}

// Hands the player's collider to the components on the door's root, so an entry happens at once
// and as often as a test wants, without moving the bear.
void Enter(const char* door) {
    auto* player = Object::Find("Player")->GetComponent<engine::Collider>();
    for (auto& c : Object::Find(door)->Components()) c->OnTriggerEnter(*player);
}
}  // namespace

TEST(CoinDoor, OpensAtExactlyItsConditionSinksAndStaysOpenForTheRun) {
    PlayerTestScene s(1.0f / 60.0f);
    const std::string scene = PlayerTestScene::Camera() + "," + mainroad::GameManagerJson() + "," +
                              PlayerTestScene::PlayerJson() + Door("Coin Door") + Door("Side Door") +
                              Door("Mesh Door", "CoinDoor_TextMesh", 3);
    s.Load(scene);
    Object* body = Object::Find("Coin Door/Body");
    const Vector3 closed = body->GetTransform().Position();
    s.Frames(30);
    EXPECT_EQ(body->GetTransform().Position(), closed) << "shut with no coins";
    // With 79 of 80 coins only the object named Coin Door shows the count. Side Door has the same
    // class and condition but keeps its "-".
    for (int i = 0; i < 79; ++i) GameManager::instance->OnCoinCollected();
    EXPECT_EQ(Object::Find("Coin Door/Display")->GetComponent<engine::Text>()->text, "79/80");
    EXPECT_EQ(Object::Find("Side Door/Display")->GetComponent<engine::Text>()->text, "-") << "not the Coin Door";
    EXPECT_EQ(Object::Find("Mesh Door/Display")->GetComponent<engine::TextMesh>()->text, "-");
    Enter("Coin Door");
    s.Frames(1);
    EXPECT_FALSE(Object::Find("Coin Door")->GetComponent<CoinDoor>()->doorIsOpening) << "one coin short";

    // This is the 80th coin, exactly the condition. The second entry must not open the door again,
    // and Mesh Door needs only 3 coins. The two classes have separate opened flags, so both are
    // checked.
    GameManager::instance->OnCoinCollected();
    Enter("Coin Door");
    Enter("Coin Door");
    Enter("Mesh Door");
    s.Frames(1);
    EXPECT_EQ(engine::Log::Count("Coin door Coin Door opens"), 1u) << "one door opens once";
    EXPECT_TRUE(CoinDoor::doorAlreadyOpened);
    EXPECT_TRUE(CoinDoor_TextMesh::doorAlreadyOpened);
    EXPECT_EQ(Object::Find("Coin Door/Display"), nullptr);
    // A coin collected after the display is gone must still be handled, since the counter goes on
    // while the door sinks.
    GameManager::instance->OnCoinCollected();
    s.run->RunSeconds(1.5f);
    // The body started at height 0 and is 3 units down after 1.5 s. By about 3.1 s it is
    // destroyed, together with the door component but not the door's root.
    EXPECT_NEAR(body->GetTransform().Position().y, -3.0f, 0.1f);
    EXPECT_FLOAT_EQ(body->GetTransform().Position().x, closed.x) << "straight down";
    EXPECT_FLOAT_EQ(body->GetTransform().Position().z, closed.z) << "straight down";
    // Entries that meet the condition are "door" hits.
    std::vector<engine::TextParameters> hits = EventParameters("object_hit");
    // The two entries at Coin Door and the one at Mesh Door after the 80th coin make three hits.
    // More are accepted, but all must name the door.
    EXPECT_GE(hits.size(), 3u);
    for (const auto& h : hits) EXPECT_EQ(h, (engine::TextParameters{{"object_name", "door"}}));
    s.run->RunSeconds(1.6f);
    EXPECT_EQ(Object::Find("Coin Door/Body"), nullptr);
    ASSERT_NE(Object::Find("Coin Door"), nullptr) << "the root and its trigger remain";
    EXPECT_EQ(Object::Find("Coin Door")->GetComponent<CoinDoor>(), nullptr);

    // Whatever the coins, a door of the same class starts open on the next load.
    engine::SceneManager::SetSceneData("next", R"({"objects": [)" + PlayerTestScene::Camera() + "," +
                                                   mainroad::GameManagerJson() + Door("Coin Door", "CoinDoor", 200) +
                                                   "]}");
    // The coin count goes back to 0 with the new scene while the static opened flag stays set. The
    // new door therefore opens even though its condition of 200 is far from met.
    engine::SceneManager::LoadScene("next");
    s.Frames(2);
    EXPECT_EQ(GameManager::coinCount, 0);
    EXPECT_TRUE(Object::Find("Coin Door")->GetComponent<CoinDoor>()->doorIsOpening);
}

// At 60 frames a second the step is 160 / 60 = 2.67, rounded to 3. At 30 it is 5.33, rounded to 5.
// Angles are whole numbers, so they can be compared exactly.
TEST(CoinsAnimation, StepsByTheFrameTimeTimes160Rounded) {
    for (auto [frameTime, step] : {std::pair{1.0f / 60.0f, 3}, std::pair{1.0f / 30.0f, 5}}) {
        PlayerTestScene s(frameTime);
        s.Load(R"({"name": "Coins", "components": [{"type": "CoinsAnimation"}],
                   "children": [{"name": "a"}, {"name": "b"}]})");
        auto* group = Object::Find("Coins")->GetComponent<CoinsAnimation>();
        ASSERT_EQ(group->angles.size(), 2u);
        // The upper bound leaves room for one step already taken on top of a start below 180.
        for (int a : group->angles) EXPECT_TRUE(a >= 0 && a < 180 + step);
        const int before = group->angles[1];
        s.Frames(1);
        EXPECT_EQ(group->angles[1], before + step) << frameTime;
        // The transform reports a yaw above 180 as a negative angle, so 182 is expected back as
        // -178.
        EXPECT_NEAR(Object::Find("Coins/b")->GetTransform().EulerAngles().y,
                    static_cast<float>(before + step) > 180 ? before + step - 360 : before + step, 0.01f);
        // Given from outside: below zero it turns on from there; a full turn
        // is still shown, past it the angle starts again from 0.
        for (auto [given, shown] : {std::pair{-40, -40 + step}, std::pair{360 - step, 360}, std::pair{361 - step, 0}}) {
            // With a step of 3, -40 becomes -37 and 357 becomes 360, which is kept. 358 would
            // become 361, past the full turn, so it starts again at 0.
            group->angles[0] = given;
            s.Frames(1);
            EXPECT_EQ(group->angles[0], shown) << given;
            EXPECT_NEAR(engine::math::DeltaAngle(Object::Find("Coins/a")->GetTransform().EulerAngles().y,
                                                 static_cast<float>(shown)),
                        0, 0.01f)
                << given;
        }
    }
}
