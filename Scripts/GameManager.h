#pragma once
// The scene's game controller, on the scene object "GameManager" that also
// holds the in-play canvas: frame rate, graphics quality and music volume,
// the coins of the run, the level timer, the pause menu on the back button,
// the options panel, music fades and the underwater mix.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace engine {
class Text;
}

class GameManager : public engine::Component {
public:
    // The newest game manager; never cleared by its scene's end.
    static inline engine::Ref<GameManager> instance;
    // Wraps to 0 after 255, as the run's coin counter always has.
    static inline uint8_t coinCount = 0;
    // Whole seconds; -1 until the level timer starts.
    static inline int32_t timer = -1;

    bool pause = false;
    bool waterCamera = false;
    engine::ObjectRef playerUI;
    engine::ObjectRef inputs;
    engine::ObjectRef pauseMenu;
    engine::ObjectRef waterFilter;
    engine::ObjectRef fpsCameraDrag;
    engine::ObjectRef qualityLabel;
    // The reward buttons the open pause menu hid; shown again when it closes.
    std::vector<engine::ObjectRef> hiddenByPause;
    engine::Ref<engine::Text> timerDisplay;
    engine::Ref<engine::Text> coinUI;
    // Mixer snapshot names.
    std::string normalAudio = "Normal";
    std::string underwaterAudio = "Underwater";
    // Clip names: track 1 is musics[0].
    std::vector<std::string> musics;
    int32_t targetMusic = 0;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnQuit() override;

    // Fades the music out and, unless id is 0, fades track id in.
    void SwitchMusic(int id);
    void OnCoinCollected();
    void ShowWaterFilter(bool show);
    // Freezes the level timer at its value (a bear freed: the results panel
    // reads it).
    void StopTimer();
    // The stopped level timer counts on from the value it kept, the part of
    // a second it had run kept too; a timer that never started waits for its
    // start condition as before.
    void ResumeTimer();
    // "MM:SS"; minutes are not limited to two digits.
    static std::string SecondToTime(int seconds);
    void Pause();
    void HideRewardButtons(bool hide);

    // Canvas handlers.
    void RestartLevel();
    void GoToHub();
    void ExitGame();
    void LoadLevel();
    void CancelLevelStart();
    void ShowOptions();
    void ChangeShadowQuality(float newQuality);
    void VolummnMusic(float music);
    void ChangeLanguage(int id);
    void ShowTimer(bool show);
    void ToggleProjectors(bool active);

    static void ResetStatics();

private:
    // The pause panel's title: the active scene's name in the current language.
    void TranslateSceneName();
    void ShowTime();
    void ScheduleTimer(double delay);
    engine::Routine MusicTransition();
    void RaiseBestCoin();

    // Bindings of the options panel, replaced at each opening.
    engine::Subscription graphicBinding_, musicBinding_, languageBinding_;
    // Game time of the timer's next count, and the wait for it that a stop
    // left; a resume waits that long again, not a whole second.
    double timerDue_ = 0;
    double timerLeft_ = 1;
};
