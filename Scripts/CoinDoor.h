#pragma once
// The coin door whose counter is an interface text, written as coins come in.
#include "Scripts/CoinDoorBehaviour.h"
#include "engine/ui/Graphics.h"

class CoinDoor : public CoinDoorBehaviour<engine::Text> {
public:
    // Writes the coins of the run into the counter of the scene's "Coin
    // Door", when that object is a coin door and no door has opened yet.
    static void ShowCoins(int coins);
};
