/*
 * Runs the ticket shop's panel. OnCreate finds the panel, its buttons and the ticket label;
 * OnStart then binds the buttons, so it depends on those references. The three item handlers share
 * SpendTicket, which lowers the count in GameData and redraws the label.
 */
#include "Scripts/BrannocShopPopup.h"

#include <string>

#include "Scripts/GameData.h"
#include "Scripts/TouchButton.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(BrannocShopPopup);

using engine::Object;

namespace {

// Inactive panels are found too: the shop is hidden until a sign opens it.
Object* FindUnderGameManager(const char* path) {
    Object* gm = Object::Find("GameManager");
    return gm ? gm->FindChild(path) : nullptr;
}

void SetHandler(Object* button, TouchButton::OnClick handler, const char* what) {
    TouchButton* touch = button ? button->GetComponent<TouchButton>() : nullptr;
    if (!touch) {
        // A missing button costs a warning and no more; the others are still bound.
        engine::Log::Warning(std::string("BrannocShopPopup: no touch button '") + what + "'");
        return;
    }
    touch->onClick = std::move(handler);
}

}  // namespace

void BrannocShopPopup::OnCreate() {
    popup = FindUnderGameManager("Canvas/BrannocShop");
    Object* p = popup.Get();
    if (!p) {
        // The references stay empty after this, so OnStart warns for each button and ShowTickets
        // does nothing.
        engine::Log::Error("BrannocShopPopup: no 'GameManager/Canvas/BrannocShop'");
        return;
    }
    btn_close = p->FindChild("BG/Header/Close");
    btn_life = p->FindChild("BG/Middle/ItemList/Viewport/Content/Life");
    btn_coin = p->FindChild("BG/Middle/ItemList/Viewport/Content/Coin");
    btn_100coin = p->FindChild("BG/Middle/ItemList/Viewport/Content/100Coin");
    if (Object* label = p->FindChild("BG/Bottom/TextQuanity")) text_value = label->GetComponent<engine::Text>();
    ShowTickets();
}

void BrannocShopPopup::OnStart() {
    // The override replaces the base version, so the base's own start has to be called here.
    UIManager::OnStart();
    SetHandler(btn_life.Get(), [this] { LifeBonus(); }, "Life");
    SetHandler(btn_close.Get(), [this] { CloseMain(); }, "BG/Header/Close");
    SetHandler(btn_100coin.Get(), [this] { CoinBonus(); }, "100Coin");
    SetHandler(btn_coin.Get(), [this] { CoinDetect(); }, "Coin");
}

void BrannocShopPopup::ShowTickets() {
    if (engine::Text* label = text_value.Get()) label->text = std::to_string(GameData::Instance()->GetTicket());
}

void BrannocShopPopup::SpendTicket() {
    GameData* data = GameData::Instance();
    int32_t tickets = data->GetTicket();
    // Keeps the count from going below zero: 1 becomes 0, and a further press changes nothing.
    if (tickets <= 0) return;
    data->SetTicket(tickets - 1);
    ShowTickets();
}

void BrannocShopPopup::LifeBonus() { SpendTicket(); }
void BrannocShopPopup::CoinBonus() { SpendTicket(); }
void BrannocShopPopup::CoinDetect() { SpendTicket(); }

void BrannocShopPopup::CloseMain() {
    Object* p = popup.Get();
    if (!p) return;
    // Captured as a reference, not a raw pointer, because the panel may be gone by the time the
    // callback runs.
    engine::ObjectRef panel = p;
    ClosePopup(p->FindChild("BG"), [panel] {
        if (Object* o = panel.Get()) o->SetActive(false);
    });
}
