#include "Scripts/CosmeticPlayer.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"

BW_REGISTER_COMPONENT(CosmeticPlayer);

namespace {

// The worn head of a skin's mesh: the mesh of that name with this ending.
constexpr const char* kWornHeadSuffix = "_bare";

// A hat or clothes slot is shown exactly while it holds a model, so an empty
// slot is not an invisible object on the bear.
void SetMesh(CosmeticPlayer::Part& part, const std::string& mesh) {
    if (engine::MeshHolder* holder = part.mesh.Get()) holder->mesh = mesh;
    if (engine::Object* o = part.object.Get()) o->SetActive(!mesh.empty());
}

void SetMaterial(CosmeticPlayer::Part& part, const std::string& material) {
    engine::Renderer* renderer = part.renderer.Get();
    if (!renderer) return;
    if (material.empty())
        renderer->SetSharedMaterial(std::shared_ptr<engine::Material>());
    else
        renderer->SetSharedMaterial(material);
}

}  // namespace

void CosmeticPlayer::Fields(engine::FieldVisitor& v) {
    v.Field("cosmeticData", cosmeticDataName);
    v.Field("cosmeticPlayerData", cosmeticPlayerDataName);
}

void CosmeticPlayer::OnCreate() {
    cosmeticData = CosmeticDataSO::Shared(cosmeticDataName);
    cosmeticPlayerData = PlayerCosmeticDataSO::Shared(cosmeticPlayerDataName);
    auto find = [&](const char* path, Part& part) {
        engine::Object* o = GetObject()->FindChild(path);
        if (!o) {
            engine::Log::Warning("CosmeticPlayer on '" + GetObject()->Name() + "': no '" + path + "'");
            return;
        }
        part.object = o;
        part.mesh = o->GetComponent<engine::MeshHolder>();
        part.renderer = o->GetComponent<engine::Renderer>();
    };
    find("bear/head", head);
    find("bear/head/cosmetic", head_cosmetic);
    find("bear/body", body);
    find("bear/body/cosmetic", body_cosmetic);
    find("bear/foot_l", foot_l);
    find("bear/foot_r", foot_r);
    find("bear/hand_l", hand_l);
    find("bear/hand_r", hand_r);
    for (auto [path, part] : {std::pair{"bear/head/ear_l", &ear_l}, std::pair{"bear/head/ear_r", &ear_r}})
        if (GetObject()->FindChild(path)) find(path, *part);
    if (engine::Renderer* renderer = body.renderer.Get())
        if (std::shared_ptr<engine::Material> skin = renderer->SharedMaterial()) defaultSkin_ = skin->name;
}

void CosmeticPlayer::OnStart() {
    const PlayerCosmeticDataSO& worn = *cosmeticPlayerData;
    if (!worn.headCosmeticName.empty())
        if (CosmeticData* item = cosmeticData->GetData(worn.headCosmeticName, CosmeticType::Head_Cosmetic))
            ChangeModel(CosmeticType::Head_Cosmetic, item->mesh, item->material);
    if (!worn.bodyCosmeticName.empty())
        if (CosmeticData* item = cosmeticData->GetData(worn.bodyCosmeticName, CosmeticType::Cloth))
            ChangeModel(CosmeticType::Cloth, item->mesh, item->material);
    if (!worn.skinName.empty())
        if (CosmeticData* item = cosmeticData->GetData(worn.skinName, CosmeticType::Skin))
            ChangeModel(CosmeticType::Skin, item->mesh, item->material);
}

void CosmeticPlayer::ChangeModel(CosmeticType part, const std::string& mesh, const std::string& material) {
    switch (part) {
        case CosmeticType::Cloth:
            SetMesh(body_cosmetic, mesh);
            SetMaterial(body_cosmetic, material);
            break;
        case CosmeticType::Skin:
            // A skin's mesh is its head as its button shows it, ears and all;
            // worn, the bear's own ears stand apart, so the head takes the
            // same face without them (a panda's eye patches).
            if (!mesh.empty()) SetMesh(head, mesh + kWornHeadSuffix);
            for (Part* p : {&head, &ear_l, &ear_r, &body, &hand_l, &hand_r, &foot_l, &foot_r}) SetMaterial(*p, material);
            break;
        case CosmeticType::Head_Cosmetic:
            SetMesh(head_cosmetic, mesh);
            SetMaterial(head_cosmetic, material);
            break;
    }
}
