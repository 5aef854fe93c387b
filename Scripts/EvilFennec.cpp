/*
 * Registers the EvilFennec component; its behaviour is inherited from NavMeshEnemy.
 */
#include "Scripts/EvilFennec.h"

#include "engine/core/Registry.h"

BW_REGISTER_COMPONENT(EvilFennec);
