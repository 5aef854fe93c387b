#pragma once
// The desert fox: a navigation-mesh enemy with the family's plain roam and chase.
#include "Scripts/NavMeshEnemy.h"

class EvilFennec : public NavMeshEnemy {};
