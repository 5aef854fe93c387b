#pragma once
// The coin door whose counter is a 3D text mesh. Nothing writes its counter;
// it keeps the text the scene gives it until it sinks.
#include "Scripts/CoinDoorBehaviour.h"
#include "engine/ui/Graphics.h"

class CoinDoor_TextMesh : public CoinDoorBehaviour<engine::TextMesh> {};
