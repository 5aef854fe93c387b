#pragma once
// The bee: roams around its start point and chases the bear in three
// dimensions at its own speed, "charge" set from its first chase frame until
// it roams again.
#include "Scripts/DirectRoamEnemy.h"

class BeeEnemies : public DirectRoamEnemy {
protected:
    Style GetStyle() const override { return {1.0f, 5.0f, 1.0f, false}; }
    void OnRoamFrame() override { SetAnimBool("charge", false); }
    void OnChaseFrame() override { SetAnimBool("charge", true); }
};
