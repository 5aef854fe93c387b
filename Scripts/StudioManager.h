#pragma once
// The hat viewer: pages through a fixed ring of hats on a display model
// (0 is no hat), turns the camera around it by dragging, and stores the
// chosen hat's number under "cosmetic" when left.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Text;
}

class StudioManager : public engine::Component {
public:
    uint8_t cosmeticId = 0;
    engine::ObjectRef cosmeticDisplay;
    engine::Ref<engine::Text> nameDisplay;
    // Hat k is entry k - 1 of each list.
    std::vector<std::string> cosmeticMeshes;
    std::vector<std::string> cosmeticMaterials;
    std::vector<std::string> cosmeticNames;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void Next();
    void Previous();
    void Exit();
    void DisplayCosmetic(int id);

private:
    // The ring's size: the models (at most 255, the largest stored number).
    int HatCount() const;
};
