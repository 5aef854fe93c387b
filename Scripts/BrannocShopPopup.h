/*
 * Declares the shop popup, whose references are filled on creation and may stay empty when the
 * scene lacks an object, so they are checked before use.
 */
#pragma once
// The hub's ticket shop: three items, each spending one shop ticket.
#include "Scripts/UIManager.h"
#include "engine/core/Handle.h"

namespace engine {
class Text;
}

class BrannocShopPopup : public UIManager {
public:
    engine::ObjectRef popup;
    engine::ObjectRef btn_close;
    engine::ObjectRef btn_life;
    engine::ObjectRef btn_coin;
    engine::ObjectRef btn_100coin;
    engine::Ref<engine::Text> text_value;

    void OnCreate() override;
    void OnStart() override;

    void LifeBonus();
    void CoinBonus();
    void CoinDetect();
    void CloseMain();

private:
    void SpendTicket();
    void ShowTickets();
};
