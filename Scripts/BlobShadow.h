#pragma once
// The dark disc under a character: its object, a child of the character,
// lies on the first solid thing straight below the character (turned to
// that surface's slope), so that the disc stays on the ground through a jump
// or a fall and shows where the character will land. Its child carries the
// projector; with nothing below within `reach` the child is hidden.
#include "engine/core/Component.h"

class BlobShadow : public engine::Component {
public:
    float reach = 30;

    void Fields(engine::FieldVisitor& v) override;
    void OnLateUpdate() override;
};
