#pragma once
// What the fight's camera needs to know of a boss it faces: how much room
// its drawn body takes round its pivot. A body drawn far wider and higher
// than its solid box (a turtle's shell) hides the bear from a camera whose
// wall probe passes over that box.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class BossCamera : public engine::Component {
public:
    // The drawn body, as an upright cylinder standing on the boss's pivot.
    float drawnRadius = 0;
    float drawnHeight = 0;

    void Fields(engine::FieldVisitor& v) override;
    // Whether the drawn body lies on the line between two points, with
    // `margin` round the line.
    bool Hides(const engine::Vector3& from, const engine::Vector3& to, float margin) const;
};
