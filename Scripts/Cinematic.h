#pragma once
// One shot of a cinematic: where the camera stands, what caption is typed and
// who speaks. A value: queues copy it, never share it.
#include <string>

#include "Scripts/CameraController.h"
#include "engine/core/Fields.h"
#include "engine/math/Vector3.h"

class Cinematic {
public:
    // Localisation key of the caption; empty: no caption.
    std::string text;
    engine::Vector3 position;
    // Euler degrees.
    engine::Vector3 rotation;
    CameraController::CameraMode cameraMode = CameraController::CameraMode::Wait;
    // 0: the shot waits for a tap; else it advances by itself and taps are ignored.
    float duration = 0;
    // Localisation key of the speaker.
    std::string characterName;
    // Letterbox shot: bars, no caption box, no speaker, no typing.
    bool usingLine = false;

    Cinematic() = default;
    Cinematic(std::string text, engine::Vector3 position, engine::Vector3 rotation,
              CameraController::CameraMode cameraMode, float duration, std::string characterName, bool usingLine)
        : text(std::move(text)),
          position(position),
          rotation(rotation),
          cameraMode(cameraMode),
          duration(duration),
          characterName(std::move(characterName)),
          usingLine(usingLine) {}

    void Fields(engine::FieldVisitor& v);
};
