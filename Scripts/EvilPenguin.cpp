/*
 * Registers the EvilPenguin component; its behaviour is inherited from NavMeshEnemy.
 */
#include "Scripts/EvilPenguin.h"

#include "engine/core/Registry.h"

BW_REGISTER_COMPONENT(EvilPenguin);
