/*
 * Registers the EvilTurtle component; its behaviour is inherited from NavMeshEnemy.
 */
#include "Scripts/EvilTurtle.h"

#include "engine/core/Registry.h"

BW_REGISTER_COMPONENT(EvilTurtle);
