/*
 * Decides at the start of a level between its intro cinematic and immediate play, by a stored flag
 * for each level id. Both ways lead to BeginPlay, directly or as the callback given to the
 * cinematic queue.
 */
#include "Scripts/LevelIntro.h"

#include "PelliorSDK/AdManager.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GameManager.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"

BW_REGISTER_COMPONENT(LevelIntro);

using engine::Log;
using engine::Object;

namespace {
// The level's play begins: the interface shows and an interstitial may come.
void BeginPlay() {
    if (GameManager* gm = GameManager::instance.Get())
        if (Object* ui = gm->playerUI.Get()) ui->SetActive(true);
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(AdManager::AdType::Interstitial, "ChangeScene");
}
}  // namespace

void LevelIntro::Fields(engine::FieldVisitor& v) {
    v.Field("id", id, {0, 99});
    v.Field("introCinematic", introCinematic);
}

void LevelIntro::OnStart() {
    Object* owner = Object::Find("GameManager");
    manager = owner ? owner->GetComponent<CinematicManager>() : nullptr;
    // Level 2 uses the key "intro_level_2"; a value other than 0 means the intro was shown.
    const std::string key = "intro_level_" + std::to_string(id);
    if (engine::Settings::GetInt(key, 0) != 0) {
        BeginPlay();
        return;
    }
    CinematicManager* player = manager.Get();
    // This way out does not store the flag, so the intro is still due on the next visit.
    if (!player) {
        Log::Warning("LevelIntro: no cinematic manager on GameManager; level " + std::to_string(id) +
                     " starts without its intro");
        BeginPlay();
        return;
    }
    if (GameManager* gm = GameManager::instance.Get())
        if (Object* ui = gm->playerUI.Get()) ui->SetActive(false);
    Log::Info("Level " + std::to_string(id) + ": intro cinematic");
    player->StartCinematicQueue(introCinematic, [] { BeginPlay(); });
    // Stored once the queue is started, not when it ends: a player who leaves midway does not get
    // the intro again.
    engine::Settings::SetInt(key, 1);
}
