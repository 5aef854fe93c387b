#include "Scripts/CoinsAnimation.h"

#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(CoinsAnimation);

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
        if (angles[i] > 360) angles[i] = 0;
        self->Child(static_cast<int>(i))->GetTransform().SetRotation(
            engine::Quaternion::Euler(0, static_cast<float>(angles[i]), 0));
    }
}
