#pragma once
// Animation state. An Animator holds typed parameters; a state machine plugs
// in as an AnimatorController, advanced once a frame after the frame updates
// (only while the animator is enabled and active; otherwise it is told it
// stopped), reading and consuming the parameters.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

enum class AnimatorParameterType : int { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float floatValue = 0;
    int intValue = 0;
    bool boolValue = false;  // also a trigger's set state

    void Fields(FieldVisitor& v);
};

// A parameter is declared by scene data or by its first write; a write of the
// wrong type is logged and ignored. Reading an unknown parameter answers 0 or
// false.
class AnimatorParameters {
public:
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInt(std::string_view name, int value);
    int GetInt(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // True once per SetTrigger: the reader that acts on it clears it.
    bool ConsumeTrigger(std::string_view name);

    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    const AnimatorParameter* Find(std::string_view name) const;
    std::vector<AnimatorParameter>& All() { return list_; }
    const std::vector<AnimatorParameter>& All() const { return list_; }

private:
    AnimatorParameter* Get(std::string_view name, AnimatorParameterType type, const char* op);
    std::vector<AnimatorParameter> list_;
};

class Animator;

class AnimatorController {
public:
    virtual ~AnimatorController() = default;
    virtual void Fields(FieldVisitor& v) {}
    virtual void OnCreate(Animator& animator) {}
    virtual void Advance(Animator& animator, float deltaTime) {}
    // In place of Advance on a frame the animator is disabled or inactive.
    virtual void Stopped(Animator& animator) {}
    virtual std::string CurrentStateName() const { return {}; }
    virtual float NormalizedTime() const { return 0; }
};

class Animator : public Component {
public:
    float speed = 1;

    Animator();
    void Fields(FieldVisitor& v) override;
    void OnCreate() override;

    AnimatorParameters& Parameters() { return params_; }
    const AnimatorParameters& Parameters() const { return params_; }
    void SetFloat(std::string_view n, float v) { params_.SetFloat(n, v); }
    float GetFloat(std::string_view n) const { return params_.GetFloat(n); }
    void SetInt(std::string_view n, int v) { params_.SetInt(n, v); }
    int GetInt(std::string_view n) const { return params_.GetInt(n); }
    void SetBool(std::string_view n, bool v) { params_.SetBool(n, v); }
    bool GetBool(std::string_view n) const { return params_.GetBool(n); }
    void SetTrigger(std::string_view n) { params_.SetTrigger(n); }
    void ResetTrigger(std::string_view n) { params_.ResetTrigger(n); }
    bool ConsumeTrigger(std::string_view n) { return params_.ConsumeTrigger(n); }

    AnimatorController* Controller() const { return controller_.get(); }
    void SetController(std::unique_ptr<AnimatorController> controller);
    std::string CurrentStateName() const { return controller_ ? controller_->CurrentStateName() : std::string(); }
    float NormalizedTime() const { return controller_ ? controller_->NormalizedTime() : 0.0f; }

    // Makes the controller of every animator created from now on (the state
    // machine installs itself here).
    static void SetControllerFactory(std::function<std::unique_ptr<AnimatorController>()> factory);

private:
    friend class AnimatorSystem;
    AnimatorParameters params_;
    std::unique_ptr<AnimatorController> controller_;
    bool created_ = false;
};

// Advances the animators' controllers once a frame (frame step 6).
class AnimatorSystem : public EngineModule {
public:
    void FrameUpdate(float deltaTime) override;
    void Add(Animator* animator);

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
