#pragma once
// A navigation-mesh enemy that never rests: when it does not see the bear it
// goes on toward its roam point, and it picks a new point only when its roam
// timer runs out. It shows no anger.
#include "Scripts/NavMeshEnemy.h"

class DarkRabbit : public NavMeshEnemy {
public:
    void OnStart() override;
    void InitDetech() override;
    void Roaming() override;
    void ChasingPlayer() override;
};
