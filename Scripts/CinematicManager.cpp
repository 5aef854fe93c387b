/*
 * Plays a queue of camera shots with captions. Begin installs the queue, ShowCinematic sets up the
 * overlay, camera and typing for one shot, and a timer or a tap leads to NextCinematic, which
 * shows the following shot or ends the run. EndCinematic brings the play view back, then runs the
 * callbacks gathered in complete. Delayed calls and the typing routine go by name, so OnCreate has
 * to register them before a queue starts.
 */
#include "PelliorSDK/PanelLoadAds.h"
#include "Scripts/CinematicManager.h"

#include <map>

#include "PelliorSDK/AdManager.h"
#include "Scripts/AutoDestroy.h"
#include "Scripts/EngineLifetime.h"
#include "Scripts/GameData.h"
#include "Scripts/GameManager.h"
#include "Scripts/LanguageManager.h"
#include "Scripts/MenuKeys.h"
#include "Scripts/Wait.h"
#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/render/Camera.h"
#include "engine/time/Random.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(CinematicManager);

using engine::Log;
using engine::Object;

namespace {

using Handler = void (CinematicManager::*)();

// The end handlers a trigger may name.
const std::map<std::string, Handler, std::less<>>& EndHandlers() {
    // The keys serve both as the names endInvoke may hold and as the method names OnCreate
    // registers, so a new handler needs just an entry here.
    static const std::map<std::string, Handler, std::less<>> table = {
        {"GrabDodora", &CinematicManager::GrabDodora},
    };
    return table;
}

void Show(Object* o, bool show) {
    if (o) o->SetActive(show);
}

// The main camera also while a pad's own camera has taken over.
Object* MainCameraObject() {
    if (engine::Camera* cam = engine::Camera::Main()) return cam->GetObject();
    return Object::FindWithTag("MainCamera");
}

engine::Text* TextAt(Object* root, const char* path) {
    // A missing root or child gives null, and the callers test the stored reference before they
    // write to it.
    Object* o = root ? root->FindChild(path) : nullptr;
    return o ? o->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

void CinematicManager::Fields(engine::FieldVisitor& v) {
    v.Field("cinematicUI", cinematicUI);
    v.Field("voice", voice);
    v.Field("intro", intro);
    v.Field("topline", topline);
    v.Field("botline", botline);
    v.Field("endInvoke", endInvoke);
}

bool CinematicManager::IsEndHandler(const std::string& name) { return EndHandlers().contains(name); }

bool CinematicManager::Running() {
    // With no manager alive the answer is false.
    CinematicManager* m = instance.Get();
    return m && m->isRunning;
}

void CinematicManager::OnCreate() {
    instance = this;
    EngineLifetime::AtShutdown(&instance, [] { instance.Reset(); });
    Object* ui = cinematicUI.Get();
    if (!ui) Log::Warning("CinematicManager on " + GetObject()->Path() + ": no cinematic overlay set");
    cinematicText = TextAt(ui, "Text Background/Text");
    // In the intro the speaker box is not looked up, and ShowCinematic leaves it alone there too.
    if (!intro) {
        characterText = TextAt(ui, "Character/Text");
        character = ui ? ui->FindChild("Character") : nullptr;
    }
    textBG = ui ? ui->FindChild("Text Background") : nullptr;

    RegisterMethod("NextCinematic", [this] { NextCinematic(); });
    RegisterMethod("CanSkip", [this] { CanSkip(); });
    for (const auto& [name, handler] : EndHandlers()) {
        // A copy of the pointer for the lambda to keep, since it runs long after this loop.
        Handler h = handler;
        RegisterMethod(name, [this, h] { (this->*h)(); });
    }
    RegisterRoutine("TextAnimation", [this] { return TextAnimation(); });
}

void CinematicManager::StartCinematicQueue(const std::vector<Cinematic>& cinematics, std::function<void()> callBack) {
    if (cinematics.empty()) {
        // Nothing to show: the caller's continuation still has to run, or
        // the interface it hid would stay hidden.
        Log::Warning("CinematicManager: a cinematic queue with no shots was started; nothing is shown");
        if (callBack) {
            // A queue already on screen is left undisturbed, and this callback waits for its end
            // along with the others.
            if (isRunning) complete.push_back(std::move(callBack));
            else callBack();
        }
        return;
    }
    Begin(cinematics, std::move(callBack));
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(AdManager::AdType::Banner, "");
}

void CinematicManager::StartCinematic(const Cinematic& cinematic, std::function<void()> callBack) {
    // Takes the same path as a queue, but asks for no banner.
    Begin({cinematic}, std::move(callBack));
}

void CinematicManager::Begin(std::vector<Cinematic> queue, std::function<void()> callBack) {
    // The queue must hold at least one shot, as front() is read below. It replaces a running one,
    // whose callbacks stay in complete and run when the new queue ends.
    cinematicQueue = std::move(queue);
    // Drops the old queue's pending timers; a leftover NextCinematic would cut the new first shot
    // short.
    CancelInvoke();
    StopRoutine("TextAnimation");
    currentCinematic = 0;
    ShowCinematic(Cinematic(cinematicQueue.front()));
    if (callBack) complete.push_back(std::move(callBack));
}

void CinematicManager::ShowCinematic(const Cinematic& shot) {
    Object* cam = MainCameraObject();
    // Saved on the first shot alone, before isRunning is set. Later shots find the camera already
    // moved, and saving then would lose the place to return to.
    if (!isRunning && cam) lastCameraPos = cam->GetTransform().Position();
    isRunning = true;
    Log::Info("Show Cinematic: " + shot.text);

    if (Object* ui = cinematicUI.Get()) {
        ui->SetActive(true);
        Show(ui->FindChild("Text Background/Text"), !shot.text.empty());
    }
    // The typing routine appends to the label, so it has to start empty.
    if (engine::Text* caption = cinematicText.Get()) caption->text.clear();
    Show(textBG.Get(), !shot.usingLine);
    if (!intro) Show(character.Get(), !shot.usingLine);
    Show(topline.Get(), shot.usingLine);
    Show(botline.Get(), shot.usingLine);

    auto hidePlayerUI = [] {
        GameManager* gm = GameManager::instance.Get();
        if (!gm) {
            Log::Warning("CinematicManager: no game manager in the scene; the in-play interface is left as it is");
            return;
        }
        Show(gm->playerUI.Get(), false);
    };
    if (shot.usingLine) {
        hidePlayerUI();
        ApplyCamera(shot);
    } else {
        // An intro caption shot changes neither the camera nor the speaker name; it just types its
        // text.
        if (!intro) {
            hidePlayerUI();
            if (engine::Text* speaker = characterText.Get())
                speaker->text = LanguageManager::Translate(shot.characterName);
            ApplyCamera(shot);
        }
        if (!shot.text.empty()) StartRoutine("TextAnimation");
    }

    // A timed shot moves on by itself; with 0 nothing is scheduled and OnUpdate waits for a tap.
    if (shot.duration != 0) Invoke("NextCinematic", shot.duration);
    // Blocks taps until the delayed call 0.5 s later, so the tap that closed one shot does not
    // also skip the next.
    canSkip = false;
    Invoke("CanSkip", 0.5f);
}

void CinematicManager::ApplyCamera(const Cinematic& shot) {
    if (CameraController* controller = Object::FindFirst<CameraController>()) controller->mode = shot.cameraMode;
    if (Object* cam = MainCameraObject()) {
        cam->GetTransform().SetPosition(shot.position);
        cam->GetTransform().SetEulerAngles(shot.rotation);
    }
}

engine::Routine CinematicManager::TextAnimation() {
    animationRunning = true;
    // Nothing to type if the index has run past the queue; the flag is lowered so that taps are
    // not taken as skips.
    if (currentCinematic >= cinematicQueue.size()) {
        animationRunning = false;
        co_return;
    }
    const std::string caption = LanguageManager::Translate(cinematicQueue[currentCinematic].text);
    // Counts characters, not bytes: an accented letter can take two bytes in UTF-8 and has to be
    // appended whole.
    const size_t length = engine::TextUtil::Utf8Length(caption);
    size_t at = 0;
    for (size_t i = 0; i < length; ++i) {
        const size_t bytes = engine::TextUtil::Utf8CharBytes(caption, at);
        // The label is fetched anew for each character because it may be gone after a wait.
        if (engine::Text* label = cinematicText.Get()) label->text.append(caption, at, bytes);
        at += bytes;
        // A voice blip on every second character, placed at the camera. The waits of 0.015 s add
        // up to 1.5 s for 100 characters, with 50 blips.
        if (i % 2 == 0 && voice) {
            Object* cam = MainCameraObject();
            engine::Vector3 where = cam ? cam->GetTransform().Position() : engine::Vector3();
            if (Object* blip = AutoDestroy::Spawn(voice, where)) {
                if (auto* source = blip->GetComponent<engine::AudioSource>())
                    source->SetTime(static_cast<float>(engine::Random::Range(0, 5)));
                if (auto* fx = blip->GetComponent<AutoDestroy>()) fx->SoundFX(120, 160);
            }
        }
        co_await Wait::For(0.015f);
    }
    animationRunning = false;
}

void CinematicManager::OnUpdate() {
    if (!isRunning || currentCinematic >= cinematicQueue.size()) return;
    // Timed shots ignore taps, so neither their typing nor the shot can be skipped.
    if (cinematicQueue[currentCinematic].duration != 0) return;
    if (!canSkip || !MenuKeys::Tapped()) return;
    // The first tap completes the caption and the next one moves on.
    if (animationRunning) SkipAnimation();
    else NextCinematic();
}

void CinematicManager::SkipAnimation() {
    StopRoutine("TextAnimation");
    if (engine::Text* label = cinematicText.Get())
        label->text = currentCinematic < cinematicQueue.size()
                          ? LanguageManager::Translate(cinematicQueue[currentCinematic].text)
                          : std::string();
    // The stopped routine does not reach its own reset, so without this the next tap would be
    // spent on skipping again.
    animationRunning = false;
}

void CinematicManager::NextCinematic() {
    ++currentCinematic;
    // Typing stops before the switch, so the old caption cannot run on into the next shot's label.
    StopRoutine("TextAnimation");
    if (currentCinematic >= cinematicQueue.size()) EndCinematic();
    else ShowCinematic(Cinematic(cinematicQueue[currentCinematic]));
}

void CinematicManager::EndCinematic() {
    // Lowered before the callbacks run, so a queue started by one of them saves the camera
    // position afresh.
    isRunning = false;
    if (GameManager* gm = GameManager::instance.Get()) {
        Show(gm->playerUI.Get(), true);
        Show(cinematicUI.Get(), false);
        if (CameraController* controller = Object::FindFirst<CameraController>())
            controller->mode = CameraController::CameraMode::Free;
        if (Object* cam = MainCameraObject()) cam->GetTransform().SetPosition(lastCameraPos);
    } else if (!intro) {
        // The intro has no game manager by design: its rig keeps the camera.
        Log::Warning("CinematicManager: no game manager in the scene; the overlay and the camera stay as they are");
    }
    // Also done ahead of the callbacks; clearing afterwards would wipe a queue that one of them
    // had just started.
    cinematicQueue.clear();
    currentCinematic = 0;

    // A delayed call of 0 s: it runs after the callbacks below, and a queue
    // that one of them starts cancels it.
    if (!endInvoke.empty()) {
        if (IsEndHandler(endInvoke)) Invoke(endInvoke, 0);
        else Log::Warning("CinematicManager: no end handler named '" + endInvoke + "'");
    }
    // Taken out first: a callback that starts the next queue adds its own
    // callback, which must wait for that queue's end.
    std::vector<std::function<void()>> callbacks = std::move(complete);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    complete.clear();
    for (auto& callback : callbacks)
        if (callback) callback();

    if (AdManager* ads = AdManager::Instance()) ads->HideBanner();
    const std::string placement = "cinematic_" + endInvoke;
    Log::Info("Cinematic ended; ad break offered at " + placement);
    if (PanelLoadAds* panel = PanelLoadAds::Instance()) panel->ShowPanel(placement);
}

// Reached through endInvoke once the queue is over. It hides the separate companion object and
// shows the one under the player's body; Show skips whichever is not found.
void CinematicManager::GrabDodora() {
    Show(Object::Find("tutorial_dodora"), false);
    Object* player = Object::Find("Player");
    Show(player ? player->FindChild("bear/body/dodora") : nullptr, true);
    GameData::Instance()->SetTutorial(2);
    Log::Info("CinematicManager: the companion is on board; tutorial done");
}
