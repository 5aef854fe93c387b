#pragma once
// A shockwave ring from the pool: a flat ellipse that grows, hurts the bear
// where its rim band passes (once per ring: a bear thrown outward with the
// growing rim is not hurt again and again) and goes back to the pool when its
// life is over. The per-frame test
// allocates nothing: results and hit records live in buffers made once.
#include <array>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

class ShockwaveRingDamage : public engine::Component {
public:
    static constexpr int kMaxHits = 64;

    float aX = 5;
    float bZ = 5;
    float thickness = 0.8f;
    float heightY = 0.3f;
    bool expandOverTime = true;
    float expandSpeed = 6;
    // 0 or less: the ring never goes back by itself.
    float lifeTime = 1.5f;
    int targetMask = 0;
    // Kept for scene data; a hit always costs the bear one health point.
    float damage = 10;
    // Kept for scene data; a ring hurts each target once in its life.
    float perTargetCooldown = 0.25f;
    float verticalHitTolerance = 0.15f;
    // Kept for scene data; the ring always goes back to the pool.
    bool disableInsteadOfDestroy = true;

    ShockwaveRingDamage();

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // Back to the authored values, hit records cleared, height taken anew.
    void ResetState();
    // Replaces the authored values too, so later resets keep them.
    void Initialize(float ax, float bz, float rimThickness, float sweepY, bool expand, float expandSpd,
                    float lifetime);

    float Age() const { return _age; }
    float RingY() const { return _ringY; }

private:
    int GetTargetKey(const engine::Collider* c) const;
    void Finish();
    bool AlreadyHit(int key) const;
    void RecordHit(int key, float now);
    bool ProcessedThisFrame(int key) const;

    std::array<engine::Collider*, kMaxHits> _hits{};
    // Target key to the game time of its hit; a flat list reserved once.
    std::vector<std::pair<int, float>> _lastHitTime;
    std::vector<int> _processedThisFrame;
    float _age = 0;
    float _ringY = 0;
    float _authAX = 5, _authBZ = 5, _authThickness = 0.8f, _authHeightY = 0.3f;
    bool _authExpand = true;
    float _authExpandSpeed = 6, _authLifeTime = 1.5f;
};
