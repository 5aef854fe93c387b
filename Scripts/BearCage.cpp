/*
 * Runs one cage from the hit that opens it to the closing of the results panel. A trigger contact
 * goes through CanOpen to Open, which stops the timer, stores the freed flag, raises the saved
 * counters, fills the panel and binds its buttons to EndGame and TurnOff. OnStart reads the stored
 * flag on a later load to show the cage as emptied. UI keeps the panel between calls, and CanOpen
 * refuses a hit while that panel is active.
 */
#include "Scripts/BearCage.h"

#include <cstdlib>

#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GameData.h"
#include "Scripts/GameManager.h"
#include "Scripts/HubManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/TouchButton.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(BearCage);

using engine::Log;
using engine::Object;
using engine::Settings;

namespace {

// More than 124 coins of the run open a cage without a key.
constexpr int kCoinsToOpen = 125;

// Null in, null out: a panel line that is missing or has no Text is skipped by SetText and Append.
engine::Text* TextOf(Object* o) { return o ? o->GetComponent<engine::Text>() : nullptr; }

void SetText(Object* o, const std::string& text) {
    if (engine::Text* label = TextOf(o)) label->text = text;
}

void Append(Object* o, const std::string& text) {
    if (engine::Text* label = TextOf(o)) label->text += text;
}

void Bind(Object* button, std::function<void()> handler) {
    if (auto* touch = button ? button->GetComponent<TouchButton>() : nullptr) touch->onClick = std::move(handler);
}

}  // namespace

void BearCage::Fields(engine::FieldVisitor& v) {
    int level = Level;
    int id = bearID;
    v.Field("Level", level, {0, 255});
    // An id past the tables of names and gold times is refused on load.
    v.Field("bearID", id, {0, HubManager::kBearCount - 1});
    // The limit of 255 on Level and the id limit above keep both values within a byte, so
    // narrowing them loses nothing.
    Level = static_cast<uint8_t>(level);
    bearID = static_cast<uint8_t>(id);
    v.Field("key", key);
    v.Field("transparentCage", transparentCage);
}

void BearCage::OnCreate() {
    // The registered strings are separate from the method names: renaming a method does not rename
    // what it is called by here.
    RegisterMethod("EndGame", [this] { EndGame(); });
    RegisterMethod("TurnOff", [this] { TurnOff(); });
    RegisterMethod("HideBear", [this] { HideBear(); });
}

// Id 3 on level 2 gives "bear32". BoardSticker builds the same key by itself, so a change of
// format has to be made in both, and it would orphan flags already saved.
std::string BearCage::FreedKey() const { return "bear" + std::to_string(bearID) + std::to_string(Level); }

void BearCage::OnStart() {
    // Only the look changes for a bear freed earlier. CanOpen does not read this flag, so the
    // emptied cage can be opened again for a better time.
    if (Settings::GetInt(FreedKey(), 0) != 1) return;
    Object* self = GetObject();
    if (Object* bear = self->Child(0)) bear->SetActive(false);
    if (Object* cage = self->Child(1))
        for (int i = 0; i < 2; ++i)
            if (auto* renderer = cage->Child(i) ? cage->Child(i)->GetComponent<engine::Renderer>() : nullptr)
                renderer->SetSharedMaterial(transparentCage);
}

bool BearCage::CanOpen(Object* hit) const {
    if (!hit->CompareTag("PlayerAttack")) return false;
    if (CinematicManager::Running()) return false;
    // The results panel is up: this cage was just opened.
    if (Object* panel = UI.Get(); panel && panel->ActiveSelf()) return false;
    if (key) {
        Object* player = Object::Find("Player");
        auto* controller = player ? player->GetComponent<PlayerController>() : nullptr;
        // Holding some key is not enough: its id must equal this cage's bearID.
        return controller && controller->gotKey && controller->IDKey == bearID;
    }
    // The coins are compared, not spent: 125 opens the cage, 124 does not.
    return GameManager::coinCount >= kCoinsToOpen;
}

void BearCage::OnTriggerEnter(engine::Collider& other) {
    if (CanOpen(other.GetObject())) Open();
}

void BearCage::Open() {
    GameManager* gm = GameManager::instance.Get();
    // Stopped before the time is read further down, so the panel and the saved best use the moment
    // of opening.
    if (gm) gm->StopTimer();
    // Must be read before the write below, or each opening would look like a repeat and the
    // counters would never rise.
    const bool alreadyFreed = Settings::GetInt(FreedKey(), 0) == 1;
    Settings::SetInt(FreedKey(), 1);

    Object* self = GetObject();
    if (Object* cage = self->Child(1))
        if (auto* animation = cage->GetComponent<engine::LegacyAnimation>()) {
            animation->SetEnabled(true);
            animation->Play();
        }
    if (Object* bear = self->Child(0))
        if (auto* animator = bear->GetComponent<engine::Animator>()) animator->SetTrigger("open");

    // A bear freed before counts once: opening its cage again must not
    // inflate the progress that opens the hub's barriers.
    if (!alreadyFreed) {
        GameData* data = GameData::Instance();
        data->SetBear(engine::math::SaturatingAdd(data->GetBear(), 1));
        // A level outside 1 to 4 raises the overall count alone.
        switch (Level) {
            case 1: data->SetBearlevel1(engine::math::SaturatingAdd(data->GetBearlevel1(), 1)); break;
            case 2: data->SetBearlevel2(engine::math::SaturatingAdd(data->GetBearlevel2(), 1)); break;
            case 3: data->SetBearlevel3(engine::math::SaturatingAdd(data->GetBearlevel3(), 1)); break;
            case 4: data->SetBearlevel4(engine::math::SaturatingAdd(data->GetBearlevel4(), 1)); break;
            default: break;
        }
    }

    // A timer that never started (-1) reads as no time at all.
    const int32_t timer = std::max<int32_t>(GameManager::timer, 0);
    const int32_t coins = GameManager::coinCount;
    // Both tables are indexed unchecked; the range given to bearID in Fields is what keeps the
    // index inside them.
    const std::string& name = HubManager::bearNames[bearID];
    const int32_t gold = HubManager::goldTimes[bearID];

    // Looked up below this manager first, then by full path when there is no manager or it lacks
    // the panel.
    Object* panel = gm ? gm->GetObject()->FindChild("Canvas/End Game") : nullptr;
    if (!panel) panel = Object::Find("GameManager/Canvas/End Game");
    // CanOpen and TurnOff work on this reference; without a panel it is empty and no longer holds
    // back further hits.
    UI = panel;
    if (panel) {
        panel->SetActive(true);
        SetText(panel->FindChild("Bear Text/Text"), "You freed " + name + " !");
        SetText(panel->Child(1), "Time : " + GameManager::SecondToTime(timer));
        // With a gold time of 90 and a run of 75 the sign is "-" and the difference 15; a run of
        // exactly 90 shows "+" and a difference of 0.
        SetText(panel->Child(2), "Gold Time : " + GameManager::SecondToTime(gold) + " (" + (timer < gold ? "-" : "+") +
                                     GameManager::SecondToTime(std::abs(timer - gold)) + ")");
        SetText(panel->Child(3), "Coin collected : " + std::to_string(coins));
    } else {
        Log::Warning("BearCage: no results panel 'GameManager/Canvas/End Game'");
    }

    const std::string bestKey = "bestTime" + std::to_string(bearID);
    // Zero stands for no best yet, so a first positive time is kept. With 80 stored, 75 replaces
    // it and another 80 does not.
    const int32_t best = Settings::GetInt(bestKey, 0);
    // Without a time there is nothing to compare or to keep.
    if (GameManager::timer > 0 && (best <= 0 || best > timer)) {
        Settings::SetInt(bestKey, timer);
        // Appended to the line set above, so it has to come after SetText, which would overwrite
        // it.
        if (panel) Append(panel->Child(1), " (new best !)");
    }
    GameData* data = GameData::Instance();
    // One best for all cages, unlike the best time, which is stored per bear id.
    if (data->GetBestCoin() < coins) {
        data->SetBestCoin(coins);
        if (panel) Append(panel->Child(3), " (new best !)");
    }

    if (Object* buttons = panel ? panel->FindChild("Buttons") : nullptr) {
        // The panel is shared, so each opening points its buttons at the cage just opened; TurnOff
        // then hides the right one.
        Bind(buttons->Child(0), [this] { EndGame(); });
        Bind(buttons->Child(2), [this] { TurnOff(); });
    }

    Log::Info("Bear freed: " + name + " (level " + std::to_string(Level) + ")");
    // Logged last so that the lines include any "new best" suffix.
    if (panel)
        for (Object* line : {panel->FindChild("Bear Text/Text"), panel->Child(1), panel->Child(2), panel->Child(3)})
            if (engine::Text* label = TextOf(line)) Log::Info("Results: " + label->text);
    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->LogEvent("bear_freed", {{"bear_name", name}, {"level", std::to_string(Level)}});
}

void BearCage::EndGame() { engine::SceneManager::LoadScene("hub"); }

// Play goes on, and so does the level's time: a bear freed later is timed
// by the play until then, the time this panel was up left out.
void BearCage::TurnOff() {
    if (Object* panel = UI.Get()) panel->SetActive(false);
    if (GameManager* gm = GameManager::instance.Get()) gm->ResumeTimer();
    HideBear();
}

// Deactivates the cage's own object, and with it the bear and the bars, which are its children.
void BearCage::HideBear() { GetObject()->SetActive(false); }
