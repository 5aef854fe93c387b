/*
 * Runs the bear's dressing-up features end to end: the authored catalogue and worn names, the two
 * save files, the stand with its buttons and tabs, and the rewarded ads that unlock items. A
 * fixture writes small authored files into the content folder, loads a scene built from JSON
 * strings, and lets tests compare what the bear wears with what reaches the data folder. Authored
 * files must be in place before the scene loads, because the load is what reads them. Tests that
 * care about persistence restart the engine on the same data folder. The last three tests do
 * without the fixture: two load the shipped content and one parses a catalogue directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../PelliorSDK/AdTestEnv.h"
#include "Scripts/CameraController.h"
#include "Scripts/CosmeticButton.h"
#include "Scripts/CosmeticPlayer.h"
#include "Scripts/CustomizeManager.h"
#include "Scripts/DodoraTooltip.h"
#include "Scripts/SaveDataJson.h"
#include "Scripts/TabButton.h"
#include "Scripts/TabSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

using engine::AdNetworkSim;
using engine::Files;
using engine::Log;
using engine::Object;

namespace {

// Four hats (cap unlocked), two skins (brown unlocked), two clothes (scarf
// unlocked).
const char* kCatalogue = R"({
  "headCosmetic": [
    {"name": "cap", "mesh": "m_cap", "material": "t_cap", "isUnlock": true},
    {"name": "crown", "mesh": "m_crown", "material": "t_crown", "isUnlock": false},
    {"name": "viking", "mesh": "m_viking", "material": "t_viking", "isUnlock": false},
    {"name": "flower", "mesh": "m_flower", "material": "t_flower", "isUnlock": true}],
  "skin": [
    {"name": "brown", "material": "s_brown", "isUnlock": true},
    {"name": "polar", "material": "s_polar", "isUnlock": false}],
  "cloth": [
    {"name": "scarf", "mesh": "m_scarf", "material": "t_scarf", "isUnlock": true},
    {"name": "cape", "mesh": "m_cape", "material": "t_cape", "isUnlock": false}]})";

// Builds one body part as JSON text. Passing another part as the children nests it, so
// Part("head", Part("cosmetic")) is found at head/cosmetic. Each part starts with the material
// "base", which lets a test tell an untouched part from a dressed one.
std::string Part(const char* name, const std::string& children = "") {
    return std::string(R"({"name": ")") + name +
           R"(", "components": [{"type": "MeshHolder"}, {"type": "Renderer", "material": "base"}])" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

// Only the head and the body have a cosmetic slot under them. The contents are listed as hats,
// clothes, skins, and the tests index the stand's lists in that order: 0, 1, 2. Studio UI starts
// inactive, so whatever shows it later is the code under test.
const std::string kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraController"}]},
  {"name": "Save", "components": [{"type": "SaveDataJson"}]},
  {"name": "Player", "tag": "Player", "components": [{"type": "CosmeticPlayer"}, {"type": "BoxCollider"}],
   "children": [{"name": "bear", "children": [)" +
                           Part("head", Part("cosmetic")) + "," + Part("body", Part("cosmetic")) + "," +
                           Part("foot_l") + "," + Part("foot_r") + "," + Part("hand_l") + "," + Part("hand_r") +
                           R"(]}]},
  {"name": "Studio UI", "active": false, "children": [
    {"name": "Hats"}, {"name": "Clothes"}, {"name": "Skins"},
    {"name": "Tabs", "components": [{"type": "TabSystem", "tabs": ["Studio UI/Tabs/T0", "Studio UI/Tabs/T1", "Studio UI/Tabs/T2"],
       "tabsContent": ["Studio UI/Hats", "Studio UI/Clothes", "Studio UI/Skins"], "startIndex": 0}],
     "children": [
       {"name": "T0", "components": [{"type": "Image"}, {"type": "TabButton", "selectImg": "on", "defaultImg": "off"}]},
       {"name": "T1", "components": [{"type": "Image"}, {"type": "TabButton", "selectImg": "on", "defaultImg": "off"}]},
       {"name": "T2", "components": [{"type": "Image"}, {"type": "TabButton", "selectImg": "on", "defaultImg": "off"}]}]}]},
  {"name": "Stand", "components": [{"type": "CustomizeManager", "studioUI": "Studio UI",
     "contents": ["Studio UI/Hats", "Studio UI/Clothes", "Studio UI/Skins"]}]}]})";

// The template itself is inactive, so a button seen active in a list was switched on after it was
// copied. Locker and Model are the child names the tests look up on the built buttons.
engine::TemplateRef ButtonTemplate() {
    auto def = nlohmann::json::parse(R"({"name": "Btn", "active": false,
        "components": [{"type": "Button"}, {"type": "CosmeticButton"}],
        "children": [{"name": "Locker"}, {"name": "Model", "components": [{"type": "MeshHolder"}, {"type": "Renderer"}]}]})");
    return {std::make_shared<engine::Template>("CosmeticBtn", def), "CosmeticBtn"};
}

// Holds the environment for one test and the shortcuts for reading the bear and the stand. The
// lookups go through the current scene each time, so they still work after Restart has replaced
// its objects; pointers a test keeps itself do not carry over.
class Cosmetics : public ::testing::Test {
protected:
    // Writes a default catalogue and an empty outfit, but does not load. A test can therefore
    // replace either file first and then call Load.
    Cosmetics() : env(Units({Unit("reward", "Rewarded")})) {
        PutCatalogue(kCatalogue);
        PutWorn(R"({"headCosmeticName": "", "skinName": "", "bodyCosmeticName": ""})");
    }

    // This is the authored catalogue in the content folder. The player's saved flags are a
    // different file, reached through env.DataFile.
    void PutCatalogue(const std::string& json) {
        Files::WriteTextAtomic(engine::Resources::ContentFolder() + "/data/CosmeticData.json", json);
    }
    // The authored starting outfit, likewise apart from the player's saved
    // playercosmeticData.json.
    void PutWorn(const std::string& json) {
        Files::WriteTextAtomic(engine::Resources::ContentFolder() + "/data/PlayerCosmeticData.json", json);
    }

    // The scene data has to be registered before the scene is loaded by name, and the button
    // templates have to be set before the first frame runs. One template is given for each of the
    // three lists.
    void Load() {
        engine::SceneManager::SetSceneData("hub", kScene);
        engine::SceneManager::LoadFirstScene("hub");
        // Given before the stand starts, which is when it builds its lists.
        Stand()->buttonPrefab = {ButtonTemplate(), ButtonTemplate(), ButtonTemplate()};
        env.Run().RunFrames(2);
    }
    // The scene again in a new engine run on the same data folder.
    void Restart() {
        // Also serves as a first load, since it does not depend on an earlier Load; the bad-file
        // tests use it that way.
        env.Restart();
        Load();
    }
    // The model the player sees there: none while the slot is hidden.
    static std::string Mesh(const char* path) {
        // An empty result means either a hidden slot or a visible one with no mesh. The path has
        // to exist, as the found object is used unchecked.
        Object* o = Object::Find("Player")->FindChild("bear/" + std::string(path));
        return o->ActiveInHierarchy() ? o->GetComponent<engine::MeshHolder>()->mesh : "";
    }
    static std::string Material(const char* path) {
        auto m = Object::Find("Player")->FindChild("bear/" + std::string(path))->GetComponent<engine::Renderer>()->SharedMaterial();
        return m ? m->name : "<none>";
    }
    static CustomizeManager* Stand() { return Object::Find("Stand")->GetComponent<CustomizeManager>(); }
    // Returns a reference into the live catalogue, so a test can set isUnlock through it. The item
    // must exist in that type's list; lookups expected to fail call GetData directly.
    static CosmeticData& Item(CosmeticType type, const char* name) {
        return *Stand()->dataSO->GetData(name, type);
    }
    // The item's button in its list, in catalogue order.
    static Object* Button(size_t list, int index) { return Stand()->contents[list].Get()->Child(index); }
    // Parses with exceptions off, so malformed text gives a discarded value, for which is_object()
    // is false, instead of throwing out of the test.
    nlohmann::json File(const char* name) {
        std::string text;
        EXPECT_TRUE(Files::ReadText(env.DataFile(name), text)) << name;
        return nlohmann::json::parse(text, nullptr, false);
    }
    // Calls the stand's handler directly with no button passed. Tests that look at a button's lock
    // badge after a reward invoke that button's onClick instead.
    void Click(CosmeticType type, const char* name) { Stand()->ButtonOnclick(Item(type, name), nullptr); }
    void Enter() {
        // Hands the player's collider straight to the trigger handler, so no physics step or
        // walking is needed to enter the stand.
        Object* player = Object::Find("Player");
        Stand()->OnTriggerEnter(*player->GetComponent<engine::BoxCollider>());
    }

    AdTestEnv env;
};

}  // namespace

TEST_F(Cosmetics, FirstRunWearsOnlyWhatTheWornAssetNames) {
    PutWorn(R"({"headCosmeticName": "", "skinName": "polar", "bodyCosmeticName": ""})");
    Load();
    // Loading alone must not write a catalogue save. The cap below is unlocked yet not worn, since
    // only the worn names decide what goes on.
    EXPECT_FALSE(Files::Exists(env.DataFile("cosmeticData.json")));
    EXPECT_TRUE(Item(CosmeticType::Head_Cosmetic, "cap").isUnlock);
    EXPECT_FALSE(Item(CosmeticType::Head_Cosmetic, "crown").isUnlock);
    EXPECT_EQ(Mesh("head/cosmetic"), "");
    EXPECT_EQ(Material("head/cosmetic"), "base");
    // A skin reaches the six body parts and nothing else.
    for (const char* part : {"head", "body", "hand_l", "hand_r", "foot_l", "foot_r"}) EXPECT_EQ(Material(part), "s_polar") << part;
    // The slot is a child of the body, so this catches a skin being applied to everything below a
    // part.
    EXPECT_EQ(Material("body/cosmetic"), "base");
}

TEST_F(Cosmetics, AWornNameNoItemHasIsSkippedAndTheOthersAreWorn) {
    // The cape is locked in the catalogue and still goes on, because it is named by the authored
    // outfit. A locked item named in the player's own save is refused, as a later test checks.
    PutWorn(R"({"headCosmeticName": "gone", "skinName": "brown", "bodyCosmeticName": "cape"})");
    Load();
    EXPECT_EQ(Mesh("head/cosmetic"), "");
    EXPECT_EQ(Mesh("body/cosmetic"), "m_cape");
    EXPECT_EQ(Material("body/cosmetic"), "t_cape");
    EXPECT_EQ(Material("foot_r"), "s_brown");
}

TEST_F(Cosmetics, GetDataLooksOnlyInTheTypesList) {
    Load();
    CosmeticDataSO& so = *Stand()->dataSO;
    EXPECT_EQ(so.GetData("cap", CosmeticType::Cloth), nullptr);
    ASSERT_NE(so.GetData("cap", CosmeticType::Head_Cosmetic), nullptr);
    EXPECT_EQ(so.GetData("cape", CosmeticType::Cloth)->mesh, "m_cape");
    // 7 matches no list, and the lookup has to answer null for it.
    EXPECT_EQ(so.GetData("cap", static_cast<CosmeticType>(7)), nullptr);
}

TEST_F(Cosmetics, SaveFilesRoundTripAcrossARestart) {
    Load();
    SaveDataJson* save = SaveDataJson::Instance();
    // Flags are changed in both directions: viking and polar go from false to true, flower from
    // true to false. The cape is left alone to show that its authored false survives the round
    // trip.
    Item(CosmeticType::Head_Cosmetic, "viking").isUnlock = true;
    Item(CosmeticType::Head_Cosmetic, "flower").isUnlock = false;
    Item(CosmeticType::Skin, "polar").isUnlock = true;
    *save->playerCosmeticData = {"viking", "polar", "scarf"};
    // Flags and worn names live in separate files, so each needs its own save call.
    ASSERT_TRUE(save->SaveToJsonFileCosmetic());
    ASSERT_TRUE(save->SaveSOToJsonPlayer());

    Restart();
    EXPECT_TRUE(Item(CosmeticType::Head_Cosmetic, "viking").isUnlock);
    EXPECT_FALSE(Item(CosmeticType::Head_Cosmetic, "flower").isUnlock) << "a saved false wins over an authored true";
    EXPECT_TRUE(Item(CosmeticType::Skin, "polar").isUnlock);
    EXPECT_FALSE(Item(CosmeticType::Cloth, "cape").isUnlock);
    EXPECT_EQ(Mesh("head/cosmetic"), "m_viking");
    EXPECT_EQ(Mesh("body/cosmetic"), "m_scarf");
    EXPECT_EQ(Material("hand_l"), "s_polar");
}

TEST_F(Cosmetics, AWornItemThatIsLockedOrUnknownIsLoggedAndNotWorn) {
    const std::string worn = R"({"headCosmeticName": "crown", "skinName": "brown", "bodyCosmeticName": "jetpack"})";
    // Goes into the data folder as a player's save, not through PutWorn, because the lock check
    // concerns saved names.
    Files::WriteTextAtomic(env.DataFile("playercosmeticData.json"), worn);
    Load();
    EXPECT_TRUE(Log::Contains("'headCosmeticName' 'crown', which is locked; it is not worn"));
    EXPECT_TRUE(Log::Contains("'bodyCosmeticName' 'jetpack', which is unknown; it is not worn"));
    // Only states that the refused item is absent; what the slot shows instead is left open.
    EXPECT_NE(Mesh("head/cosmetic"), "m_crown");
    EXPECT_NE(Mesh("body/cosmetic"), "m_jetpack");
    EXPECT_EQ(Material("hand_l"), "s_brown") << "the unlocked skin is worn";
    std::string kept;
    ASSERT_TRUE(Files::ReadText(env.DataFile("playercosmeticData.json"), kept));
    // Compared as whole text, so even a rewrite with the same meaning but other formatting would
    // fail.
    EXPECT_EQ(kept, worn) << "the file is left as it was";
}

TEST_F(Cosmetics, FlagsMatchByPositionAcrossACatalogueThatGrewOrShrank) {
    // Saved with three hats and three skins; the catalogue now has four hats
    // and two skins.
    Files::WriteTextAtomic(env.DataFile("cosmeticData.json"), R"({"headCosmetic": [{"isUnlock": false},
        {"isUnlock": true}, {"isUnlock": true}], "bodyCosmetic": [], "skin": [{"isUnlock": true},
        {"isUnlock": true}, {"isUnlock": false}]})");
    Load();
    // Saved entries carry no names, so position is the only key. Hats 0, 1, 2 take false, true,
    // true, which turns the cap off and the crown and viking on. Hat 3 has no saved entry. The
    // third saved skin has no item to land on and is dropped.
    EXPECT_FALSE(Item(CosmeticType::Head_Cosmetic, "cap").isUnlock);
    EXPECT_TRUE(Item(CosmeticType::Head_Cosmetic, "crown").isUnlock);
    EXPECT_TRUE(Item(CosmeticType::Head_Cosmetic, "viking").isUnlock);
    EXPECT_TRUE(Item(CosmeticType::Head_Cosmetic, "flower").isUnlock) << "the added hat keeps its authored flag";
    EXPECT_TRUE(Item(CosmeticType::Skin, "polar").isUnlock);
    EXPECT_TRUE(Item(CosmeticType::Cloth, "scarf").isUnlock) << "an empty saved list changes nothing";
    // A difference in length is a normal result of a changed catalogue, so it must not be logged
    // as a problem.
    EXPECT_FALSE(Log::Contains("SaveDataJson"));
}

TEST_F(Cosmetics, ABadSaveFileIsKeptAsideAndTheGameStartsFromTheAuthoredValues) {
    struct Case {
        const char* file;
        std::string text;
    };
    // In order: text cut off midway, a list at the top level, an object where a list belongs, a
    // flag of the wrong type after a good one, bytes that are not JSON, and a number in place of a
    // name.
    const std::vector<Case> cases = {
        {"cosmeticData.json", "{\"headCosmetic\": [{\"isUnlock\": tr"},
        {"cosmeticData.json", "[1, 2]"},
        {"cosmeticData.json", R"({"headCosmetic": {"isUnlock": true}})"},
        {"cosmeticData.json", R"({"headCosmetic": [{"isUnlock": true}, {"isUnlock": "yes"}]})"},
        {"playercosmeticData.json", "\xff\xfe garbage"},
        {"playercosmeticData.json", R"({"headCosmeticName": 3, "skinName": "polar"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The data folder outlives each Restart. A .bad file left from the previous case would
        // push this one to another name, and the check below would then read the old text.
        Files::Remove(env.DataFile("cosmeticData.json"));
        Files::Remove(env.DataFile("playercosmeticData.json"));
        Files::Remove(env.DataFile(std::string(c.file) + ".bad"));
        Files::WriteTextAtomic(env.DataFile(c.file), c.text);
        Restart();
        EXPECT_TRUE(Log::Contains(c.file)) << "the log names the file";
        EXPECT_TRUE(Item(CosmeticType::Head_Cosmetic, "cap").isUnlock);
        EXPECT_FALSE(Item(CosmeticType::Head_Cosmetic, "crown").isUnlock) << "no flag of a bad file is applied";
        EXPECT_EQ(Material("head"), "base");
        // The bad file is moved, not copied, so the next start does not trip over it again.
        EXPECT_FALSE(Files::Exists(env.DataFile(c.file)));
        std::string kept;
        ASSERT_TRUE(Files::ReadText(env.DataFile(std::string(c.file) + ".bad"), kept));
        EXPECT_EQ(kept, c.text);
        // The next save writes a fresh file and leaves the kept one alone.
        SaveDataJson* save = SaveDataJson::Instance();
        EXPECT_TRUE(save->SaveToJsonFileCosmetic());
        EXPECT_TRUE(save->SaveSOToJsonPlayer());
        EXPECT_TRUE(File(c.file).is_object());
        ASSERT_TRUE(Files::ReadText(env.DataFile(std::string(c.file) + ".bad"), kept));
        EXPECT_EQ(kept, c.text);
    }
}

TEST_F(Cosmetics, ASecondBadFileDoesNotReplaceTheFirstKeptOne) {
    Files::WriteTextAtomic(env.DataFile("cosmeticData.json"), "first");
    Restart();
    // The first start has already moved its bad file away, so the original name is free for a
    // second one. The kept files are then numbered: .bad, then .bad1.
    Files::WriteTextAtomic(env.DataFile("cosmeticData.json"), "second");
    Restart();
    std::string a, b;
    ASSERT_TRUE(Files::ReadText(env.DataFile("cosmeticData.json.bad"), a));
    ASSERT_TRUE(Files::ReadText(env.DataFile("cosmeticData.json.bad1"), b));
    EXPECT_EQ(a, "first");
    EXPECT_EQ(b, "second");
}

TEST_F(Cosmetics, TheStandBuildsOneButtonPerItemWithItsLockBadge) {
    Load();
    ASSERT_EQ(Stand()->contents[0].Get()->ChildCount(), 4);
    ASSERT_EQ(Stand()->contents[1].Get()->ChildCount(), 2);
    ASSERT_EQ(Stand()->contents[2].Get()->ChildCount(), 2);
    EXPECT_TRUE(Button(0, 0)->ActiveSelf());
    // The badge follows the item's flag: the cap at index 0 is unlocked and hides it, the crown at
    // index 1 is locked and shows it.
    EXPECT_FALSE(Button(0, 0)->FindChild("Locker")->ActiveSelf());
    EXPECT_TRUE(Button(0, 1)->FindChild("Locker")->ActiveSelf());
    EXPECT_EQ(Button(0, 1)->FindChild("Model")->GetComponent<engine::MeshHolder>()->mesh, "m_crown");
    // A click on the cape's button previews the cape.
    Button(1, 1)->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(Mesh("body/cosmetic"), "m_cape");
}

TEST_F(Cosmetics, EnteringTheStandParksTheBearAndTheCamera) {
    Load();
    Enter();
    EXPECT_TRUE(Stand()->studioUI.Get()->ActiveSelf());
    Object* player = Object::Find("Player");
    // The scene gives neither the player nor the camera a position, so these numbers come from
    // entering the stand.
    EXPECT_NEAR(player->GetTransform().Position().x, -29, 1e-4);
    EXPECT_NEAR(player->GetTransform().Position().y, 1.5, 1e-4);
    Object* camera = engine::Camera::Main()->GetObject();
    EXPECT_EQ(camera->GetComponent<CameraController>()->mode, CameraController::CameraMode::Wait);
    EXPECT_NEAR(camera->GetTransform().Position().z, -17, 1e-4);
    // Save is also the way out: besides writing the worn file, it closes the studio UI and gives
    // the camera back to its free mode.
    Stand()->Save();
    EXPECT_FALSE(Stand()->studioUI.Get()->ActiveSelf());
    EXPECT_EQ(camera->GetComponent<CameraController>()->mode, CameraController::CameraMode::Free);
}

TEST_F(Cosmetics, ALockedHatLeftWithoutTheRewardComesOffAndTheStoredHatStays) {
    PutWorn(R"({"headCosmeticName": "cap", "skinName": "", "bodyCosmeticName": ""})");
    Load();
    // Ads have to be running before the click, since tapping a locked item is what shows the
    // rewarded one.
    env.StartAds();
    Enter();
    Click(CosmeticType::Head_Cosmetic, "crown");
    EXPECT_EQ(Mesh("head/cosmetic"), "m_crown") << "previewed at once";
    auto shows = AdTestEnv::Events("ad_show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(AdTestEnv::Param(shows[0], "position"), "custom");
    // Closes the ad without granting the reward; the frames after it let the result reach the
    // game.
    AdNetworkSim::CloseShownAd();
    env.Run().RunFrames(2);
    Stand()->Save();
    // The locked crown comes off and the head stays bare for now. The stored cap is kept in the
    // file but is not put back on here, whereas a refused skin does give way to the stored one.
    EXPECT_EQ(Mesh("head/cosmetic"), "");
    EXPECT_EQ(File("playercosmeticData.json")["headCosmeticName"], "cap");
    // Nothing was unlocked, so there is no reason for a catalogue save to exist.
    EXPECT_FALSE(Files::Exists(env.DataFile("cosmeticData.json")));
}

TEST_F(Cosmetics, ARewardedHatIsUnlockedSavedAndWornAfterLeaving) {
    Load();
    env.StartAds();
    Enter();
    Button(0, 1)->GetComponent<engine::Button>()->onClick.Invoke();
    // The reward arrives while the ad is still open, and the close follows a frame later. The
    // unlock has to come from the reward itself, not from the closing.
    AdNetworkSim::RewardShownAd();
    env.Run().Frame();
    AdNetworkSim::CloseShownAd();
    env.Run().RunFrames(2);
    // The catalogue file is written at the reward, before the stand is left.
    nlohmann::json catalogue = File("cosmeticData.json");
    EXPECT_EQ(catalogue["headCosmetic"][1]["isUnlock"], true);
    // The save holds the whole list, not just the changed hat, because flags are matched by
    // position on the next load.
    EXPECT_EQ(catalogue["headCosmetic"].size(), 4u);
    EXPECT_FALSE(Button(0, 1)->FindChild("Locker")->ActiveSelf());
    Stand()->Save();
    EXPECT_EQ(File("playercosmeticData.json")["headCosmeticName"], "crown");

    Restart();
    EXPECT_TRUE(Item(CosmeticType::Head_Cosmetic, "crown").isUnlock);
    EXPECT_EQ(Mesh("head/cosmetic"), "m_crown");
    EXPECT_FALSE(Button(0, 1)->FindChild("Locker")->ActiveSelf());
}

TEST_F(Cosmetics, ARewardAfterTheStandsSceneIsGoneStillUnlocksAndSaves) {
    // A save component made when the reward comes loads this file first; the
    // unlock must land after that load, not under it.
    Files::WriteTextAtomic(env.DataFile("cosmeticData.json"), R"({"skin": [{"isUnlock": true}, {"isUnlock": false}]})");
    Load();
    env.StartAds();
    Click(CosmeticType::Skin, "polar");
    // Loading an empty scene while the ad is up takes away the stand and the save component that
    // were there at the tap. The reward then has to be handled without them.
    engine::SceneManager::SetSceneData("empty", R"({"objects": []})");
    engine::SceneManager::LoadScene("empty");
    env.Run().RunFrames(2);
    AdNetworkSim::RewardShownAd();
    env.Run().Frame();
    AdNetworkSim::CloseShownAd();
    env.Run().RunFrames(2);
    // Index 1 is polar, which the file held as false. An unlock applied before the old file was
    // read would be overwritten and show false here.
    EXPECT_EQ(File("cosmeticData.json")["skin"][1]["isUnlock"], true);
}

TEST_F(Cosmetics, ClothesTappedTwiceComeOffButStayStoredAndReturnAfterALoad) {
    PutWorn(R"({"headCosmeticName": "", "skinName": "", "bodyCosmeticName": "scarf"})");
    Load();
    ASSERT_EQ(Mesh("body/cosmetic"), "m_scarf");
    // The scarf is already on from the load, yet the first tap only selects it; the second tap
    // takes it off.
    Click(CosmeticType::Cloth, "scarf");
    Click(CosmeticType::Cloth, "scarf");
    EXPECT_EQ(Mesh("body/cosmetic"), "");
    EXPECT_EQ(Stand()->prev_bodyCosmetic, nullptr);
    Stand()->Save();
    // Taking clothes off leaves no current selection, and leaving the stand with none keeps the
    // stored name instead of clearing it.
    EXPECT_EQ(File("playercosmeticData.json")["bodyCosmeticName"], "scarf");
    Restart();
    EXPECT_EQ(Mesh("body/cosmetic"), "m_scarf");
}

TEST_F(Cosmetics, PreviewsSwitchBetweenItemsAndASkinAppliesOnTheFirstTap) {
    Load();
    Click(CosmeticType::Skin, "brown");
    EXPECT_EQ(Material("body"), "s_brown");
    Click(CosmeticType::Head_Cosmetic, "cap");
    Click(CosmeticType::Head_Cosmetic, "flower");
    EXPECT_EQ(Mesh("head/cosmetic"), "m_flower");
    EXPECT_EQ(Stand()->prev_headCosmetic->name, "flower");
    // The same skin again keeps the look.
    Click(CosmeticType::Skin, "brown");
    EXPECT_EQ(Material("body"), "s_brown");
    // A second tap clears the selection as it does for clothes, but the skin stays on, since the
    // bear has no bare state to return to.
    EXPECT_EQ(Stand()->pre_skin, nullptr);
}

TEST_F(Cosmetics, LeavingWithoutATapChangesNoNameAndStillWritesTheWornFile) {
    PutWorn(R"({"headCosmeticName": "cap", "skinName": "brown", "bodyCosmeticName": ""})");
    Load();
    Stand()->Save();
    nlohmann::json worn = File("playercosmeticData.json");
    EXPECT_EQ(worn["headCosmeticName"], "cap");
    EXPECT_EQ(worn["skinName"], "brown");
    EXPECT_EQ(worn["bodyCosmeticName"], "");
}

TEST_F(Cosmetics, ALockedSkinTakenOffOnLeavingShowsTheStoredSkinAgain) {
    PutWorn(R"({"headCosmeticName": "", "skinName": "brown", "bodyCosmeticName": ""})");
    Load();
    // No ads are started here, and the locked skin is still previewed at once.
    Click(CosmeticType::Skin, "polar");
    EXPECT_EQ(Material("hand_r"), "s_polar");
    Stand()->Save();
    EXPECT_EQ(Material("hand_r"), "s_brown");
    EXPECT_EQ(File("playercosmeticData.json")["skinName"], "brown");
}

TEST_F(Cosmetics, SwitchingToATabShowsOnlyItsListAndMarksOnlyIt) {
    Load();
    Object* ui = Stand()->studioUI.Get();
    // The UI starts inactive, so it has to be shown and given a frame before the tab system can
    // start on its first tab.
    ui->SetActive(true);
    env.Run().Frame();
    TabSystem* tabs = ui->FindChild("Tabs")->GetComponent<TabSystem>();
    EXPECT_TRUE(ui->FindChild("Hats")->ActiveSelf());
    tabs->SwithToTab(2);
    EXPECT_FALSE(ui->FindChild("Hats")->ActiveSelf());
    EXPECT_FALSE(ui->FindChild("Clothes")->ActiveSelf());
    EXPECT_TRUE(ui->FindChild("Skins")->ActiveSelf());
    const char* sprites[] = {"off", "off", "on"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ui->FindChild("Tabs/T" + std::to_string(i))->GetComponent<engine::Image>()->sprite, sprites[i]);
    // The tabs are numbered 0 to 2, so 3 is the first index past the end.
    tabs->SwithToTab(3);
    EXPECT_TRUE(ui->FindChild("Skins")->ActiveSelf()) << "an index with no tab changes nothing";
}

// The shipped catalogue, button template and the hub pieces of the stand,
// the shop and the mailbox, as the hub holds them.
TEST(CosmeticsHubPieces, LoadCleanlyBuildTheListsAndSaveOnExit) {
    TempFolder folder;
    // These settings are global to the process. Saves and settings go to a temporary folder, while
    // content comes from the shipped one. The template cache is cleared so that no template read
    // by an earlier test is reused.
    engine::DataFolder::SetPath(folder.Path());
    engine::Settings::Open(folder.Path());
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    engine::Template::ClearCache();
    {
        // The engine lives in an inner block so that it is gone before the settings are closed and
        // the data folder is reset below.
        engine::EngineConfig cfg;
        cfg.contentDir = BEARWORLD_CONTENT_DIR;
        engine::Engine run(cfg);
        // Cleared after the engine is built, so the check below covers only the scene load and its
        // first frames.
        Log::ClearLines();
        ASSERT_TRUE(engine::SceneManager::LoadFirstScene("test_cosmetics"));
        run.RunFrames(2);
        // Searching for "rror" matches both "Error" and "error".
        for (const auto& line : Log::Lines())
            EXPECT_EQ(line.text.find("rror"), std::string::npos) << line.text;

        CustomizeManager* stand = Object::Find("Customize Stand")->GetComponent<CustomizeManager>();
        EXPECT_EQ(stand->contents[0].Get()->ChildCount(), 4);
        EXPECT_EQ(stand->contents[1].Get()->ChildCount(), 3);
        EXPECT_EQ(stand->contents[2].Get()->ChildCount(), 3);
        // The player here has a capsule where the fixture's has a box; the handler accepts either.
        stand->OnTriggerEnter(*Object::Find("Player")->GetComponent<engine::CapsuleCollider>());
        Object* ui = stand->studioUI.Get();
        ASSERT_TRUE(ui->ActiveInHierarchy());
        run.RunFrames(2);
        EXPECT_EQ(ui->FindChild("Title")->GetComponent<engine::Text>()->text, "Dress Up");
        EXPECT_TRUE(ui->FindChild("Tabs/Tab 2")->GetComponent<engine::Button>()->Click());
        EXPECT_TRUE(ui->FindChild("Scroll View/Skins")->ActiveSelf());
        EXPECT_FALSE(ui->FindChild("Scroll View/Hats")->ActiveSelf());
        // The first skin is unlocked in the shipped catalogue.
        ui->FindChild("Scroll View/Skins")->Child(1)->GetComponent<engine::Button>()->Click();
        // The last tap decides what is stored: skin 1 is tried first, then skin 0, and leaving
        // writes "brown".
        ui->FindChild("Scroll View/Skins")->Child(0)->GetComponent<engine::Button>()->Click();
        EXPECT_TRUE(ui->FindChild("Exit")->GetComponent<engine::Button>()->Click());
        EXPECT_FALSE(ui->ActiveSelf());
        std::string worn;
        ASSERT_TRUE(Files::ReadText(folder.File("playercosmeticData.json"), worn));
        EXPECT_EQ(nlohmann::json::parse(worn)["skinName"], "brown");
    }
    // Undoes the global setup, so later tests do not inherit this folder or its cached templates.
    engine::Settings::Close();
    engine::DataFolder::SetPath("");
    engine::Template::ClearCache();
}

// The companion's bubble in the stand's test scene is the hub's: a tip goes
// into its own text, 40 in from either side of the bubble, not onto the
// bubble's edges.
TEST(CosmeticsHubPieces, TheCompanionsTipIsDrawnInsideItsBubbleAsInTheHub) {
    TempFolder folder;
    engine::Settings::Open(folder.Path());
    engine::Template::ClearCache();
    {
        engine::EngineConfig cfg;
        cfg.contentDir = BEARWORLD_CONTENT_DIR;
        engine::Engine run(cfg);
        ASSERT_TRUE(engine::SceneManager::LoadFirstScene("test_cosmetics"));
        run.RunFrames(2);
        ASSERT_TRUE(DodoraTooltip::instance);
        DodoraTooltip::instance->ShowTooltip("tooltip_stand");
        // The bubble needs time to come up; measured too early, its rectangle could still be
        // collapsed.
        run.RunFrames(30);
        Object* bubble = Object::Find("GameManager/Canvas/Dodora Tooltip");
        Object* tip = Object::Find("GameManager/Canvas/Dodora Tooltip/Text");
        ASSERT_TRUE(bubble && tip);
        EXPECT_EQ(tip->GetComponent<engine::Text>()->text,
                  "Step into the stand to try on hats, clothes and skins!");
        EXPECT_EQ(bubble->GetComponent<engine::Text>(), nullptr) << "no text on the bubble's own edges";
        const engine::RectTransform* shape = bubble->GetComponent<engine::RectTransform>();
        const engine::Rect outer = shape->ScreenRect();
        const engine::Rect inner = tip->GetComponent<engine::RectTransform>()->ScreenRect();
        // With no width, the expected inset below would also be zero, and the edge checks could
        // pass without showing anything.
        ASSERT_GT(outer.width, 1) << "the bubble is up";
        // Turns 40 layout units into screen pixels by the bubble's drawn scale. A bubble 400 units
        // wide drawn 200 pixels wide would expect an inset of 20. The checks allow one pixel of
        // rounding.
        const float in = 40 * outer.width / shape->size.x;
        EXPECT_NEAR(inner.XMin() - outer.XMin(), in, 1);
        EXPECT_NEAR(outer.XMax() - inner.XMax(), in, 1);
    }
    engine::Settings::Close();
    engine::Template::ClearCache();
}

TEST(CosmeticCatalogue, ANameGivenTwiceIsSaidAndFindsTheFirstItem) {
    // Old lines are dropped so that the message checked at the end can only come from this parse.
    engine::Log::ClearLines();
    CosmeticDataSO so = CosmeticDataSO::FromJson(
        nlohmann::json::parse(R"({"headCosmetic": [{"name": "cap", "mesh": "m_cap"}, {"name": "cap", "mesh": "m_other"}]})"),
        "catalogue 'test'");
    // The duplicate is reported but kept in the list. Removing it would shift the items after it,
    // and saved flags are matched by position.
    ASSERT_EQ(so.headCosmetic.size(), 2u);
    EXPECT_EQ(so.GetData("cap", CosmeticType::Head_Cosmetic)->mesh, "m_cap");
    // The number in the message is the zero-based position of the later item, so the second cap is
    // 1.
    EXPECT_TRUE(engine::Log::Contains("catalogue 'test': headCosmetic 1 has the name 'cap' of an earlier item"));
}
