#pragma once
// The yeti: in a closed arena it plays series of attacks drawn from three
// skills (snowball, one shockwave, two crossing shockwaves), never the same
// skill twice in a row. After each series its shield drops until the bear's
// attack lands; each hit costs one health point and starts a longer series.
#include <string>
#include <vector>

#include "Scripts/Cinematic.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/log/Log.h"
#include "engine/time/Random.h"

namespace engine {
class Animator;
}

class YetiBoss : public engine::Component {
public:
    bool activated = false;
    bool isInCinmeratic = false;
    engine::Ref<engine::Animator> anim;
    std::vector<Cinematic> startCinematics;
    std::vector<Cinematic> deathCinematic;
    engine::ObjectRef player;
    engine::ObjectRef protection;
    engine::ObjectRef handR;
    int hp = 3;
    // Attacks per series, by hp - 1.
    std::vector<int> phaseSkill{12, 9, 6};
    int currentSkillCount = 0;
    bool stun = false;
    engine::ObjectRef keyPrefab;
    engine::ObjectRef returnToHub;
    std::vector<int> skills{1, 2, 3};
    std::vector<int> currentSkill;
    engine::TemplateRef snowballPrefab;
    engine::TemplateRef shockwavePrefab;
    float moveDistance = 20;
    bool onAttack = false;
    // The frame of the arena's fixed places and shots (see ArenaLayout).
    engine::ObjectRef layout;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // `count` items drawn from `source` by position, no item equal to the one
    // before it. An empty source, or one without two different items when
    // more than one is asked for, is logged and gives what can be built.
    template <class T>
    static std::vector<T> CreateListNoAdjacentRepeat(const std::vector<T>* source, int count);

    void Stun();
    void UnStun();
    // The raised shield is solid: a bear it comes up under (the one that
    // just struck the yeti stands inside the lowered dome) is set on its
    // surface, the least way out.
    void PushBearOutOfShield();
    void DeathCinematic();

private:
    void StartBoss();
    void SetTint(bool red);
    int SeriesLength() const;
    engine::Routine DamageIndicator();
    engine::Routine EndStun();
    engine::Routine PlayAttack();
    engine::Routine Attack(float i);
    engine::Routine SpawnSnowball();
    engine::Routine SpawnShockWave(bool isTwo);

    // The arena opens once: later contacts of the bear never replay it.
    bool entered = false;
};

template <class T>
std::vector<T> YetiBoss::CreateListNoAdjacentRepeat(const std::vector<T>* source, int count) {
    std::vector<T> result;
    if (!source || source->empty()) {
        engine::Log::Error("Source list is empty.");
        return result;
    }
    if (count <= 0) return result;
    bool varied = false;
    for (const T& item : *source)
        if (!(item == source->front())) varied = true;
    if (!varied && count > 1) {
        // Every draw would repeat the last one: one item is all there is.
        engine::Log::Warning("CreateListNoAdjacentRepeat: the source holds one distinct item; " +
                             std::to_string(count) + " were asked for");
        result.push_back(source->front());
        return result;
    }
    result.reserve(static_cast<size_t>(count));
    const int n = static_cast<int>(source->size());
    while (static_cast<int>(result.size()) < count) {
        const T& item = (*source)[static_cast<size_t>(engine::Random::Range(0, n))];
        if (!result.empty() && item == result.back()) continue;
        result.push_back(item);
    }
    return result;
}
