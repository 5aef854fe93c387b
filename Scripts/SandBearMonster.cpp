/*
 * Keeps the angry animation off while roaming and switches to chasing once flag() holds.
 */
#include "Scripts/SandBearMonster.h"

#include "engine/core/Registry.h"

BW_REGISTER_COMPONENT(SandBearMonster);

void SandBearMonster::Roaming() {
    ReleaseAgent(true);
    SetAnimBool("angry", false);
    if (flag()) currentState = EnemyState::Chasing;
}
