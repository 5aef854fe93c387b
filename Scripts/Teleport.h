#pragma once
// A trigger volume that carries the bear elsewhere: the screen fades to black,
// the bear and the camera jump to fixed places, the camera mode switches and
// the screen fades back in. Leaving a cave this way brings back daylight and
// returns the carried torch to its stand.
#include "Scripts/CameraController.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

class Teleport : public engine::Component {
public:
    // The full-screen fade panel (a canvas group), set by the game manager.
    static inline engine::ObjectRef transitionUI;

    // False: the destinations are offsets in the teleport's own frame.
    bool absolute = true;
    engine::Vector3 playerPos;
    engine::Vector3 cameraPos;
    CameraController::CameraMode newCameraMode = CameraController::CameraMode::Free;
    // The screen went fully black in the current use.
    bool teleported = false;

    Teleport();
    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

    void TeleportPlayer();
    void SpawnTutorialHelp();
    void Intro();

    // Sets the static and makes it end with the engine run.
    static void SetTransitionUI(engine::Object* panel);

    // Sky, equator and ground of the daylight outside the caves.
    static void ApplyDaylight();

private:
    engine::Routine Transition();
    void Arrive();
};
