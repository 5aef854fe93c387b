/*
 * Registers BeeEnemies as a component; its overrides sit in the header.
 */
#include "Scripts/BeeEnemies.h"

#include "engine/core/Registry.h"

BW_REGISTER_COMPONENT(BeeEnemies);
