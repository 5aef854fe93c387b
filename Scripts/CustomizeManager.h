#pragma once
// The customising stand of the hub: entering parks the bear in front of a
// fixed camera and opens the studio interface; a tapped item is previewed at
// once, a locked one asks for a rewarded ad that unlocks it; leaving keeps
// the unlocked previews as the worn items and saves them.
#include <memory>
#include <string>
#include <vector>

#include "Scripts/CosmeticDataSO.h"
#include "Scripts/PlayerCosmeticDataSO.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class CosmeticButton;

class CustomizeManager : public engine::Component {
public:
    // Asset names, from scene data.
    std::string dataSOName = "CosmeticData";
    std::string playerCosmeticDataSOName = "PlayerCosmeticData";
    std::shared_ptr<CosmeticDataSO> dataSO;
    std::shared_ptr<PlayerCosmeticDataSO> playerCosmeticDataSO;
    engine::ObjectRef studioUI;
    // 0 hats, 1 clothes, 2 skins.
    std::vector<engine::ObjectRef> contents;
    std::vector<engine::TemplateRef> buttonPrefab;

    // The previewed items: entries of the shared catalogue, so an unlock
    // reaches the preview too. Null or an empty name: no preview.
    CosmeticData* prev_headCosmetic = nullptr;
    CosmeticData* prev_bodyCosmetic = nullptr;
    CosmeticData* pre_skin = nullptr;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void ButtonOnclick(CosmeticData& data, CosmeticButton* button);
    void Save();

private:
    CosmeticData*& PreviewOf(CosmeticType type);
    void BuildList(std::vector<CosmeticData>& items, size_t category);
};
