/*
 * Fills the shared "Start Level" popup for one level, then runs a timed launch that ends in a
 * scene load. EnablePopup hands the popup's GO button to StartPlateform, which switches cameras,
 * starts the pad's animation and schedules PropulsePlayer and LoadLevel. The static animateActive
 * is shared by the pads: StartPlateform sets it, LoadLevel clears it, and EnablePopup does nothing
 * in between.
 */
#include "Scripts/LaunchPlateform.h"

#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/EngineLifetime.h"
#include "Scripts/GameData.h"
#include "Scripts/GameManager.h"
#include "Scripts/HubManager.h"
#include "Scripts/PlayerController.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(LaunchPlateform);

using engine::Log;
using engine::Object;
using engine::Vector3;

namespace {

void Show(Object* o, bool show) {
    if (o) o->SetActive(show);
}

// A null object, or one without a Text component, is passed over, so callers can hand in the
// result of a lookup unchecked.
void SetText(Object* o, const std::string& text) {
    if (auto* label = o ? o->GetComponent<engine::Text>() : nullptr) label->text = text;
}

// The popup is hidden between openings, so it is looked up from its root.
Object* StartLevelPopup() {
    Object* hubUI = Object::Find("Hub UI");
    return hubUI ? hubUI->FindChild("Start Level") : nullptr;
}

// The manager's instance comes first; the search by full path serves only when there is no
// instance.
Object* PlayerUI() {
    GameManager* gm = GameManager::instance.Get();
    return gm ? gm->GetObject()->FindChild("Canvas/Player UI") : Object::Find("GameManager/Canvas/Player UI");
}

// Used at the opening of the popup and again at launch, so that the bear starts one unit above the
// pad's origin with its earlier speed gone.
void PutPlayerAbove(Object* pad) {
    Object* player = Object::Find("Player");
    if (!player) {
        Log::Warning("LaunchPlateform: no Player to place on " + pad->Path());
        return;
    }
    player->GetTransform().SetPosition(pad->GetTransform().Position() + Vector3(0, 1, 0));
    if (auto* controller = player->GetComponent<PlayerController>()) controller->StopVelocity();
}

// Eight rows after the hidden template, reused from an earlier opening.
void FillBearTable(Object* content, int32_t level) {
    Object* rowTemplate = content->Child(0);
    if (!rowTemplate) {
        Log::Warning("LaunchPlateform: the bear table has no row template");
        return;
    }
    rowTemplate->SetActive(false);
    // Child 0 is the template, so the rows number one less than the children. A failed copy leaves
    // the function, as the count would otherwise never be reached and the loop never end.
    while (content->ChildCount() - 1 < HubManager::kBearCount)
        if (!Object::Instantiate(rowTemplate, content)) return;
    // Runs from the last child down, so that taking one out does not shift the indexes still to
    // visit.
    for (int i = content->ChildCount() - 1; i > HubManager::kBearCount; --i) {
        Object* extra = content->Child(i);
        extra->SetParent(nullptr, false);
        Object::Destroy(extra);
    }
    // Bear i has the row at child i + 1, past the template. The freed flag's key joins bear and
    // level: bear 3 of level 2 is read from "bear32", and only the value 1 counts as freed.
    for (int i = 0; i < HubManager::kBearCount; ++i) {
        Object* row = content->Child(i + 1);
        row->SetActive(true);
        const std::string id = std::to_string(i);
        const bool freed = engine::Settings::GetInt("bear" + id + std::to_string(level), 0) == 1;
        SetText(row->Child(0), freed ? HubManager::bearNames[i] : "???");
        // A bear with no stored time, or with a negative one, shows as zero.
        SetText(row->Child(1), GameManager::SecondToTime(std::max(0, engine::Settings::GetInt("bestTime" + id, 0))));
        SetText(row->Child(2), GameManager::SecondToTime(HubManager::goldTimes[i]));
    }
}

}  // namespace

void LaunchPlateform::Fields(engine::FieldVisitor& v) {
    v.Field("levelName", levelName);
    v.Field("ID", ID, {0, 99});
    v.Field("img", img);
}

void LaunchPlateform::OnCreate() {
    // The flag is static and outlives the pad, so a launch cut short by shutdown would otherwise
    // leave it set.
    EngineLifetime::AtShutdown(&animateActive, [] { animateActive = false; });
    // StartPlateform schedules PropulsePlayer and LoadLevel by these strings; a name changed here
    // has to change there too.
    RegisterMethod("EnablePopup", [this] { EnablePopup(); });
    RegisterMethod("StartPlateform", [this] { StartPlateform(); });
    RegisterMethod("PropulsePlayer", [this] { PropulsePlayer(); });
    RegisterMethod("LoadLevel", [this] { LoadLevel(); });
}

void LaunchPlateform::EnablePopup() {
    if (animateActive) return;
    Object* popup = StartLevelPopup();
    if (!popup) {
        Log::Warning("LaunchPlateform " + GetObject()->Path() + ": no 'Hub UI/Start Level' popup");
        return;
    }
    popup->SetActive(true);
    // The table goes by ID, while the title, the count and the scene to load go by levelName. The
    // two fields are set separately and must describe the same level.
    if (Object* content = popup->FindChild("Middle/BearInfo Table/Viewport/Content")) FillBearTable(content, ID);
    PutPlayerAbove(GetObject());

    GameData* data = GameData::Instance();
    int32_t count = 0;
    std::string title;
    // Another levelName leaves the title empty and the count at 0, shown as "0/8".
    if (levelName == "level_1") count = data->GetBearlevel1(), title = "Level 1";
    else if (levelName == "level_2") count = data->GetBearlevel2(), title = "Level 2";
    else if (levelName == "level_3") count = data->GetBearlevel3(), title = "Level 3";
    else if (levelName == "level_4") count = data->GetBearlevel4(), title = "Level 4";

    if (Object* preview = popup->FindChild("Middle/Preview"))
        if (auto* image = preview->GetComponent<engine::Image>()) image->sprite = img;
    SetText(popup->FindChild("Header/Title"), title);
    if (Object* process = popup->FindChild("Header/Process"))
        if (auto* bar = process->GetComponent<engine::Slider>()) bar->SetValue(static_cast<float>(count));
    SetText(popup->FindChild("Header/Process/txtProcess"), std::to_string(count) + "/8");

    if (Object* go = popup->FindChild("Bottom/GO"))
        if (auto* button = go->GetComponent<engine::Button>()) {
            // The popup serves whichever pad opened it last. Without emptying both lists, GO could
            // still start the launch of a pad that opened it earlier.
            button->onClick.Clear();
            button->onClickCalls.clear();
            goBinding_ = button->onClick.Subscribe([this] { StartPlateform(); });
        }
    if (Object* cancel = popup->FindChild("Bottom/Cancel"))
        if (auto* button = cancel->GetComponent<engine::Button>()) {
            // The handler runs at a later tap, when the popup may be gone, so it keeps a reference
            // and not a bare pointer; Show skips a null object.
            engine::ObjectRef popupRef = popup;
            cancelBinding_ = button->onClick.Subscribe([popupRef] {
                Show(PlayerUI(), true);
                Show(popupRef.Get(), false);
            });
        }
    // Cancel brings this interface back; StartPlateform leaves it hidden for the launch.
    Show(PlayerUI(), false);
    Log::Info("Launch pad " + levelName + ": Start Level popup, " + std::to_string(count) + "/8 bears");
}

void LaunchPlateform::StartPlateform() {
    Show(StartLevelPopup(), false);
    // The music lives on the main camera, and its fade looks for it among
    // the cameras that are on: it starts before that camera is switched off.
    if (GameManager* gm = GameManager::instance.Get()) gm->SwitchMusic(0);
    if (engine::Camera* main = engine::Camera::Main()) main->SetEnabled(false);
    // The launch camera is found by position, as the pad's fourth child, so the order of the
    // children in the scene matters.
    if (Object* own = GetObject()->Child(3)) {
        own->SetActive(true);
        if (auto* cam = own->GetComponent<engine::Camera>()) cam->SetEnabled(true);
    }
    animateActive = true;
    if (auto* animation = GetObject()->GetComponent<engine::LegacyAnimation>()) {
        animation->SetEnabled(true);
        animation->Play();
    }
    if (auto* sound = GetObject()->GetComponent<engine::AudioSource>()) sound->Play();
    PutPlayerAbove(GetObject());
    // Both delays count from this call: the throw comes at 3.2 seconds and the load at 4.5, which
    // leaves 1.3 seconds of flight in view.
    Invoke("PropulsePlayer", 3.2f);
    Invoke("LoadLevel", 4.5f);
    Log::Info("Launch pad " + levelName + ": launch");
}

void LaunchPlateform::PropulsePlayer() {
    Object* player = Object::Find("Player");
    if (!player) return;
    // The jump is made at once and in world space, so the bear's own rotation does not bend it:
    // from height 3 it goes to 53, and the dash then carries it on upwards.
    player->GetTransform().Translate({0, 50, 0}, engine::Space::World);
    if (auto* controller = player->GetComponent<PlayerController>()) controller->SetDash({0, 50, 0});
}

void LaunchPlateform::LoadLevel() {
    // Cleared before the scene check, so that a missing scene does not block the popups; being
    // static, the flag would also stay set across the scene load.
    animateActive = false;
    if (!engine::SceneManager::HasScene(levelName)) {
        Log::Error("LaunchPlateform " + GetObject()->Path() + ": no scene named '" + levelName + "'");
        return;
    }
    engine::SceneManager::LoadScene(levelName);
    // Reached only when the scene exists. For "level_2" the event is "start_level_level_2".
    if (FirebaseManager* analytics = FirebaseManager::Instance()) analytics->LogEvent("start_level_" + levelName);
}
