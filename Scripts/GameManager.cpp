/*
 * Runs a scene's play shell around one canvas: settings, coins, level timer, pause menu, options
 * and music. OnCreate publishes the instance and registers the handlers that are called by name;
 * OnStart then looks up the canvas parts by path and applies the stored quality and volume.
 * OnUpdate only waits for the player's first movement to start the timer, which from then on runs
 * on a repeating invoke. The options controls call the same setters as the named messages, and the
 * quality and volume setters also write the store. The coin count and timer are static, so they
 * are reset for each new scene.
 */
#include "Scripts/Teleport.h"
#include "Scripts/GameManager.h"

#include <cmath>

#include "PelliorSDK/AdManager.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/CoinDoor.h"
#include "Scripts/EngineLifetime.h"
#include "Scripts/GameData.h"
#include "Scripts/LanguageManager.h"
#include "Scripts/MenuKeys.h"
#include "Scripts/PlayerController.h"
#include "Scripts/TouchButton.h"
#include "Scripts/UIManager.h"
#include "Scripts/Wait.h"
#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

// Before the hub manager and the level intro, which read the coin label and
// the in-play interface that this manager finds when it starts.
BW_REGISTER_COMPONENT_ORDER(GameManager, -100);

using engine::Log;
using engine::Object;
using engine::Settings;

namespace {

// ChangeLanguage uses the language dropdown's value as an index here, so this order must match the
// order of the dropdown's entries.
const char* const kLanguages[] = {"english", "vietnamese", "chinese", "japanese", "germany"};

// What one quality level changes. When setsResolution is false the resolution column is ignored
// and the light keeps the one it has.
struct QualityRow {
    const char* label;
    engine::LightShadows shadows;
    bool setsResolution;
    engine::ShadowResolution resolution;
    float distance;  // 0: unchanged
    bool projectors;
};

// The index is the stored quality level, 0 to 4; ChangeShadowQuality checks against that 4, so a
// new row needs a new bound there. Projectors are on only at Normal, a level where the sun casts
// no shadows.
const QualityRow kQuality[] = {
    {"Quality : Low", engine::LightShadows::None, false, engine::ShadowResolution::FromQuality, 0, false},
    {"Quality : Normal", engine::LightShadows::None, false, engine::ShadowResolution::FromQuality, 0, true},
    {"Quality : Good", engine::LightShadows::Hard, true, engine::ShadowResolution::Low, 20, false},
    {"Quality : High", engine::LightShadows::Hard, true, engine::ShadowResolution::High, 30, false},
    {"Quality : Ultra", engine::LightShadows::Soft, true, engine::ShadowResolution::VeryHigh, 60, false},
};

// The main camera's source; while that camera is switched off (a launch pad
// hands over to its own view) the object tagged "MainCamera" still has it.
engine::AudioSource* MusicSource() {
    if (engine::Camera* cam = engine::Camera::Main())
        if (auto* source = cam->GetObject()->GetComponent<engine::AudioSource>()) return source;
    // A tagged object without an audio source does not end the search: the callback returns true
    // only once a source is found.
    engine::AudioSource* found = nullptr;
    engine::detail::FirstObject([&](Object* o) {
        if (!o->IsDestroyed() && o->CompareTag("MainCamera")) found = o->GetComponent<engine::AudioSource>();
        return found != nullptr;
    });
    return found;
}

// Accepts null, so callers can pass the result of a path search or an expired reference without a
// check of their own.
void Show(Object* o, bool show) {
    if (o) o->SetActive(show);
}

}  // namespace

// The player interface, the coin label and the quality label are not listed here, because OnStart
// finds them by path.
void GameManager::Fields(engine::FieldVisitor& v) {
    v.Field("inputs", inputs);
    v.Field("pauseMenu", pauseMenu);
    v.Field("waterFilter", waterFilter);
    v.Field("fpsCameraDrag", fpsCameraDrag);
    v.Field("timerDisplay", timerDisplay);
    v.Field("normalAudio", normalAudio);
    v.Field("underwaterAudio", underwaterAudio);
    v.Field("musics", musics);
}

void GameManager::OnCreate() {
    instance = this;
    // The timer is static and would carry the last level's time over; OnUpdate starts counting
    // only from -1.
    timer = -1;
    EngineLifetime::AtShutdown(&instance, &GameManager::ResetStatics);
    // Escape works the menus through their controls, the topmost first.
    MenuKeys::Watch();
    engine::Time::SetVSyncCount(0);
    engine::Time::SetTargetFrameRate(60);

    // The name must match the one used by ScheduleTimer, StopTimer and ResumeTimer. The due time
    // moves on by exactly one second instead of being read from the clock again, so a late count
    // does not shift the remainder that StopTimer works out.
    RegisterMethod("TimerCount", [this] {
        ++timer;
        timerDue_ += 1;
        ShowTime();
    });
    RegisterMethod("Pause", [this] { Pause(); });
    RegisterMethod("RestartLevel", [this] { RestartLevel(); });
    RegisterMethod("GoToHub", [this] { GoToHub(); });
    RegisterMethod("ExitGame", [this] { ExitGame(); });
    RegisterMethod("LoadLevel", [this] { LoadLevel(); });
    RegisterMethod("CancelLevelStart", [this] { CancelLevelStart(); });
    RegisterMethod("ShowOptions", [this] { ShowOptions(); });
    RegisterMethod("StopTimer", [this] { StopTimer(); });
    // Message arguments arrive as text. Text that is not a number is logged and the handler does
    // nothing. The handlers capture this helper by copy because they outlive OnCreate's locals.
    auto floatArg = [](const std::string& text, float& out) {
        if (engine::TextUtil::TryParseFloat(text, out)) return true;
        Log::Warning("GameManager: '" + text + "' is not a number");
        return false;
    };
    RegisterMessage("ChangeShadowQuality", [this, floatArg](const std::string& a) {
        float f;
        if (floatArg(a, f)) ChangeShadowQuality(f);
    });
    RegisterMessage("VolummnMusic", [this, floatArg](const std::string& a) {
        float f;
        if (floatArg(a, f)) VolummnMusic(f);
    });
    RegisterMessage("ChangeLanguage", [this, floatArg](const std::string& a) {
        float f;
        // The cast cuts off the fraction, so 2.9 selects language 2.
        if (floatArg(a, f)) ChangeLanguage(static_cast<int>(f));
    });
    RegisterMessage("SwitchMusic", [this, floatArg](const std::string& a) {
        float f;
        if (floatArg(a, f)) SwitchMusic(static_cast<int>(f));
    });
    // Only the exact texts true and 1 show the timer; anything else, True included, hides it.
    RegisterMessage("ShowTimer", [this](const std::string& a) { ShowTimer(a == "true" || a == "1"); });
    RegisterMessage("ToggleProjectors", [this](const std::string& a) { ToggleProjectors(a == "true" || a == "1"); });
    RegisterRoutine("MusicTransition", [this] { return MusicTransition(); });
}

namespace {

// A level plays with one bear and a camera; other data is said, and plays
// as it is.
void CheckTheCast() {
    const std::string scene = engine::TextUtil::Escaped(engine::SceneManager::ActiveScene().name);
    // The checks only log and never stop the level. A scene with no object tagged Player is not
    // reported.
    if (Object::FindAllWithTag("MainCamera").empty())
        Log::Warning("GameManager: scene '" + scene + "' has no object tagged MainCamera; it plays without one");
    const std::vector<Object*> players = Object::FindAllWithTag("Player");
    if (players.size() > 1)
        Log::Warning("GameManager: scene '" + scene + "' has " + std::to_string(players.size()) +
                     " objects tagged Player ('" + engine::TextUtil::Escaped(players.front()->Path()) +
                     "' first); a level holds one, and these all play");
}

}  // namespace

void GameManager::OnStart() {
    Log::Info("Start...........");
    CheckTheCast();
    Object* self = GetObject();
    // The fade panel starts hidden: found by relative path.
    Teleport::SetTransitionUI(self->FindChild("Canvas/Transition"));
    // The rating panel opens only in the scene with build index 1, while Rate_Us is still 0 and
    // numPlay has reached at least 1.
    if (engine::SceneManager::ActiveScene().buildIndex == 1 && Settings::GetInt("Rate_Us", 0) == 0 &&
        Settings::GetInt("numPlay", 0) >= 1) {
        Log::Info(">>>>>>>>>>>Request rating");
        if (Object* rate = self->FindChild("Canvas/PopupPanelRate")) {
            rate->SetActive(true);
            // Starts at zero size so that the tween has something to grow from.
            rate->GetTransform().SetLocalScale({0, 0, 0});
            engine::Tween::Scale(rate, 1.0f, 0.5f).SetEase(engine::Ease::OutBack);
        }
    }
    // Must be found before ChangeShadowQuality runs below, which writes the level's name into it.
    qualityLabel = self->FindChild("Canvas/Player UI/Pause Menu/Options/Panel/Content/Graphic/Slider/Txtgraphic");
    Object* coinText = self->FindChild("Canvas/Player UI/Coins UI/Text");
    coinUI = coinText ? coinText->GetComponent<engine::Text>() : nullptr;
    // A restart from the open pause menu leaves the underwater mix on, so the new scene goes back
    // to the normal one at once.
    engine::AudioMixer::TransitionTo(normalAudio, 0);
    coinCount = 0;
    playerUI = self->FindChild("Canvas/Player UI");
    // The sun light is looked up in the loaded scene, so the stored level is applied again at each
    // start. Both calls also write their value back, so the defaults, level 1 and full volume, end
    // up in the store.
    ChangeShadowQuality(static_cast<float>(Settings::GetInt("shadows", 1)));
    VolummnMusic(Settings::GetFloat("VolMusic", 1));
}

void GameManager::OnUpdate() {
    const bool cinematicRunning = CinematicManager::Running();
    // Setting the timer to 0 makes this condition false for the rest of the scene, so the count is
    // scheduled once. The label shows 00:00 now and 00:01 a second later.
    if (timer == -1 && !cinematicRunning && PlayerController::isMoving && engine::Time::SinceSceneLoad() > 1.0f) {
        timer = 0;
        ShowTime();
        ScheduleTimer(1.0);
    }
}

void GameManager::OnQuit() {
    if (GameData* data = GameData::Instance()) data->SetMaxHealth(3);
}

void GameManager::SwitchMusic(int id) {
    // The routine reads this only after its fade-out, so a call made during that fade still
    // changes which track follows.
    targetMusic = id;
    StartRoutine("MusicTransition");
}

engine::Routine GameManager::MusicTransition() {
    engine::AudioSource* source = MusicSource();
    if (!source) {
        Log::Warning("GameManager: the main camera has no audio source for the music");
        co_return;
    }
    // The routine waits across frames, and the source can be destroyed meanwhile, for instance by
    // a scene load. It is therefore held by reference and checked again after each wait.
    engine::Ref<engine::AudioSource> ref = source;
    float volume = 1;
    // A source at 0.05 or below is treated as silent already and skips the fade. Otherwise the
    // volume falls by 1 per second, so going from 1 to 0.05 takes about 0.95 seconds, or 57 frames
    // at 60 a second.
    if (source->volume > 0.05f) {
        // From full volume, whatever the source holds, as the fade always has.
        while (volume > 0.05f) {
            volume -= engine::Time::DeltaTime();
            if (!ref) co_return;
            ref->volume = volume;
            co_await Wait::EndOfFrame();
        }
    }
    if (!ref) co_return;
    volume = 0;
    ref->volume = 0;
    ref->Stop();
    if (targetMusic == 0) co_return;
    // Track numbers start at 1: with three clips 1 to 3 are valid, and 3 plays musics[2]. The old
    // track has stopped by now, so a wrong number ends in silence.
    if (targetMusic < 0 || targetMusic > static_cast<int>(musics.size())) {
        Log::Error("GameManager: no music track " + std::to_string(targetMusic) + " (the scene has " +
                   std::to_string(musics.size()) + ")");
        co_return;
    }
    ref->SetClip(musics[static_cast<size_t>(targetMusic - 1)]);
    ref->Play();
    // The player's own music volume is where the fade ends.
    float target = std::clamp(Settings::GetFloat("VolMusic", 1), 0.0f, 1.0f);
    while (volume < target) {
        // The minimum lands exactly on the target, so the last step cannot overshoot the player's
        // volume. With a target of 0 the loop does not run at all.
        volume = std::min(volume + engine::Time::DeltaTime(), target);
        if (!ref) co_return;
        ref->volume = volume;
        co_await Wait::EndOfFrame();
    }
    if (ref) ref->volume = target;
}

void GameManager::OnCoinCollected() {
    // The counter is eight bits wide: after 255 the next coin makes the label read x0, and the
    // doors are given the same 0.
    ++coinCount;
    if (auto* label = coinUI.Get()) label->text = "x" + std::to_string(coinCount);
    CoinDoor::ShowCoins(coinCount);
}

void GameManager::ShowWaterFilter(bool show) {
    // Repeated calls with the same state would start the mixer transition again. The flag also
    // tells Pause() whether closing the menu may bring the normal mix back.
    if (show == waterCamera) return;
    waterCamera = show;
    Show(waterFilter.Get(), show);
    engine::AudioMixer::TransitionTo(show ? underwaterAudio : normalAudio, 0.1f);
}

// The on-screen timer follows the count: nothing else writes it, and a
// label left at its authored text reads 00:00 all level long.
void GameManager::ShowTime() {
    if (auto* label = timerDisplay.Get()) label->text = SecondToTime(timer);
}

void GameManager::ScheduleTimer(double delay) {
    // Records when the next count falls due, which the invoke itself does not report here;
    // StopTimer needs it. The delay is 1 for a fresh start and the kept remainder after a stop,
    // and later counts come a second apart.
    timerDue_ = engine::Time::NowPrecise() + delay;
    InvokeRepeating("TimerCount", static_cast<float>(delay), 1.0f);
}

void GameManager::StopTimer() {
    // A second stop would work out the remainder from an old due time and overwrite the one
    // already kept.
    if (!IsInvoking("TimerCount")) return;
    // If the next count is due at 12.0 and the stop comes at 11.7, 0.3 is kept and the first count
    // after resuming comes 0.3 seconds later. A count that is already overdue gives 0 instead of a
    // negative delay.
    timerLeft_ = std::clamp(timerDue_ - engine::Time::NowPrecise(), 0.0, 1.0);
    CancelInvoke("TimerCount");
}

void GameManager::ResumeTimer() {
    // A timer below 0 has not started and is left to OnUpdate. One that is still running must not
    // be scheduled again, or two repeats would count each second twice.
    if (timer < 0 || IsInvoking("TimerCount")) return;
    ScheduleTimer(timerLeft_);
}

std::string GameManager::SecondToTime(int seconds) {
    // 75 seconds give 01:15 and 6000 give 100:00. The input must not be negative: the -1 of an
    // unstarted timer would not format as a time, and ShowTime is called only after the timer has
    // left -1.
    int m = seconds / 60;
    int s = seconds % 60;
    auto part = [](int v) { return (v <= 9 ? "0" : "") + std::to_string(v); };
    return part(m) + ":" + part(s);
}

void GameManager::Pause() {
    // One call opens the menu and the next closes it; everything below follows the new value of
    // this flag.
    pause = !pause;
    if (pause) {
        engine::AudioMixer::TransitionTo(underwaterAudio, 0);
        // Closing the menu under water keeps the muffled mix, since the branch after this one asks
        // for the water filter to be off.
        if (AdManager* ads = AdManager::Instance()) ads->ShowAd(AdManager::AdType::Interstitial, "pause");
    } else if (!waterCamera) {
        engine::AudioMixer::TransitionTo(normalAudio, 0);
    }
    Object* menu = pauseMenu.Get();
    // The panel is taken by position: it must stay the first child of the pause menu, here and in
    // TranslateSceneName.
    Object* panel = menu ? menu->Child(0) : nullptr;
    Show(menu, pause);
    Show(panel, pause);
    if (panel) {
        std::string scene = engine::SceneManager::ActiveScene().name;
        TranslateSceneName();
        if (Object* process = panel->FindChild("Top/process")) {
            if (scene == "hub") {
                process->SetActive(false);
            } else {
                process->SetActive(true);
                if (auto* bar = process->GetComponentInChildren<engine::Slider>(true)) {
                    // The same 8 as GameData::kBearsPerLevel, the limit its getters clamp to, so a
                    // level's count always fits the bar.
                    bar->SetMaxValue(8);
                    GameData* data = GameData::Instance();
                    // The scene name picks the counter. In a scene with any other name the bar
                    // keeps the value it had, and the label below shows that.
                    if (scene == "level_1") bar->SetValue(static_cast<float>(data->GetBearlevel1()));
                    else if (scene == "level_2") bar->SetValue(static_cast<float>(data->GetBearlevel2()));
                    else if (scene == "level_3") bar->SetValue(static_cast<float>(data->GetBearlevel3()));
                    else if (scene == "level_4") bar->SetValue(static_cast<float>(data->GetBearlevel4()));
                    // The bar's own count, as the launch popup writes it.
                    if (Object* label = process->FindChild("txtProcess"))
                        if (auto* text = label->GetComponent<engine::Text>())
                            text->text = std::to_string(static_cast<int>(bar->Value())) + "/8";
                }
            }
        }
    }
    Show(inputs.Get(), !pause);
    // Runs on opening and closing alike: the first call fills the list of hidden buttons, the
    // second shows and empties it.
    HideRewardButtons(pause);
    if (!pause) {
        // Closed from the options page: the next opening starts on the main
        // page, and the pause button the options hid is back.
        Show(GetObject()->FindChild("Canvas/Player UI/Pause Menu/Options"), false);
        Show(GetObject()->FindChild("Canvas/Player UI/Pause Button"), true);
    }
}

// The health-upgrade and coin-detector buttons lie beside the menu, not
// under "Inputs": left up, they would stay over the open menu and start a
// rewarded ad from behind it. Only the ones shown when it opened come back,
// so a button used up or not offered here stays hidden.
void GameManager::HideRewardButtons(bool hide) {
    if (hide) {
        for (const char* path : {"Canvas/Player UI/UpgradeHealth", "Canvas/Player UI/DetectCoin"}) {
            Object* button = GetObject()->FindChild(path);
            if (!button || !button->ActiveSelf()) continue;
            button->SetActive(false);
            hiddenByPause.emplace_back(button);
        }
        return;
    }
    // A button destroyed while the menu was open gives null here, which Show ignores. Emptying the
    // list afterwards keeps the next closing from showing buttons that were used up in between.
    for (engine::ObjectRef& button : hiddenByPause) Show(button.Get(), true);
    hiddenByPause.clear();
}

void GameManager::RaiseBestCoin() {
    GameData* data = GameData::Instance();
    // The record only goes up. Leaving for the hub and exiting the game both come through here;
    // RestartLevel and LoadLevel do not.
    if (coinCount > data->GetBestCoin()) data->SetBestCoin(coinCount);
}

void GameManager::RestartLevel() {
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveScene().name);
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(AdManager::AdType::Interstitial, "restart");
}

void GameManager::GoToHub() {
    // Comes before the load, because the next scene's manager sets the coin count to 0 when it
    // starts.
    RaiseBestCoin();
    engine::Time::SetTimeScale(1);
    engine::SceneManager::LoadScene("hub");
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(AdManager::AdType::Interstitial, "backtohub");
}

void GameManager::ExitGame() {
    RaiseBestCoin();
    engine::Platform::QuitApplication();
}

void GameManager::LoadLevel() {
    // Reloads the active scene as RestartLevel does, but puts the time scale back to 1 first and
    // shows no ad.
    engine::Time::SetTimeScale(1);
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveScene().name);
}

void GameManager::CancelLevelStart() {
    Show(Object::Find("Hub UI/Start Level"), false);
    // The kept reference is filled in OnStart; when it is empty the interface is searched for by
    // path instead.
    Show(playerUI.Get() ? playerUI.Get() : GetObject()->FindChild("Canvas/Player UI"), true);
}

void GameManager::ShowOptions() {
    engine::Time::SetTimeScale(1);
    Object* self = GetObject();
    Object* options = self->FindChild("Canvas/Player UI/Pause Menu/Options");
    // Without the panel nothing has been hidden yet, so the pause menu stays usable. Any other
    // part missing below is skipped on its own.
    if (!options) {
        Log::Warning("GameManager: no options panel under " + self->Path());
        return;
    }
    options->SetActive(true);
    auto sliderAt = [&](const char* path) -> engine::Slider* {
        Object* o = options->FindChild(path);
        return o ? o->GetComponent<engine::Slider>() : nullptr;
    };
    // Values are shown quietly: the bindings of an earlier opening must not
    // re-apply them (a language would load again).
    if (auto* graphic = sliderAt("Panel/Content/Graphic/Slider")) {
        graphic->SetValueWithoutNotify(static_cast<float>(Settings::GetInt("shadows", 1)));
        graphicBinding_ = graphic->onValueChanged.Subscribe([this](float v) { ChangeShadowQuality(v); });
    }
    if (auto* music = sliderAt("Panel/Content/Music/Slider")) {
        music->SetValueWithoutNotify(Settings::GetFloat("VolMusic", 1));
        musicBinding_ = music->onValueChanged.Subscribe([this](float v) { VolummnMusic(v); });
    }
    if (Object* drop = options->FindChild("Panel/Content/Language/DropBox"))
        if (auto* dropdown = drop->GetComponent<engine::Dropdown>()) {
            // Without a language manager the list shows entry 0, which is english in kLanguages.
            dropdown->SetValueWithoutNotify(LanguageManager::instance ? LanguageManager::instance->languageId : 0);
            languageBinding_ = dropdown->onValueChanged.Subscribe([this](int v) { ChangeLanguage(v); });
        }
    // The close handler runs on a later click, when these objects may be gone, so it captures
    // references and not plain pointers.
    engine::ObjectRef optionsRef = options;
    engine::ObjectRef mainRef = self->FindChild("Canvas/Player UI/Pause Menu/Main");
    engine::ObjectRef buttonRef = self->FindChild("Canvas/Player UI/Pause Button");
    if (Object* close = options->FindChild("Panel/Title/Close"))
        if (auto* button = close->GetComponent<TouchButton>())
            button->onClick = [optionsRef, mainRef, buttonRef] {
                Show(optionsRef.Get(), false);
                Show(mainRef.Get(), true);
                Show(buttonRef.Get(), true);
            };
    // The close handler undoes both of these. Closing the whole menu from the options page goes
    // through Pause(), which hides the options and brings the pause button back.
    Show(mainRef.Get(), false);
    Show(buttonRef.Get(), false);
}

void GameManager::ChangeShadowQuality(float newQuality) {
    // Converting a value that is not finite to int is undefined, so it is turned away before the
    // cast.
    if (!std::isfinite(newQuality)) {
        Log::Warning("GameManager: quality level is not a number");
        return;
    }
    Object* sunObject = Object::Find("Sun");
    engine::Light* sun = sunObject ? sunObject->GetComponent<engine::Light>() : nullptr;
    engine::Text* label = qualityLabel ? qualityLabel->GetComponent<engine::Text>() : nullptr;
    // The clamp keeps huge values within the range of int, and the cast drops the fraction: 2.9
    // becomes level 2 and -0.5 becomes level 0.
    int level = static_cast<int>(std::clamp(newQuality, -1e9f, 1e9f));
    if (level < 0 || level > 4) {
        // A hand-edited store: nothing to apply; the level is kept as given.
        Log::Warning("GameManager: quality level " + std::to_string(level) +
                     " is outside 0..4; the quality is left as it is");
    } else {
        const QualityRow& row = kQuality[level];
        if (sun) {
            sun->shadows = row.shadows;
            if (row.setsResolution) sun->shadowResolution = row.resolution;
        }
        // Low and Normal have distance 0 and leave the shadow distance at its earlier value; with
        // no sun shadows on those levels it does not matter for the sun.
        if (row.distance > 0) engine::QualitySettings::SetShadowDistance(row.distance);
        ToggleProjectors(row.projectors);
        if (label) label->text = row.label;
    }
    Settings::SetInt("shadows", level);
}

void GameManager::VolummnMusic(float music) {
    // NaN is neither below 0 nor above 1, so without this check it would pass the range test and
    // be stored as the volume.
    if (!std::isfinite(music)) return;
    if (music < 0 || music > 1) {
        // Played at the nearest end; the store keeps what it holds.
        const float played = std::clamp(music, 0.0f, 1.0f);
        Log::Warning("GameManager: music volume " + engine::TextUtil::FormatNumber(music) +
                     " is outside 0..1; played at " + engine::TextUtil::FormatNumber(played));
        if (engine::AudioSource* source = MusicSource()) source->volume = played;
        return;
    }
    if (engine::AudioSource* source = MusicSource()) source->volume = music;
    Settings::SetFloat("VolMusic", music);
}

void GameManager::ChangeLanguage(int id) {
    // Only indices that exist in kLanguages get past here; others are dropped without a message.
    if (id < 0 || id > 4) return;
    if (!LanguageManager::instance) {
        Log::Warning("GameManager: no language manager to switch to " + std::string(kLanguages[id]));
        return;
    }
    LanguageManager::instance->SetLanguage(kLanguages[id]);
    // The panels translate their texts when they start; the options are
    // open over them now, and a player who picked a language expects to
    // read it at once, not in the next scene.
    for (UIManager* panel : Object::FindAll<UIManager>(true)) panel->TranslateTexts();
    // This title is written by the manager itself from the scene's name, so it is translated again
    // separately from the panels.
    TranslateSceneName();
}

void GameManager::TranslateSceneName() {
    Object* menu = pauseMenu.Get();
    Object* panel = menu ? menu->Child(0) : nullptr;
    // The scene's name serves as the translation key. If the menu, the panel or the title is
    // missing, nothing is written.
    if (Object* title = panel ? panel->FindChild("Top/SceneName") : nullptr)
        if (auto* text = title->GetComponent<engine::Text>())
            text->text = LanguageManager::Translate(engine::SceneManager::ActiveScene().name);
}

void GameManager::ShowTimer(bool show) {
    // Switches the label's parent, so whatever else lies under that parent appears and disappears
    // with the time.
    if (auto* text = timerDisplay.Get())
        if (Object* parent = text->GetObject()->Parent()) parent->SetActive(show);
}

void GameManager::ToggleProjectors(bool active) {
    for (engine::Projector* p : Object::FindAll<engine::Projector>(true))
        if (p->GetObject()->ActiveInHierarchy()) p->SetEnabled(active);
}

void GameManager::ResetStatics() {
    // Registered in OnCreate to run at engine shutdown. Static values outlive the engine, so a
    // second run in the same process would otherwise begin with the old count and time.
    instance.Reset();
    coinCount = 0;
    timer = -1;
}
