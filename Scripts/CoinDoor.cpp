/*
 * Registers the door and writes its counter as coins held over coins needed, so 12 coins at a
 * condition of 80 show "12/80".
 */
#include "Scripts/CoinDoor.h"

BW_REGISTER_COMPONENT(CoinDoor);

void CoinDoor::ShowCoins(int coins) {
    if (doorAlreadyOpened) return;
    engine::Object* found = engine::Object::Find("Coin Door");
    CoinDoor* coinDoor = found ? found->GetComponent<CoinDoor>() : nullptr;
    if (!coinDoor) return;
    if (engine::Text* display = coinDoor->doorDisplay.Get())
        display->text = std::to_string(coins) + "/" + std::to_string(coinDoor->doorCondition);
}
