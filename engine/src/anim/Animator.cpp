/*
 * Stores an animator's named parameters and drives its controller. An Animator gets its controller
 * from the installed factory, or an AnimatorStateMachine when none is installed, and on creation
 * joins the AnimatorSystem's list before the controller's own OnCreate runs. FrameUpdate walks
 * that list, calling Advance with the scaled time step on active animators and Stopped on the
 * others. Game code and controllers meet in the parameters: setters create an entry on first use,
 * getters answer zero or false for a missing one.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimatorStateMachine.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

BW_REGISTER_COMPONENT(Animator);

namespace {
std::function<std::unique_ptr<AnimatorController>()>& Factory() {
    static std::function<std::unique_ptr<AnimatorController>()> f;
    return f;
}

const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}
}  // namespace

void AnimatorParameter::Fields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("type", type);
    v.Field("float", floatValue);
    v.Field("int", intValue);
    v.Field("bool", boolValue);
}

const AnimatorParameter* AnimatorParameters::Find(std::string_view name) const {
    for (const auto& p : list_)
        if (p.name == name) return &p;
    return nullptr;
}

// Finds the parameter or creates it with the type asked for, so the first writer of an undeclared
// name fixes its type. SetInt on a name first written by SetFloat gets null here, and the float
// keeps its value. Use the pointer at once: a later call may append to the list and move its
// entries.
AnimatorParameter* AnimatorParameters::Get(std::string_view name, AnimatorParameterType type, const char* op) {
    for (auto& p : list_) {
        if (p.name != name) continue;
        if (p.type == type) return &p;
        Log::Warning(std::string("Animator parameter '") + std::string(name) + "' is a " + TypeName(p.type) +
                     ", not a " + TypeName(type) + " (" + op + " ignored)");
        return nullptr;
    }
    AnimatorParameter p;
    p.name = std::string(name);
    p.type = type;
    list_.push_back(std::move(p));
    return &list_.back();
}

void AnimatorParameters::SetFloat(std::string_view n, float v) {
    if (auto* p = Get(n, AnimatorParameterType::Float, "SetFloat")) p->floatValue = v;
}
float AnimatorParameters::GetFloat(std::string_view n) const {
    const auto* p = Find(n);
    return p && p->type == AnimatorParameterType::Float ? p->floatValue : 0.0f;
}
void AnimatorParameters::SetInt(std::string_view n, int v) {
    if (auto* p = Get(n, AnimatorParameterType::Int, "SetInt")) p->intValue = v;
}
int AnimatorParameters::GetInt(std::string_view n) const {
    const auto* p = Find(n);
    return p && p->type == AnimatorParameterType::Int ? p->intValue : 0;
}
void AnimatorParameters::SetBool(std::string_view n, bool v) {
    if (auto* p = Get(n, AnimatorParameterType::Bool, "SetBool")) p->boolValue = v;
}
// Answers for triggers too, and reading one here leaves it set, unlike ConsumeTrigger.
bool AnimatorParameters::GetBool(std::string_view n) const {
    const auto* p = Find(n);
    return p && (p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger) && p->boolValue;
}
void AnimatorParameters::SetTrigger(std::string_view n) {
    if (auto* p = Get(n, AnimatorParameterType::Trigger, "SetTrigger")) p->boolValue = true;
}
void AnimatorParameters::ResetTrigger(std::string_view n) {
    if (auto* p = Get(n, AnimatorParameterType::Trigger, "ResetTrigger")) p->boolValue = false;
}
bool AnimatorParameters::IsTriggerSet(std::string_view n) const {
    const auto* p = Find(n);
    return p && p->type == AnimatorParameterType::Trigger && p->boolValue;
}
bool AnimatorParameters::ConsumeTrigger(std::string_view n) {
    for (auto& p : list_)
        if (p.name == n && p.type == AnimatorParameterType::Trigger && p.boolValue) {
            p.boolValue = false;
            return true;
        }
    return false;
}

Animator::Animator() {
    // An installed factory may still return null, so the code below tests controller_ before using
    // it.
    controller_ = Factory() ? Factory()() : std::make_unique<AnimatorStateMachine>();
}

void Animator::Fields(FieldVisitor& v) {
    v.Field("speed", speed, {-100, 100});
    v.Field("parameters", params_.All());
    if (controller_) controller_->Fields(v);
}

void Animator::OnCreate() {
    created_ = true;
    if (Engine::Exists()) Engine::Get().Module<AnimatorSystem>().Add(this);
    if (controller_) controller_->OnCreate(*this);
}

void Animator::SetController(std::unique_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    // Before creation the controller is just kept and Animator::OnCreate starts it; without the
    // created_ test it would be started twice.
    if (controller_ && created_) controller_->OnCreate(*this);
}

void Animator::SetControllerFactory(std::function<std::unique_ptr<AnimatorController>()> factory) {
    Factory() = std::move(factory);
}

void AnimatorSystem::Add(Animator* animator) { animators_.push_back(Ref<Animator>(animator)); }

void AnimatorSystem::FrameUpdate(float deltaTime) {
    // Animators already gone are dropped here, and one destroyed during the walk is caught by the
    // null test. As size() is read on each pass, an animator added meanwhile is reached in the
    // same update.
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.Get(); });
    // Indexed: a controller may create animators while advancing.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].Get();
        if (!a || !a->controller_) continue;
        // A negative speed gives a negative step: 0.02 at speed -2 becomes -0.04. Stopped is
        // repeated on every update while the animator stays inactive, so a controller must bear
        // that.
        if (a->IsActiveAndEnabled())
            a->controller_->Advance(*a, deltaTime * a->speed);
        else
            a->controller_->Stopped(*a);
    }
}

}  // namespace engine
