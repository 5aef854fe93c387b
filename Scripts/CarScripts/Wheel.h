#pragma once
// One sprung wheel of a car, on a child object placed at the top of its
// suspension travel with its up axis along the suspension. Each physics
// step it finds the ground below, pushes the car's body up at the contact
// with a spring and damper, and poses the visible wheel model.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"

namespace engine {
class Body;
}

class Wheel : public engine::Component {
public:
    enum class HitDetectionType : int { Ray = 0, Sphere = 1 };

    HitDetectionType _hitDetectionType = HitDetectionType::Ray;
    // Every layer but layer 2.
    int _layerMask = -5;
    engine::QueryTriggers _queryTriggerInteraction = engine::QueryTriggers::Ignore;
    float _suspensionStroke = 0.1f;
    float _suspensionSpring = 40000;
    float _suspensionDamper = 2000;
    float _radius = 0.3f;
    float _width = 0.2f;
    float _camberAngle = 0;
    float _groundOffset = 0;
    engine::ObjectRef _model;
    static constexpr int _gizmosSmoothness = 16;

    engine::Ref<engine::Body> _rigidbody;
    float _suspensionCompression = 0;
    float _prevSuspensionCompression = 0;
    bool _grounded = false;
    engine::RaycastHit _hitInfo;
    float _steerAngle = 0;
    float _angle = 0;
    float _angularVelocity = 0;
    engine::Vector3 _totalForce;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnPhysicsStep() override;

    float SteerAngle() const { return _steerAngle; }
    void SetSteerAngle(float degrees) { _steerAngle = degrees; }
    float SuspensionStroke() const { return _suspensionStroke; }
    void SetSuspensionStroke(float v) { _suspensionStroke = v; }
    float SuspensionSpring() const { return _suspensionSpring; }
    void SetSuspensionSpring(float v) { _suspensionSpring = v; }
    float SuspensionDamper() const { return _suspensionDamper; }
    void SetSuspensionDamper(float v) { _suspensionDamper = v; }
    float Radius() const { return _radius; }
    void SetRadius(float v) { _radius = v; }
    float Width() const { return _width; }
    void SetWidth(float v) { _width = v; }
    float GroundOffset() const { return _groundOffset; }
    void SetGroundOffset(float v) { _groundOffset = v; }
    engine::Object* Model() const { return _model.Get(); }
    void SetModel(engine::Object* model) { _model = model; }
    bool Grounded() const { return _grounded; }
    const engine::RaycastHit& HitInfo() const { return _hitInfo; }

    float SuspensionLength() const { return _suspensionStroke - _suspensionCompression; }
    engine::Vector3 Forward() const;
    engine::Vector3 Center() const;
    float FixedCamberAngle() const;
    engine::Quaternion Rotation() const;

private:
    void CheckGrounded();
    void UpdateSuspensionCompression();
    void AddSuspensionForce();
    void UpdateModel();
};
