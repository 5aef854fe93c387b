#include "Scripts/CoinsAnimation.h"

#include <array>

#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(CoinsAnimation);

namespace {
constexpr int32_t kFullTurn = 360;

// A child's yaw is a whole degree from 0 to a full turn, frame after frame:
// each of those rotations is worked out once, not three sines and cosines
// per child and frame.
engine::Quaternion Yaw(int32_t degrees) {
    static const auto table = [] {
        std::array<engine::Quaternion, kFullTurn + 1> t;
        for (int32_t d = 0; d <= kFullTurn; ++d) t[d] = engine::Quaternion::Euler(0, static_cast<float>(d), 0);
        return t;
    }();
    if (degrees < 0 || degrees > kFullTurn) return engine::Quaternion::Euler(0, static_cast<float>(degrees), 0);
    return table[static_cast<size_t>(degrees)];
}
}  // namespace

void CoinsAnimation::OnStart() {
    const size_t count = static_cast<size_t>(GetObject()->ChildCount());
    angles.resize(count);
    for (size_t i = 0; i < count; ++i) angles[i] = engine::Random::Range(0, 180);
}

void CoinsAnimation::OnUpdate() {
    const int32_t step = engine::math::RoundToInt(engine::Time::DeltaTime() * 160);
    engine::Object* self = GetObject();
    // Children added after the start have no angle and stay still; after a
    // removal the later children take over their predecessors' angles.
    const size_t count = std::min(angles.size(), static_cast<size_t>(self->ChildCount()));
    for (size_t i = 0; i < count; ++i) {
        angles[i] += step;
        if (angles[i] > kFullTurn) angles[i] = 0;
        self->Child(static_cast<int>(i))->GetTransform().SetRotation(Yaw(angles[i]));
    }
}
