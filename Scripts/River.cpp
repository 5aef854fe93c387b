#include "Scripts/River.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(River);

void River::Fields(engine::FieldVisitor& v) {
    v.Field("speed", speed, {-1000, 1000});
    v.Field("swimMovement", swimMovement);
}

void River::OnCreate() { _renderer = GetObject()->GetComponent<engine::Renderer>(); }

void River::OnUpdate() {
    offset += speed * engine::Time::DeltaTime();
    // The texture repeats every whole length: keeping the offset small keeps
    // its precision over a long session.
    offset -= std::floor(offset);
    if (auto* r = _renderer.Get())
        if (auto material = r->GetMaterial()) material->textureOffset = engine::Vector2(0, offset);
}
