#pragma once
// Plays the scene's cinematics: queues of shots or single shots, each placing
// the main camera, typing a caption with voice blips and naming the speaker,
// then waiting for a tap or for its duration. While one runs the in-play
// interface is hidden; at its end the camera follows the bear again, the
// callers' callbacks and the end handler run and the ad break is offered.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Scripts/Cinematic.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

namespace engine {
class Text;
}

class CinematicManager : public engine::Component {
public:
    // The current scene's manager: the newest one created.
    static inline engine::Ref<CinematicManager> instance;

    bool isRunning = false;
    engine::ObjectRef cinematicUI;
    engine::Ref<engine::Text> cinematicText;
    engine::Ref<engine::Text> characterText;
    // The manager's own copy of the queue being played.
    std::vector<Cinematic> cinematicQueue;
    // Wide, so that a queue of any length plays to its end.
    size_t currentCinematic = 0;
    engine::Vector3 lastCameraPos;
    engine::TemplateRef voice;
    bool canSkip = false;
    bool animationRunning = false;
    // The first-run intro's variant: no speaker box; shots without bars
    // leave the camera and the in-play interface alone.
    bool intro = false;
    engine::ObjectRef topline;
    engine::ObjectRef botline;
    std::vector<std::function<void()>> complete;
    // Name of the end handler; kept from one queue to the next.
    std::string endInvoke;
    engine::ObjectRef textBG;
    engine::ObjectRef character;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnUpdate() override;

    void StartCinematicQueue(const std::vector<Cinematic>& cinematics, std::function<void()> callBack = nullptr);
    void StartCinematic(const Cinematic& cinematic, std::function<void()> callBack = nullptr);

    void ShowCinematic(const Cinematic& cinematic);
    void NextCinematic();
    void SkipAnimation();
    void EndCinematic();
    void CanSkip() { canSkip = true; }
    void GrabDodora();

    // True when `name` is a known end handler.
    static bool IsEndHandler(const std::string& name);

    // A cinematic runs in the current scene.
    static bool Running();

private:
    void Begin(std::vector<Cinematic> queue, std::function<void()> callBack);
    void ApplyCamera(const Cinematic& shot);
    engine::Routine TextAnimation();
};
