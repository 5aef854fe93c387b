/*
 * Pages through the hats and remembers the choice. OnStart reads the stored number, Next and
 * Previous step cosmeticId round the ring, and each of them hands the result to DisplayCosmetic,
 * which alone touches the model and the label. Nothing is stored until Exit, so leaving the scene
 * another way drops the choice.
 */
#include "Scripts/StudioManager.h"

#include <algorithm>

#include "Scripts/TouchButton.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(StudioManager);

void StudioManager::Fields(engine::FieldVisitor& v) {
    v.Field("cosmeticDisplay", cosmeticDisplay);
    v.Field("nameDisplay", nameDisplay);
    v.Field("cosmeticMeshes", cosmeticMeshes);
    v.Field("cosmeticMaterials", cosmeticMaterials);
    v.Field("cosmeticNames", cosmeticNames);
}

void StudioManager::OnCreate() {
    // Makes the three actions callable by name.
    RegisterMethod("Next", [this] { Next(); });
    RegisterMethod("Previous", [this] { Previous(); });
    RegisterMethod("Exit", [this] { Exit(); });
    if (cosmeticMaterials.size() != cosmeticMeshes.size() || cosmeticNames.size() != cosmeticMeshes.size())
        engine::Log::Warning("StudioManager: the hat lists differ in length (" + std::to_string(cosmeticMeshes.size()) +
                             " models, " + std::to_string(cosmeticMaterials.size()) + " materials, " +
                             std::to_string(cosmeticNames.size()) + " names)");
}

// The models set the count because a hat cannot be shown without one; the cap keeps each number
// within the uint8_t cosmeticId.
int StudioManager::HatCount() const { return std::min<int>(static_cast<int>(cosmeticMeshes.size()), 255); }

void StudioManager::OnStart() {
    int stored = engine::Settings::GetInt("cosmetic", 0);
    // A number from a build with more hats (or a damaged store) names no
    // hat here: show none rather than read past the lists.
    if (stored < 0 || stored > HatCount()) {
        engine::Log::Warning("StudioManager: stored hat " + std::to_string(stored) + " is not one of the " +
                             std::to_string(HatCount()) + " hats; showing none");
        stored = 0;
    }
    cosmeticId = static_cast<uint8_t>(stored);
    DisplayCosmetic(cosmeticId);
}

// Only changes what is shown; cosmeticId is left to the callers. Number 0 hides the model and
// labels it "No hat".
void StudioManager::DisplayCosmetic(int id) {
    engine::Object* display = cosmeticDisplay.Get();
    if (display) display->SetActive(id != 0);
    engine::Text* label = nameDisplay.Get();
    if (id <= 0 || id > HatCount()) {
        if (label) label->text = "No hat";
        return;
    }
    // Hat 1 is entry 0. The range test above covers the models only, so the other two lists are
    // checked separately: a missing material leaves the renderer's current one, a missing name
    // gives an empty label.
    size_t k = static_cast<size_t>(id - 1);
    if (display) {
        if (auto* holder = display->GetComponent<engine::MeshHolder>()) holder->mesh = cosmeticMeshes[k];
        if (auto* renderer = display->GetComponent<engine::Renderer>())
            if (k < cosmeticMaterials.size()) renderer->SetSharedMaterial(cosmeticMaterials[k]);
    }
    if (label) label->text = k < cosmeticNames.size() ? cosmeticNames[k] : std::string();
}

void StudioManager::Next() {
    // Counted as int so that 255 + 1 is 256 and wraps to 0 through the test below. With 5 hats,
    // stepping on from 5 gives 6, which becomes 0.
    int next = cosmeticId + 1;
    cosmeticId = static_cast<uint8_t>(next > HatCount() ? 0 : next);
    DisplayCosmetic(cosmeticId);
}

void StudioManager::Previous() {
    // Stepping back from no hat lands on the last one: with 5 hats, 0 goes to 5.
    cosmeticId = static_cast<uint8_t>(cosmeticId == 0 ? HatCount() : cosmeticId - 1);
    DisplayCosmetic(cosmeticId);
}

void StudioManager::OnUpdate() {
    float drag = TouchButton::cameraDrag_x;
    if (drag == 0) return;
    // Orbits the world origin about the vertical axis, so the display model is expected to stand
    // there.
    if (engine::Camera* camera = engine::Camera::Main())
        camera->GetObject()->GetTransform().RotateAround(engine::Vector3{0, 0, 0}, engine::Vector3{0, 1, 0}, drag);
}

void StudioManager::Exit() {
    // The choice is written and saved before the scene change is requested.
    engine::Settings::SetInt("cosmetic", cosmeticId);
    engine::Settings::Save();
    engine::SceneManager::LoadScene("hub");
}
