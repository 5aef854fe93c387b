#pragma once
// The shell turtle: a navigation-mesh enemy with the family's plain roam and chase.
#include "Scripts/NavMeshEnemy.h"

class EvilTurtle : public NavMeshEnemy {};
