#pragma once
// A walker's model drawn with its feet on the ground under it. The walker's
// root stands on the navigation's surface, which lies `standsAbove` over the
// ground it was built from where the ground is flat, so the model's holder
// draws the mesh that much lower (its `center`). Near a ramp the surface
// the navigation smooths over it rises higher above the flat ground beside
// it, and the same offset left the model floating: the holder's offset
// follows the ground found straight below the root instead. Drawing only:
// nothing moves but where the mesh is drawn.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {
class MeshHolder;
}

class GroundedModel : public engine::Component {
public:
    // How far above the ground the holder's shipped offset takes the root.
    float standsAbove = 0.2f;
    // A ground further from that than this (the walker in the air, or over
    // a hole) leaves the shipped offset.
    float reach = 0.3f;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnPreRender() override;

private:
    engine::Vector3 shipped_;
};
