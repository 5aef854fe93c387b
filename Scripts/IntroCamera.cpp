/*
 * Plays a run of scenes as a loop between Transition and OnUpdate. StartIntro applies the language
 * once and starts the first Transition, which fades out, switches the camera clip, fades in and
 * queues that scene's captions. OnUpdate then waits until captions and clip are over, and a tap
 * advances currentScene and starts the next Transition. After the last scene it stores the
 * tutorial state and loads the hub a second later.
 */
#include "Scripts/IntroCamera.h"

#include <algorithm>
#include <array>
#include <string>

#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/EngineLifetime.h"
#include "Scripts/GameData.h"
#include "Scripts/LanguageManager.h"
#include "Scripts/MenuKeys.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(IntroCamera);

using engine::Object;

namespace {
constexpr std::array<const char*, 5> kLanguages = {"english", "vietnamese", "chinese", "japanese", "germany"};
constexpr engine::FieldLimits kByte{0, 255};
}  // namespace

void IntroCamera::Fields(engine::FieldVisitor& v) {
    // The byte fields pass through int copies and are written back after the visit; the 0 to 255
    // limits match what the casts can hold.
    int perScene = textPerScene;
    int count = sceneCount;
    v.Field("textPerScene", perScene, kByte);
    v.Field("sceneCount", count, kByte);
    textPerScene = static_cast<uint8_t>(perScene);
    sceneCount = static_cast<uint8_t>(count);
    v.Field("transition", transition);
}

void IntroCamera::OnCreate() {
    // ID is static and outlives the component, so it is put back to 0 at shutdown.
    EngineLifetime::AtShutdown(&ID, [] { ID = 0; });
    // StartRoutine and Invoke below find these by string, so a renamed entry must change in both
    // places.
    RegisterMethod("StartIntro", [this] { StartIntro(); });
    RegisterMethod("LoadHub", [this] { LoadHub(); });
    RegisterRoutine("Transition", [this] { return Transition(); });
}

void IntroCamera::OnStart() {
    cinematics.assign(sceneCount, {});
    // Caption keys run on across scenes: with 3 per scene, scene index 1 gets intro_4 to intro_6.
    for (int s = 0; s < sceneCount; ++s)
        for (int c = 0; c < textPerScene; ++c)
            cinematics[static_cast<size_t>(s)].emplace_back("intro_" + std::to_string(s * textPerScene + c + 1),
                                                            engine::Vector3{}, engine::Vector3{},
                                                            CameraController::CameraMode::Wait, 0.0f, "", false);
    anim = GetObject()->GetComponent<engine::LegacyAnimation>();
    if (!anim) engine::Log::Warning("IntroCamera on '" + GetObject()->Name() + "': no animation");
}

void IntroCamera::StartIntro() {
    // The confirm button can be pressed again before its list hides.
    if (introStarted_) return;
    introStarted_ = true;
    // A local copy, so the fallback to english leaves ID itself unchanged.
    int id = ID;
    if (id < 0 || id >= static_cast<int>(kLanguages.size())) {
        engine::Log::Warning("IntroCamera: language " + std::to_string(id) + " is none of the five; using english");
        id = 0;
    }
    LanguageManager* language = LanguageManager::instance.Get();
    if (language)
        language->SetLanguage(kLanguages[static_cast<size_t>(id)]);
    else
        engine::Log::Error("IntroCamera: no language manager; the language choice is not applied");
    Object* canvas = Object::Find("Canvas");
    if (Object* list = canvas ? canvas->FindChild("LanguageSelect") : nullptr) list->SetActive(false);
    if (engine::Camera* camera = engine::Camera::Main())
        if (auto* music = camera->GetObject()->GetComponent<engine::AudioSource>()) music->Play();
    StartRoutine("Transition");
    if (AdManager* ads = AdManager::Instance()) ads->HideMREC();
    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->LogEvent("tutorial_begin", {{"language", std::to_string(language ? language->languageId : 0)}});
}

void IntroCamera::SetOverlayAlpha(float alpha) {
    // The fade-in overshoots to slightly below 0, and the clamp stores exactly 0, which the next
    // Transition tests for.
    if (engine::Image* overlay = transition.Get()) overlay->color = engine::Color(0, 0, 0, std::clamp(alpha, 0.0f, 1.0f));
}

engine::Routine IntroCamera::Transition() {
    // Keeps OnUpdate from taking taps until the captions have been queued.
    transitioning_ = true;
    engine::Image* overlay = transition.Get();
    // A fully clear overlay fades up from 0. Any other alpha, or no overlay, starts at 1, so the
    // first loop ends after a single frame.
    float alpha = overlay && overlay->color.a == 0 ? 0.0f : 1.0f;
    if (CinematicManager* cinematic = CinematicManager::instance.Get())
        cinematic->StartCinematic(Cinematic("", {}, {}, CameraController::CameraMode::Wait, 2.0f, "", false));
    if (overlay) overlay->GetObject()->SetActive(true);
    while (alpha <= 1) {
        co_await engine::WaitEndOfFrame();
        // Alpha grows by elapsed seconds, so a full fade lasts about one second each way.
        alpha += engine::Time::DeltaTime();
        SetOverlayAlpha(alpha);
    }
    alpha = 1;
    // The clip is switched here, while the screen is black, so the camera's jump is not seen.
    if (engine::LegacyAnimation* animation = anim.Get()) {
        animation->Stop();
        animation->Play("intro_cam_" + std::to_string(currentScene));
    }
    while (alpha >= 0) {
        co_await engine::WaitEndOfFrame();
        alpha -= engine::Time::DeltaTime();
        SetOverlayAlpha(alpha);
    }
    if (currentScene < cinematics.size()) {
        if (CinematicManager* cinematic = CinematicManager::instance.Get())
            cinematic->StartCinematicQueue(cinematics[currentScene]);
        else
            engine::Log::Error("IntroCamera: no cinematic manager; the captions of scene " +
                               std::to_string(currentScene) + " are not shown");
    }
    started = true;
    transitioning_ = false;
    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->LogEvent("intro_scene", {{"scene", std::to_string(currentScene + 1)}});
}

void IntroCamera::OnUpdate() {
    bool running = CinematicManager::Running();
    bool wasRunning = cinematicWasRunning_;
    // Stored before any early return, so that it describes the previous frame on every update.
    cinematicWasRunning_ = running;
    if (!started || finished_ || transitioning_ || running || wasRunning) return;
    if (engine::LegacyAnimation* animation = anim.Get(); animation && animation->IsPlaying()) return;
    if (!MenuKeys::Tapped()) return;
    currentScene = static_cast<uint8_t>(currentScene + 1);
    // With 4 scenes, indices 0 to 3 play; the tap after index 3 makes it 4 and ends the intro.
    if (currentScene < sceneCount) {
        StartRoutine("Transition");
        return;
    }
    // Blocks further taps during the second before the hub loads, which would otherwise advance
    // again and repeat the ending.
    finished_ = true;
    // Must be set before the hub loads: HubManager sends a state of 0 back to the intro.
    GameData::Instance()->SetTutorial(1);
    Invoke("LoadHub", 1.0f);
    if (FirebaseManager* analytics = FirebaseManager::Instance()) analytics->LogEvent("tutorial_complete");
}

void IntroCamera::LoadHub() {
    engine::Log::Info("LoadHub...........");
    engine::SceneManager::LoadScene("hub");
}
