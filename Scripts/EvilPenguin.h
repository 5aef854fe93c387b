#pragma once
// The ice penguin: a navigation-mesh enemy with the family's plain roam and chase.
#include "Scripts/NavMeshEnemy.h"

class EvilPenguin : public NavMeshEnemy {};
