#pragma once
// The coin detector, a reward of a rewarded ad: an arrow floating over the
// bear and a line on the ground along the walkable way to the next coin. It
// sits on a hidden object and shows itself once the reward is earned.
//
// Its object starts hidden, where Instance() cannot see it: the level's
// "DetectCoin" button reaches it by a scene-data click call to the message
// "ActivateDetect", with the button's own path as the argument.
#include <cstdint>
#include <vector>

#include "Scripts/Singleton.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"

class NavigationObject : public Singleton<NavigationObject> {
public:
    enum class Mode : int32_t { Coin = 0, Key = 1 };

    Mode mode = Mode::Coin;
    engine::ObjectRef player;
    engine::ObjectRef target;
    // Corners of the last computed way.
    std::vector<engine::Vector3> path;
    engine::Vector3 vector2;
    float timeCount = 0;
    engine::Ref<engine::LineRenderer> lineRenderer;
    // Its children are the items guided to.
    engine::ObjectRef listItem;
    int32_t num = 0;

    // Height of the ground line, just above the floor.
    static constexpr float kLineHeight = 0.1f;

    NavigationObject();
    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    // The coin-detector button's handler; btn is the button's own object.
    void ActivateDetect(engine::Object* btn);

private:
    engine::Object* FirstItem() const;
    void BuildLine(const engine::Vector3& bear);
    bool warnedNoList_ = false;
};
