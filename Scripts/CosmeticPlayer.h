#pragma once
// Dresses the bear's model: a hat on "bear/head/cosmetic", clothes on
// "bear/body/cosmetic" and a skin material on the six body parts. When it
// starts it wears what the worn asset names.
#include <memory>
#include <string>

#include "Scripts/CosmeticDataSO.h"
#include "Scripts/PlayerCosmeticDataSO.h"
#include "Scripts/Singleton.h"
#include "engine/core/Handle.h"

namespace engine {
class MeshHolder;
class Renderer;
}  // namespace engine

class CosmeticPlayer : public Singleton<CosmeticPlayer> {
public:
    struct Part {
        engine::ObjectRef object;
        engine::Ref<engine::MeshHolder> mesh;
        engine::Ref<engine::Renderer> renderer;
    };

    // Asset names, from scene data.
    std::string cosmeticDataName = "CosmeticData";
    std::string cosmeticPlayerDataName = "PlayerCosmeticData";
    std::shared_ptr<CosmeticDataSO> cosmeticData;
    std::shared_ptr<PlayerCosmeticDataSO> cosmeticPlayerData;

    Part head, head_cosmetic, body, body_cosmetic, foot_l, foot_r, hand_l, hand_r;
    // The ears are pieces of their own, so that a skin can colour them apart
    // from the head (the panda's are dark); a model may have none.
    Part ear_l, ear_r;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;

    // An empty mesh hides the hat or clothes (their slot object goes inactive,
    // a model shows it); an empty material clears it. A skin ignores the mesh.
    void ChangeModel(CosmeticType part, const std::string& mesh, const std::string& material);
    // The skin material the bear's body had before any skin was put on.
    const std::string& DefaultSkinMaterial() const { return defaultSkin_; }

private:
    std::string defaultSkin_;
};
