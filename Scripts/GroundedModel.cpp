#include "Scripts/GroundedModel.h"

#include <cmath>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"

BW_REGISTER_COMPONENT(GroundedModel);

namespace {

bool Within(const engine::Object* o, const engine::Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

}  // namespace

void GroundedModel::Fields(engine::FieldVisitor& v) {
    v.Field("standsAbove", standsAbove, engine::FieldLimits{0, 10});
    v.Field("reach", reach, engine::FieldLimits{0, 10});
}

void GroundedModel::OnCreate() {
    if (auto* holder = GetObject()->GetComponent<engine::MeshHolder>()) shipped_ = holder->center;
}

void GroundedModel::OnPreRender() {
    auto* holder = GetObject()->GetComponent<engine::MeshHolder>();
    engine::Object* walker = GetObject()->Parent();
    if (!holder || !walker) return;
    holder->center = shipped_;
    const engine::Transform& t = GetTransform();
    // Turned over (a fall, a death), the holder's offset no longer points down.
    const float scale = t.LossyScale().y;
    if (t.Up().y < 0.99f || scale <= 1e-4f) return;
    // Walkers share the ground's layer: the ray skips the walker's own box,
    // whose bottom is at the root.
    constexpr float kAbove = 0.05f;
    const engine::Vector3 origin = walker->GetTransform().Position();
    // Kept from frame to frame: a cast into it allocates nothing.
    static std::vector<engine::RaycastHit> hits;
    engine::Physics::RaycastAll(origin + engine::Vector3(0, kAbove, 0), engine::Vector3::Down(), hits,
                                kAbove + standsAbove + reach, engine::kAllLayers, engine::QueryTriggers::Ignore);
    for (const engine::RaycastHit& hit : hits) {
        if (Within(hit.object, walker) || hit.layer == 8) continue;
        const float over = origin.y - hit.point.y - standsAbove;
        if (std::fabs(over) <= reach) holder->center.y = shipped_.y - over / scale;
        return;
    }
}
