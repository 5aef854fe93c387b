#pragma once
// The crocodile: roams around its start point at its start height, and
// chases the bear at twice its speed held just under the water line. Its
// "angry" flag marks the walk.
#include "Scripts/DirectRoamEnemy.h"

class CrocodileMonster : public DirectRoamEnemy {
protected:
    Style GetStyle() const override { return {5.0f, 10.0f, 2.0f, true}; }
    void OnRoamWalk(bool walking) override { SetAnimBool("angry", walking); }
};
