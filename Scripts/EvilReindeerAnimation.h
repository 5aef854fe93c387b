#pragma once
// Maps the state-machine steps of an evil reindeer onto its animator's mood
// flags. The chase and death steps have no animation of their own.
#include "Scripts/IEnemiesController.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
}

class EvilReindeerAnimation : public engine::Component, public IEnemiesController {
public:
    engine::Ref<engine::Animator> _animator;

    void OnCreate() override;

    void InitDetech() override;
    void ChasingPlayer() override;
    void AttackPlayer() override {}
    void ReturnPath() override;
    void Roaming() override;
    void DeathEnemies() override;
    void Idle();

private:
    void Set(const char* name, bool value);
};
