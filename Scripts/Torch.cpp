/*
 * Hands the player a point light on contact and darkens the ambient light. The torch object is
 * only deactivated, so Teleport::Arrive can bring it back through Instance, provided Instance
 * found it while it was active.
 */
#include "Scripts/Torch.h"

#include "Scripts/EngineLifetime.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"

BW_REGISTER_COMPONENT(Torch);

using engine::Color;
using engine::Object;

void Torch::Fields(engine::FieldVisitor& v) { v.Field("isLight", isLight); }

Torch* Torch::Instance() {
    // The handle alone could not tell a torch that has gone from one never found, hence the
    // separate flag.
    if (remembered_) return _instance.Get();
    Torch* found = Object::FindFirst<Torch>();
    if (!found) return nullptr;
    _instance = found;
    remembered_ = true;
    EngineLifetime::AtShutdown(&_instance, [] {
        _instance.Reset();
        remembered_ = false;
    });
    return found;
}

void Torch::ApplyCaveLight() {
    const Color dark(0.01f, 0.01f, 0.01f, 1);
    engine::RenderSettings::SetAmbientSky(dark);
    engine::RenderSettings::SetAmbientEquator(dark);
    engine::RenderSettings::SetAmbientGround(dark);
}

void Torch::OnTriggerEnter(engine::Collider& other) {
    Object* player = other.GetObject();
    // isLight makes further contacts do nothing until Teleport::Arrive clears it.
    if (!player->CompareTag("Player") || isLight) return;
    isLight = true;
    Object* existing = player->FindChild("TorchLight");
    // A light given back in this frame is still listed until the frame ends.
    if (!existing || existing->IsDestroyed()) {
        // Teleport::Arrive looks the light up by this name among the player's children, so name
        // and parent must match there.
        Object* lightObject = Object::Create("TorchLight", player);
        lightObject->GetTransform().SetLocalPosition({0, 1.5f, 0.5f});
        auto* light = lightObject->AddComponent<engine::Light>();
        light->type = engine::LightType::Point;
        light->range = 15;
        light->intensity = 1.5f;
        light->color = Color(1, 0.7439581f, 0.01568627f, 1);
        ApplyCaveLight();
    }
    GetObject()->SetActive(false);
}
