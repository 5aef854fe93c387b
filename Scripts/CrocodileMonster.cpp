/*
 * Registers the crocodile component; its pace and animator flag are set in the header.
 */
#include "Scripts/CrocodileMonster.h"

#include "engine/core/Registry.h"

BW_REGISTER_COMPONENT(CrocodileMonster);
