#include "Scripts/CustomizeManager.h"

#include <cmath>

#include "PelliorSDK/AdManager.h"
#include "Scripts/CameraController.h"
#include "Scripts/CosmeticButton.h"
#include "Scripts/CosmeticPlayer.h"
#include "Scripts/DodoraTooltip.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/SaveDataJson.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Controls.h"

BW_REGISTER_COMPONENT(CustomizeManager);

using engine::Object;
using engine::Quaternion;
using engine::Vector3;

namespace {

bool HasPreview(const CosmeticData* preview) { return preview && !preview->name.empty(); }

void SetPlayerUI(bool visible) {
    if (GameManager* gm = GameManager::instance.Get())
        if (Object* ui = gm->playerUI.Get()) ui->SetActive(visible);
}

// How much farther from the bear, how much higher, and how far down the
// stand's camera looks on a tall screen.
constexpr float kTallStandBack = 1.8f;
constexpr float kTallStandRise = 0.15f;
constexpr float kTallStandPitch = 33;

CameraController* MainCameraController() {
    engine::Camera* camera = engine::Camera::Main();
    return camera ? camera->GetObject()->GetComponent<CameraController>() : nullptr;
}

}  // namespace

void CustomizeManager::Fields(engine::FieldVisitor& v) {
    v.Field("dataSO", dataSOName);
    v.Field("playerCosmeticDataSO", playerCosmeticDataSOName);
    v.Field("studioUI", studioUI);
    v.Field("contents", contents);
    v.Field("buttonPrefab", buttonPrefab);
}

void CustomizeManager::OnCreate() {
    dataSO = CosmeticDataSO::Shared(dataSOName);
    playerCosmeticDataSO = PlayerCosmeticDataSO::Shared(playerCosmeticDataSOName);
    RegisterMethod("Save", [this] { Save(); });
}

void CustomizeManager::OnStart() {
    BuildList(dataSO->headCosmetic, 0);
    BuildList(dataSO->cloth, 1);
    BuildList(dataSO->skin, 2);
}

void CustomizeManager::BuildList(std::vector<CosmeticData>& items, size_t category) {
    Object* container = category < contents.size() ? contents[category].Get() : nullptr;
    const engine::TemplateRef* tpl = category < buttonPrefab.size() ? &buttonPrefab[category] : nullptr;
    if (!container || !tpl || !*tpl) {
        if (!items.empty())
            engine::Log::Error("CustomizeManager on '" + GetObject()->Name() + "': no container or button template for list " +
                               std::to_string(category) + "; its items get no buttons");
        return;
    }
    for (CosmeticData& item : items) {
        Object* copy = Object::Instantiate(*tpl, container);
        if (!copy) continue;
        // Named after its item, so that the button of each item has a path.
        copy->SetName(item.name);
        copy->SetActive(true);
        CosmeticButton* cosmeticButton = copy->GetComponent<CosmeticButton>();
        if (cosmeticButton) cosmeticButton->InitUI(item.mesh, item.material, item.isUnlock);
        engine::Button* button = copy->GetComponent<engine::Button>();
        if (!button) {
            engine::Log::Error("CustomizeManager: button template '" + tpl->name + "' has no Button");
            continue;
        }
        button->onClick.Clear();
        button->onClickCalls.clear();
        CosmeticData* data = &item;
        button->onClick.Add([this, data, cosmeticButton] { ButtonOnclick(*data, cosmeticButton); });
    }
}

void CustomizeManager::OnTriggerEnter(engine::Collider& other) {
    Object* player = other.GetObject();
    if (!player->CompareTag("Player")) return;
    const Vector3 seat{-29, 1.5f, -14}, eye{-31, 2, -17};
    player->GetTransform().SetPositionAndRotation(seat, Quaternion::Euler(Vector3{0, -140, 0}));
    if (PlayerController* controller = player->GetComponentInParent<PlayerController>()) controller->StopVelocity();
    if (Object* ui = studioUI.Get()) ui->SetActive(true);
    SetPlayerUI(false);
    // The companion's hint to step in is done; at the wide framing its
    // bubble would stand over the bear's head.
    if (DodoraTooltip* tip = DodoraTooltip::instance.Get()) tip->HideTooltip();
    if (CameraController* cam = MainCameraController()) cam->mode = CameraController::CameraMode::Wait;
    // The wide picture shows the bear to the left of the items; a tall one is
    // too narrow for that and would cut the bear off at its edge: there the
    // camera looks straight at the bear, which stands above the items.
    // It stands farther back along the same line and looks down past the
    // bear, so that the whole bear, from its feet on the stand's disc to its
    // hat, fits above the stand's title, tabs and items.
    Vector3 from = eye;
    float pitch = 12, yaw = 51;
    if (engine::Platform::ScreenHeight() > engine::Platform::ScreenWidth()) {
        yaw = std::atan2(seat.x - eye.x, seat.z - eye.z) * engine::math::Rad2Deg;
        from = seat + (eye - seat) * kTallStandBack + Vector3{0, kTallStandRise, 0};
        pitch = kTallStandPitch;
    }
    if (engine::Camera* camera = engine::Camera::Main())
        camera->GetObject()->GetTransform().SetPositionAndRotation(from, Quaternion::Euler(Vector3{pitch, yaw, 0}));
}

CosmeticData*& CustomizeManager::PreviewOf(CosmeticType type) {
    switch (type) {
        case CosmeticType::Cloth: return prev_bodyCosmetic;
        case CosmeticType::Skin: return pre_skin;
        case CosmeticType::Head_Cosmetic: break;
    }
    return prev_headCosmetic;
}

void CustomizeManager::ButtonOnclick(CosmeticData& data, CosmeticButton* button) {
    if (!data.isUnlock) {
        // The catalogue and the button are held by handle and shared owner:
        // the reward may come after the stand's scene has gone.
        std::shared_ptr<CosmeticDataSO> catalogue = dataSO;
        engine::Ref<CosmeticButton> buttonRef = button;
        CosmeticData* item = &data;
        auto onRewarded = [catalogue, buttonRef, item] {
            // Asked for first: a save component made now loads the files,
            // which must not undo the unlock below.
            SaveDataJson* save = SaveDataJson::Instance();
            item->isUnlock = true;
            if (CosmeticButton* b = buttonRef.Get()) b->InitUI(item->mesh, item->material, item->isUnlock);
            save->SaveToJsonFileCosmetic();
        };
        if (AdManager* ads = AdManager::Instance())
            ads->ShowReward(onRewarded, "custom");
        else
            engine::Log::Warning("CustomizeManager: no ad manager; '" + data.name + "' stays locked");
    }
    CosmeticData*& preview = PreviewOf(data.type);
    CosmeticPlayer* player = CosmeticPlayer::Instance();
    if (!HasPreview(preview) || preview->name != data.name) {
        player->ChangeModel(data.type, data.mesh, data.material);
        preview = &data;
    } else {
        player->ChangeModel(data.type, std::string(), data.material);
        preview = nullptr;
    }
}

void CustomizeManager::Save() {
    PlayerCosmeticDataSO& worn = *playerCosmeticDataSO;
    struct Category {
        CosmeticType type;
        CosmeticData* preview;
        std::string* wornName;
    };
    for (const Category& c : {Category{CosmeticType::Head_Cosmetic, prev_headCosmetic, &worn.headCosmeticName},
                              Category{CosmeticType::Cloth, prev_bodyCosmetic, &worn.bodyCosmeticName},
                              Category{CosmeticType::Skin, pre_skin, &worn.skinName}}) {
        if (!HasPreview(c.preview)) continue;
        if (c.preview->isUnlock) {
            *c.wornName = c.preview->name;
            continue;
        }
        CosmeticPlayer* player = CosmeticPlayer::Instance();
        if (c.type != CosmeticType::Skin) {
            player->ChangeModel(c.type, std::string(), std::string());
            continue;
        }
        // A bear with no skin material at all looks broken: the stored skin
        // (what it wears again after the next load) comes back, and on a
        // first run the bear's own.
        CosmeticData* stored = c.wornName->empty() ? nullptr : dataSO->GetData(*c.wornName, CosmeticType::Skin);
        player->ChangeModel(CosmeticType::Skin, std::string(),
                            stored ? stored->material : player->DefaultSkinMaterial());
    }
    if (Object* ui = studioUI.Get()) ui->SetActive(false);
    SetPlayerUI(true);
    if (CameraController* cam = MainCameraController()) cam->mode = CameraController::CameraMode::Free;
    SaveDataJson::Instance()->SaveSOToJsonPlayer();
}
