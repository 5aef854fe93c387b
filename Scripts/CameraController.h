#pragma once
// Moves the main camera: orbits the bear under the player's drags, keeps out
// of walls and smooths every motion; holds poses for cinematics, triggers
// and teleports; faces a boss; looks down from above; or waits while a
// scripted move runs. After placing the camera it shakes it when asked and
// tells the game manager whether the camera is under water.
#include "Scripts/Singleton.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class CameraController : public Singleton<CameraController> {
public:
    enum class CameraMode : int { Free = 0, Fixed = 1, Focus = 2, Wait = 3, FixedFocusPlayer = 4, TopDown = 5 };

    CameraMode mode = CameraMode::Free;
    engine::ObjectRef player;
    engine::ObjectRef focusTarget;
    int wallCheckLayers = 0;
    engine::Vector3 focusOffset{0, 2, -6};

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

    void ShakeScreen(float intensity) { shake = intensity; }
    // Straight to the focus mode's place and view, with no sweep from
    // wherever the camera stood (a fight that starts behind a wall).
    void PlaceAtFocus();
    // The orbit goes on from where something else (a doorway) has just put
    // the camera: it turns to look the way the camera was set down, and the
    // next frame stands it straight at its place behind the bear.
    void TakeUpPlacedView();

    // Read-outs for tests and the runner's report.
    float CurrentDistance() const { return _currDist; }
    float Yaw() const { return yaw; }
    float Pitch() const { return pitch; }
    bool FirstPerson() const { return firstPerson; }
    float Shake() const { return shake; }

private:
    void TakeUpView();
    void HandleFreeCamera();
    void HandleFixedCamera();
    void HandleFocusCamera();
    void FocusOn(bool atOnce);
    bool Sees(const class BossCamera& bulk, const engine::Vector3& place, const engine::Vector3& bearMiddle) const;
    void TurnPastTheTarget(const engine::Object& target, const engine::Vector3& bearPos, const engine::Vector3& place);
    void HandleFixedFocus();
    void HandleTopDown();
    void HandleFirstPersonToggle();
    void ApplyShake();
    void SmoothLookAt(const engine::Vector3& target);
    engine::Vector3 WallCheck(const engine::Vector3& desiredPos, bool atOnce = false);
    engine::Vector3 KeepInSight(const engine::Vector3& place, const engine::Vector3& bearPos) const;
    engine::Vector3 LookAhead(const engine::Vector3& aim) const;
    engine::Vector3 RiseOverTheBear(engine::Vector3 allowed, const engine::Vector3& bearPos, float clear) const;
    bool Dropping(const engine::Object& bear) const;

    float maxDistance = 7;
    float minDistance = 4;
    float height = 2;
    float smoothSpeed = 10;
    float rotationSmoothSpeed = 40;
    float accel = 50;
    bool firstPerson = false;
    engine::Vector2 lookRotation;
    engine::ObjectRef playerHead;
    engine::Vector3 lastCameraPos;
    float shake = 0;
    engine::Vector3 velocity;
    float distance = 10;
    float pitchMin = 10, pitchMax = 70;
    float yaw = 0, pitch = 0;
    engine::Vector3 _smoothedAim;
    engine::Vector3 _aimVel;
    // A smoothing velocity of the distance that nothing reads any more (the
    // wall probe moves `_currDist` at its own rates); kept with the rest.
    [[maybe_unused]] float _distVel = 0;
    float _currDist = 0;
    float _tgtDist = 0;
    float _unoccludeTimer = 0;
    // Whether the last frame was the orbit's: false after any other mode.
    bool _followed = false;
    // The mode this frame's update ran.
    CameraMode _updatedAs = CameraMode::Free;
    // The next orbit frame places the camera without easing.
    bool _placeAtOnce = false;
    // How near the risen camera may come to the bear: the orbit's distance
    // over a drop, back to the clear view's over a second after it.
    float _clearView = 0;
    // The last facing of the focus mode that the bear's own spot decided.
    engine::Vector3 _focusFacing;
    // Where the focus target stood last frame, to tell whether it lies still.
    engine::Vector3 _focusTargetWas;
    // The way the facing turns past a target in the way (+1, -1), 0 when
    // nothing is in the way.
    float _turnSign = 0;
};
