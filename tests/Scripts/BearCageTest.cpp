/*
 * Strikes bear cages by calling OnTriggerEnter directly, then checks which strikes open them, what
 * the results panel says and what gets stored. CageScene loads a player, a game manager with the
 * panel, one cage opened by a key and one opened by coins. A test sets the coins, timer, key or
 * stored values first, strikes, reads the panel and closes it. Closing hides the cage, so it has
 * to be made active or the scene loaded again before it can be found by name. Freed bears, best
 * times and bear counters are kept in Settings, which is how they outlast a scene load.
 */
#include <gtest/gtest.h>

#include "MainRoadScene.h"
#include "Scripts/BearCage.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GameData.h"
#include "Scripts/GameManager.h"
#include "Scripts/HubManager.h"
#include "Scripts/TouchButton.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphics.h"

using engine::Object;
using engine::Settings;

namespace {

// The text starts with a comma, so it must follow another object in the list. m1 and m2 carry the
// renderers that take the transparentCage material when the bear is already free.
std::string Cage(const char* name, int level, int id, bool key) {
    return std::string(R"(, {"name": ")") + name + R"(", "components": [{"type": "BoxCollider", "isTrigger": true},
        {"type": "BearCage", "Level": )" + std::to_string(level) + R"(, "bearID": )" + std::to_string(id) +
           R"(, "key": )" + (key ? "true" : "false") + R"(, "transparentCage": "glass"}], "children": [
        {"name": "Bear", "components": [{"type": "Animator"}]},
        {"name": "Cage", "components": [{"type": "LegacyAnimation", "clips": [{"name": "open"}], "defaultClip": "open"}],
         "children": [{"name": "m1", "components": [{"type": "Renderer"}]}, {"name": "m2", "components": [{"type": "Renderer"}]}]}]})";
}

struct CageScene {
    PlayerTestScene s{1.0f / 60.0f};
    CageScene() {
        s.Load(PlayerTestScene::Camera() + "," + mainroad::GameManagerJson() + "," + PlayerTestScene::PlayerJson() +
               Cage("Key Cage", 4, 2, true) + Cage("Coin Cage", 1, 0, false));
    }
    // Attack and Body belong to the same player, so striking with Body shows that the cage tells
    // the colliders apart and not just their owner.
    engine::Collider& Attack() { return *Object::Find("Player")->FindChild("bear/Attack Trigger")->GetComponent<engine::Collider>(); }
    engine::Collider& Body() { return *Object::Find("Player")->GetComponent<engine::Collider>(); }
    BearCage* CageOf(const char* name) { return Object::Find(name)->GetComponent<BearCage>(); }
    // Call this only while PanelUp() is true, since the path leads to nothing once the panel is
    // hidden.
    std::string Line(const char* path) {
        return Object::Find(std::string("GameManager/Canvas/End Game/") + path)->GetComponent<engine::Text>()->text;
    }
    // Object::Find passes over inactive objects, so finding the panel means it is showing.
    bool PanelUp() { return Object::Find("GameManager/Canvas/End Game") != nullptr; }
    // Runs the button's handler directly, with no touch to simulate.
    void Close() { Object::Find("GameManager/Canvas/End Game/Buttons/Close")->GetComponent<TouchButton>()->onClick(); }
};

}  // namespace

TEST(BearCage, OpensOnlyForTheAttackOutsideCinematicsWithItsKeyOrEnoughCoins) {
    CageScene c;
    PlayerController* player = c.s.Player();
    CinematicManager* cinematics = CinematicManager::instance.Get();
    // The row that opens a cage is the last one for that cage, because closing the panel hides it
    // from the rows that follow.
    struct Case {
        const char* what;
        const char* cage;
        bool attack;
        bool cinematic;
        int key;  // -1: none
        int coins;
        bool opens;
    } cases[] = {
        {"wrong tag", "Key Cage", false, false, 2, 0, false},
        {"cinematic running", "Key Cage", true, true, 2, 0, false},
        {"no key", "Key Cage", true, false, -1, 200, false},
        {"wrong key", "Key Cage", true, false, 3, 0, false},
        {"right key", "Key Cage", true, false, 2, 0, true},
        {"124 coins", "Coin Cage", true, false, 0, 124, false},
        {"125 coins", "Coin Cage", true, false, -1, 125, true},
    };
    for (const Case& k : cases) {
        // A key of -1 becomes no key with id 0. The 124 coins row holds key 0, the coin cage's own
        // bearID, and must still fail: keys do not open a coin cage, just as 200 coins do not open
        // the key cage.
        player->gotKey = k.key >= 0;
        player->IDKey = std::max(k.key, 0);
        // The cast keeps 8 bits, so a row's coins must not go above 255.
        GameManager::coinCount = static_cast<uint8_t>(k.coins);
        cinematics->isRunning = k.cinematic;
        c.CageOf(k.cage)->OnTriggerEnter(k.attack ? c.Attack() : c.Body());
        // Cleared before the panel is closed and a frame runs, so the flag bears on the strike
        // alone.
        cinematics->isRunning = false;
        EXPECT_EQ(c.PanelUp(), k.opens) << k.what;
        if (c.PanelUp()) c.Close();
        c.s.Frames(1);
    }
    // The stored name is "bear", then the bearID, then the level: 2 and 4 for the key cage, 0 and
    // 1 for the coin cage.
    EXPECT_EQ(Settings::GetInt("bear24"), 1);
    EXPECT_EQ(Settings::GetInt("bear01"), 1);
    EXPECT_EQ(GameData::Instance()->GetBear(), 2);
    EXPECT_EQ(GameData::Instance()->GetBearlevel4(), 1);
    EXPECT_EQ(GameData::Instance()->GetBearlevel1(), 1);
    EXPECT_TRUE(engine::Log::Contains("bear_freed"));
}

TEST(BearCage, ResultsPanelShowsTheBearTheTimesAndTheCoins) {
    CageScene c;
    Settings::SetInt("bestTime0", 0);
    GameData::Instance()->SetBestCoin(100);
    struct Case {
        int timer;
        // 0 stands for no stored time, so 75 s is a new best against it, while 100 s loses to a
        // stored 75.
        int storedBest;
        const char* time;
        // The bracket is the timer minus the gold time of 90 s: 75 - 90 = -15 reads -00:15 and 100
        // - 90 = 10 reads +00:10. A timer of -1 counts as 0 and reads -01:30.
        const char* gold;
        int bestAfter;
        // The first 130 coins beat the stored 100; the same count again does not.
        const char* coins;
    } cases[] = {
        {75, 0, "Time : 01:15 (new best !)", "Gold Time : 01:30 (-00:15)", 75, "Coin collected : 130 (new best !)"},
        {100, 75, "Time : 01:40", "Gold Time : 01:30 (+00:10)", 75, "Coin collected : 130"},
        {90, 95, "Time : 01:30 (new best !)", "Gold Time : 01:30 (+00:00)", 90, "Coin collected : 130"},
        // A timer that never started keeps no time.
        {-1, 0, "Time : 00:00", "Gold Time : 01:30 (-01:30)", 0, "Coin collected : 130"},
    };
    // Looked up once, ahead of the loop, because each Close hides the cage and its name then finds
    // nothing.
    Object* cage = Object::Find("Coin Cage");
    for (const Case& k : cases) {
        cage->SetActive(true);
        // The best time is set afresh for each row, but the best coin count carries over from the
        // row before, so the order of the rows matters.
        Settings::SetInt("bestTime0", k.storedBest);
        GameManager::timer = k.timer;
        GameManager::coinCount = 130;
        cage->GetComponent<BearCage>()->OnTriggerEnter(c.Attack());
        ASSERT_TRUE(c.PanelUp()) << k.timer;
        EXPECT_EQ(c.Line("Bear Text/Text"), "You freed Dovra !");
        EXPECT_EQ(c.Line("Time"), k.time);
        EXPECT_EQ(c.Line("Gold"), k.gold);
        EXPECT_EQ(Settings::GetInt("bestTime0"), k.bestAfter);
        EXPECT_EQ(c.Line("Coins"), k.coins);
        c.Close();
        c.s.Frames(1);
        EXPECT_EQ(Object::Find("Coin Cage"), nullptr) << "closing hides the whole cage";
    }
    EXPECT_EQ(Settings::GetInt("bestTime0"), 0) << "a missing time stores none";
    EXPECT_EQ(GameData::Instance()->GetBestCoin(), 130);
}

TEST(BearCage, OpeningAFreedCageAgainCountsTheBearOnceAndAnOpenPanelIgnoresHits) {
    CageScene c;
    GameManager::coinCount = 125;
    GameManager::timer = 40;
    c.CageOf("Coin Cage")->OnTriggerEnter(c.Attack());
    EXPECT_EQ(c.Line("Coins"), "Coin collected : 125 (new best !)");
    // Taken as a baseline, so the test does not depend on how many log lines one opening writes.
    const size_t events = engine::Log::Count("bear_freed");
    c.CageOf("Coin Cage")->OnTriggerEnter(c.Attack());
    EXPECT_EQ(engine::Log::Count("bear_freed"), events) << "ignored while the panel is up";
    c.Close();

    // The next visit: the cage starts empty and opens again.
    engine::SceneManager::LoadScene("test");
    // Gives the new cage time to start and read from the settings that its bear is already free.
    c.s.Frames(2);
    EXPECT_EQ(Object::Find("Coin Cage/Bear"), nullptr);
    EXPECT_EQ(Object::Find("Coin Cage/Cage/m1")->GetComponent<engine::Renderer>()->SharedMaterial()->name, "glass");
    GameManager::coinCount = 125;
    // Faster than the 40 s kept by the first visit, hence the new best below.
    GameManager::timer = 30;
    c.CageOf("Coin Cage")->OnTriggerEnter(c.Attack());
    EXPECT_TRUE(c.PanelUp());
    EXPECT_EQ(c.Line("Time"), "Time : 00:30 (new best !)");
    // The second opening logs its event again, yet both counters stay at 1 because this bear was
    // already stored as freed.
    EXPECT_GT(engine::Log::Count("bear_freed"), events);
    EXPECT_EQ(GameData::Instance()->GetBear(), 1);
    EXPECT_EQ(GameData::Instance()->GetBearlevel1(), 1);

    // The button's target has to exist before the click, so an empty hub is registered first. The
    // frame after the click lets the switch happen.
    engine::SceneManager::SetSceneData("hub", R"({"objects": []})");
    Object::Find("GameManager/Canvas/End Game/Buttons/Hub")->GetComponent<TouchButton>()->onClick();
    c.s.Frames(1);
    EXPECT_EQ(engine::SceneManager::ActiveScene().name, "hub");
}

TEST(BearCage, ABearIdPastTheBearTablesIsRefusedOnLoad) {
    PlayerTestScene s{1.0f / 60.0f};
    // Valid ids run from 0 to kBearCount - 1, so one cage sits on the last of them and one just
    // past it. The checks ask only that the bad id is not kept and that the log names the field,
    // not which value replaces it.
    s.Load(PlayerTestScene::Camera() + "," + mainroad::GameManagerJson() + "," + PlayerTestScene::PlayerJson() +
           Cage("Last Cage", 1, HubManager::kBearCount - 1, false) + Cage("Past Cage", 1, HubManager::kBearCount, false));
    EXPECT_EQ(Object::Find("Last Cage")->GetComponent<BearCage>()->bearID, HubManager::kBearCount - 1);
    EXPECT_NE(Object::Find("Past Cage")->GetComponent<BearCage>()->bearID, HubManager::kBearCount);
    EXPECT_TRUE(engine::Log::Contains("bearID"));
}

TEST(BearCage, TheBearCountersStopAtTheirLimit) {
    CageScene c;
    // The largest 32-bit int, where adding 1 would overflow. Both counters start there, and the
    // cage must still open and leave them unchanged.
    Settings::SetInt("bear", 2147483647);
    Settings::SetInt("Bear_lv1", 2147483647);
    GameManager::coinCount = 125;
    c.CageOf("Coin Cage")->OnTriggerEnter(c.Attack());
    ASSERT_TRUE(c.PanelUp());
    EXPECT_EQ(GameData::Instance()->GetBear(), 2147483647);
    EXPECT_EQ(GameData::Instance()->GetBearlevel1(), 2147483647);
}
