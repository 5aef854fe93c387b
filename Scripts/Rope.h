#pragma once
// A hanging rope: a body on a spring to a fixed anchor, drawn as a line from
// its swinging end to the anchor, swinging away from the bear's attacks.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"

class Rope : public engine::Component {
public:
    static constexpr float kPush = 200;

    engine::Ref<engine::LineRenderer> lr;
    // The anchor, as an offset from the rope's position when it starts.
    engine::Vector3 jointPos;
    // Name of the shared material the line is drawn with.
    std::string rope_material;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnPreRender() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
