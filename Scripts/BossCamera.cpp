/*
 * Tests whether a boss's drawn body covers a line of sight, by sampling points along the line
 * against an upright cylinder.
 */
#include "Scripts/BossCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"

BW_REGISTER_COMPONENT(BossCamera);

using engine::Vector3;

void BossCamera::Fields(engine::FieldVisitor& v) {
    v.Field("drawnRadius", drawnRadius);
    v.Field("drawnHeight", drawnHeight);
}

bool BossCamera::Hides(const Vector3& from, const Vector3& to, float margin) const {
    // A size left at zero means no drawn body, so nothing is hidden whatever the margin.
    if (drawnRadius <= 0 || drawnHeight <= 0) return false;
    const Vector3 base = GetTransform().Position();
    const float reach = drawnRadius + margin;
    // Looked at a tenth of a metre apart: finer than anything it hides.
    const int samples = std::max(2, static_cast<int>(std::ceil(Vector3::Distance(from, to) / 0.1f)));
    for (int i = 0; i <= samples; ++i) {
        const Vector3 p = Vector3::Lerp(from, to, static_cast<float>(i) / static_cast<float>(samples));
        const float dx = p.x - base.x, dz = p.z - base.z;
        if (dx * dx + dz * dz <= reach * reach && p.y >= base.y - margin && p.y <= base.y + drawnHeight + margin)
            return true;
    }
    return false;
}
