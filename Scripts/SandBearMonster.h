#pragma once
// A navigation-mesh enemy that lies in wait: its roaming sets no target, so
// it stands where it is (or drifts on along whatever path a chase left it)
// until the bear comes within range.
#include "Scripts/NavMeshEnemy.h"

class SandBearMonster : public NavMeshEnemy {
public:
    void Roaming() override;
};
