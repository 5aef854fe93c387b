#pragma once
// The first-run intro on the intro's camera rig: after the language is
// confirmed, a number of intro scenes, each reached through a fade to black,
// with its own camera clip ("intro_cam_<n>") and captions tapped through;
// after the last one the tutorial state becomes 1 and the hub loads.
#include <cstdint>
#include <vector>

#include "Scripts/Cinematic.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"

namespace engine {
class Image;
class LegacyAnimation;
}  // namespace engine

class IntroCamera : public engine::Component {
public:
    // The selected language: 0 english, 1 vietnamese, 2 chinese, 3 japanese,
    // 4 german.
    static inline int32_t ID = 0;

    uint8_t textPerScene = 3;
    uint8_t sceneCount = 4;
    std::vector<std::vector<Cinematic>> cinematics;
    uint8_t currentScene = 0;
    engine::Ref<engine::LegacyAnimation> anim;
    engine::Ref<engine::Image> transition;
    bool started = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void StartIntro();
    engine::Routine Transition();
    void LoadHub();

    // True while a fade runs: taps then never skip a scene.
    bool InTransition() const { return transitioning_; }

private:
    void SetOverlayAlpha(float alpha);

    bool introStarted_ = false;
    bool transitioning_ = false;
    bool finished_ = false;
    // A cinematic ran at the previous frame's check: the tap that closes the
    // last caption is the caption player's, not the intro's.
    bool cinematicWasRunning_ = false;
};
