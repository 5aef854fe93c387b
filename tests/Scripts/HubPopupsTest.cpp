/*
 * Drives the hub's shop, mailbox and tooltip through a small scene built from JSON, and checks
 * their labels, saved tickets and visibility. A test first loads the scene with a ticket count,
 * then calls click handlers or the mailbox's trigger handler directly, so no pointer input or
 * physics contact is involved. Ticket counts pass through GameData into the settings and the
 * shop's label, while texts come from language tables handed over before the scene loads.
 */
#include <gtest/gtest.h>

#include "FrameworkTestEnv.h"
#include "Scripts/BrannocShopPopup.h"
#include "Scripts/DodoraTooltip.h"
#include "Scripts/GameData.h"
#include "Scripts/LanguageManager.h"
#include "Scripts/MailBox.h"
#include "Scripts/TouchButton.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Graphics.h"

using engine::Object;

namespace {

// Both popups start inactive, and list_text pairs a language key with the full path of the label
// it fills. Those paths, and the ones the tests use, must match the nesting here.
const char* kHub = R"({"objects": [
  {"name": "Language", "components": [{"type": "LanguageManager"}]},
  {"name": "GameManager", "children": [{"name": "Canvas", "children": [
    {"name": "BrannocShop", "active": false, "children": [{"name": "BG", "children": [
      {"name": "Header", "children": [
        {"name": "Title", "components": [{"type": "Text"}]},
        {"name": "Close", "components": [{"type": "TouchButton", "buttonType": 5}]}]},
      {"name": "Middle", "children": [{"name": "ItemList", "children": [{"name": "Viewport", "children": [
        {"name": "Content", "children": [
          {"name": "Life", "components": [{"type": "TouchButton", "buttonType": 5}]},
          {"name": "Coin", "components": [{"type": "TouchButton", "buttonType": 5}]},
          {"name": "100Coin", "components": [{"type": "TouchButton", "buttonType": 5}]}]}]}]}]},
      {"name": "Bottom", "children": [{"name": "TextQuanity", "components": [{"type": "Text"}]}]}]}]},
    {"name": "MailBox", "active": false, "children": [{"name": "BG", "children": [
      {"name": "Header", "children": [{"name": "Close", "components": [{"type": "TouchButton", "buttonType": 5}]}]},
      {"name": "Body", "components": [{"type": "Text", "text": "untranslated"}]}]}]}]}]},
  {"name": "Shop", "components": [{"type": "BrannocShopPopup",
     "list_text": [{"Key": "shop_title", "Value": "GameManager/Canvas/BrannocShop/BG/Header/Title"}]}]},
  {"name": "Mailbox", "components": [{"type": "MailBox",
     "list_text": [{"Key": "mailbox_text", "Value": "GameManager/Canvas/MailBox/BG/Body"}]}]},
  {"name": "Attack", "tag": "PlayerAttack", "components": [{"type": "SphereCollider", "isTrigger": true}]},
  {"name": "Tooltip", "components": [{"type": "Text"},
     {"type": "LegacyAnimation", "clips": [{"name": "show", "length": 2}], "defaultClip": "show"},
     {"type": "DodoraTooltip", "tooltipText": "Tooltip", "anima": "Tooltip"}]}]})";

class HubPopups : public ::testing::Test {
protected:
    // The language tables and the ticket count go in before the scene loads, because its
    // components take them up while starting: with 2 tickets the shop's label already reads 2 when
    // this returns.
    void Load(int tickets) {
        env.PutLanguage("english", "shop_title;Ticket Shop\nmailbox_text;Hello bear\ntooltip_jump;Jump twice!\n");
        // This table has no tooltip_jump, so the tooltip test relies on the scene starting in
        // English. SetLanguage is later given "germany", not this table's name, and the mailbox
        // then shows this text.
        env.PutLanguage("german", "shop_title;Ticketladen\nmailbox_text;Hallo Bär\n");
        GameData::Instance()->SetTicket(tickets);
        engine::SceneManager::SetSceneData("hub", kHub);
        engine::SceneManager::LoadFirstScene("hub");
        env.Run().RunFrames(2);
    }
    // Starts from the active GameManager and walks down with FindChild, which reaches the inactive
    // popups too. A path must match kHub, since callers use the result at once.
    static Object* Canvas(const char* path) { return Object::Find("GameManager")->FindChild(std::string("Canvas/") + path); }
    // Calls the handler itself, so a button inside a closed popup still responds; the ticket tests
    // never open the shop.
    static void Tap(const char* path) { Canvas(path)->GetComponent<TouchButton>()->onClick(); }
    static std::string Label(const char* path) { return Canvas(path)->GetComponent<engine::Text>()->text; }
    static void Hit() {
        Object::Find("Mailbox")->GetComponent<MailBox>()->OnTriggerEnter(
            *Object::Find("Attack")->GetComponent<engine::SphereCollider>());
    }

    FrameworkTestEnv env;
};

const char* kItems = "BrannocShop/BG/Middle/ItemList/Viewport/Content/";

}  // namespace

TEST_F(HubPopups, EachShopItemSpendsOneTicketUntilNoneAreLeft) {
    Load(2);
    EXPECT_EQ(Label("BrannocShop/BG/Bottom/TextQuanity"), "2");
    EXPECT_EQ(Label("BrannocShop/BG/Header/Title"), "Ticket Shop");
    Tap((std::string(kItems) + "Life").c_str());
    EXPECT_EQ(engine::Settings::GetInt("Ticket"), 1) << "saved at each spend";
    // Two tickets are now spent, 2 to 1 to 0. The three taps that follow, one per item, must leave
    // 0 rather than go down to -3.
    Tap((std::string(kItems) + "Life").c_str());
    EXPECT_EQ(Label("BrannocShop/BG/Bottom/TextQuanity"), "0");
    for (const char* item : {"Life", "Coin", "100Coin"}) Tap((std::string(kItems) + item).c_str());
    EXPECT_EQ(GameData::Instance()->GetTicket(), 0);
    EXPECT_EQ(Label("BrannocShop/BG/Bottom/TextQuanity"), "0");
}

TEST_F(HubPopups, TheOtherShopItemsSpendATicketToo) {
    Load(3);
    Tap((std::string(kItems) + "Coin").c_str());
    Tap((std::string(kItems) + "100Coin").c_str());
    EXPECT_EQ(GameData::Instance()->GetTicket(), 1);
    EXPECT_EQ(Label("BrannocShop/BG/Bottom/TextQuanity"), "1");
}

TEST_F(HubPopups, ClosingTheShopShrinksItThenHidesIt) {
    Load(0);
    Object* shop = Canvas("BrannocShop");
    shop->SetActive(true);
    Tap("BrannocShop/BG/Header/Close");
    // Two steps bracket the shrink: at 0.3 s the popup is still active, by 0.6 s it has been
    // hidden.
    env.Run().RunSeconds(0.3f);
    EXPECT_TRUE(shop->ActiveSelf());
    env.Run().RunSeconds(0.3f);
    EXPECT_FALSE(shop->ActiveSelf());
}

TEST_F(HubPopups, TheMailboxOpensOnTheAttackAndTranslatesAtEveryOpening) {
    Load(0);
    EXPECT_EQ(Label("MailBox/BG/Body"), "untranslated") << "nothing is translated at start";
    Object* mail = Canvas("MailBox");
    Object* bg = Canvas("MailBox/BG");
    Hit();
    EXPECT_TRUE(mail->ActiveSelf());
    EXPECT_EQ(Label("MailBox/BG/Body"), "Hello bear");
    env.Run().RunSeconds(0.5f);
    // Kept as the reference for the second grow. It has to be above zero, or the later comparison
    // would also hold for a popup that never grew.
    float midway = bg->GetTransform().LocalScale().x;
    ASSERT_GT(midway, 0.0f);

    // A second hit while open grows it again from nothing, in the new language.
    LanguageManager::instance.Get()->SetLanguage("germany");
    Hit();
    EXPECT_EQ(bg->GetTransform().LocalScale().x, 0.0f);
    EXPECT_EQ(Label("MailBox/BG/Body"), "Hallo Bär");
    // The first grow would by now be 1 s old. Had it kept running beside the second, the scale
    // could not be relied on to match the value measured at the same age.
    env.Run().RunSeconds(0.5f);
    EXPECT_NEAR(bg->GetTransform().LocalScale().x, midway, 1e-4) << "only the new grow drives the scale";
    env.Run().RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(bg->GetTransform().LocalScale().x, 1.0f);

    Tap("MailBox/BG/Header/Close");
    env.Run().RunSeconds(0.6f);
    EXPECT_FALSE(mail->ActiveSelf());
}

TEST_F(HubPopups, OnlyTheAttackOpensTheMailbox) {
    Load(0);
    // Only the tag differs from the hit that opens the mailbox in the test above: same collider,
    // same call.
    Object::Find("Attack")->SetTag("Player");
    Hit();
    EXPECT_FALSE(Canvas("MailBox")->ActiveSelf());
}

TEST_F(HubPopups, TheTooltipShowsTheTranslationOrTheMissingKey) {
    Load(0);
    DodoraTooltip* tip = DodoraTooltip::instance.Get();
    ASSERT_NE(tip, nullptr);
    tip->ShowTooltip("tooltip_jump");
    EXPECT_EQ(Object::Find("Tooltip")->GetComponent<engine::Text>()->text, "Jump twice!");
    EXPECT_TRUE(Object::Find("Tooltip")->GetComponent<engine::LegacyAnimation>()->IsPlaying("show"));
    // Neither language table holds this key, so the key itself becomes the text.
    tip->ShowTooltip("tooltip_nowhere");
    EXPECT_EQ(Object::Find("Tooltip")->GetComponent<engine::Text>()->text, "tooltip_nowhere");
}
