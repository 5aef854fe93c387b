#pragma once
// The per-state steps of a state-machine enemy. Each species calls its own
// steps from its frame update; nothing outside the species calls them.
class IEnemiesController {
public:
    virtual ~IEnemiesController() = default;
    virtual void InitDetech() = 0;
    virtual void ChasingPlayer() = 0;
    virtual void AttackPlayer() = 0;
    virtual void ReturnPath() = 0;
    virtual void Roaming() = 0;
    virtual void DeathEnemies() = 0;
};
