#pragma once
// The snow monster: it waits until the bear stands above it on solid ground
// within range, closes in along the ground, and lunges once close enough.
#include "Scripts/EnemyManager.h"
#include "Scripts/IEnemiesController.h"

class SnowMonster : public EnemyManager, public IEnemiesController {
public:
    void OnStart() override;
    void OnUpdate() override;

    void InitDetech() override;
    void ChasingPlayer() override;
    void AttackPlayer() override;
    void ReturnPath() override {}
    void Roaming() override {}
    void DeathEnemies() override {}

private:
    bool flag() const;
    // The bear stands within 1 unit above "Default" ground.
    bool PlayerCheckMonsterLand() const;
    engine::Routine animation();
};
