/*
 * Registers the text mesh door, whose behaviour is all inherited.
 */
#include "Scripts/CoinDoor_TextMesh.h"

BW_REGISTER_COMPONENT(CoinDoor_TextMesh);
