/*
 * Fills an item button from a mesh name, a material name and an unlock flag. References left unset
 * are looked up among the children first, both at creation and on each fill, whichever comes
 * first.
 */
#include "Scripts/CosmeticButton.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "engine/ui/Controls.h"

BW_REGISTER_COMPONENT(CosmeticButton);

void CosmeticButton::Fields(engine::FieldVisitor& v) {
    v.Field("cosmeticMesh", cosmeticMesh);
    v.Field("meshRenderer", meshRenderer);
    v.Field("locker", locker);
}

void CosmeticButton::OnCreate() { FindDefaults(); }

// Only empty references are filled, so those set in the data win and repeated calls are harmless.
void CosmeticButton::FindDefaults() {
    if (!locker) locker = GetObject()->FindChild("Locker");
    if (engine::Object* model = GetObject()->FindChild("Model")) {
        if (!cosmeticMesh) cosmeticMesh = model->GetComponent<engine::MeshHolder>();
        if (!meshRenderer) meshRenderer = model->GetComponent<engine::Renderer>();
    }
}

void CosmeticButton::InitUI(const std::string& mesh, const std::string& material, bool isUnlock) {
    FindDefaults();
    if (engine::MeshHolder* holder = cosmeticMesh.Get()) holder->mesh = mesh;
    if (engine::Renderer* renderer = meshRenderer.Get()) {
        // An empty name passes a null material, which takes off the one from an earlier fill
        // instead of looking up a nameless one.
        if (material.empty())
            renderer->SetSharedMaterial(std::shared_ptr<engine::Material>());
        else
            renderer->SetSharedMaterial(material);
    }
    if (engine::Object* badge = locker.Get()) badge->SetActive(!isUnlock);
}

void CosmeticButton::SetButton() {
    if (engine::Button* button = GetObject()->GetComponent<engine::Button>()) button->interactable = true;
}
