#pragma once
// The base of everything that lives on an object: the engine calls its
// lifecycle steps at fixed points of the frame (see Engine::Frame).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"

namespace engine {

class Object;
class Transform;
class Collider;
struct Collision;

// Which per-frame callbacks a type overrides; the engine keeps one update
// list per callback so that components without one cost nothing.
enum CallbackBits : uint32_t {
    kCallsUpdate = 1u << 0,
    kCallsPhysicsStep = 1u << 1,
    kCallsLateUpdate = 1u << 2,
    kCallsPreRender = 1u << 3,
    kCallsOverlay = 1u << 4,
    // Any of the trigger or collision handlers: contacts are told only to
    // objects with one (most resting things have none).
    kCallsContacts = 1u << 5,
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Object* GetObject() const { return object_; }
    // Inline: game code reads its transform many times a frame.
    Transform& GetTransform() const { return *transform_; }
    // The registered type name ("PlayerController").
    const std::string& TypeName() const { return *typeName_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }
    // Marked for destruction at the end of the frame.
    bool IsDestroyed() const { return destroyed_; }

    // Lifecycle. Creation runs once, the first time the object is active in
    // the hierarchy (inside AddComponent when it already is); enable after
    // creation and on every later activation; start once, before the first
    // frame update; disable on deactivation and before destruction.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateUpdate() {}
    virtual void OnPreRender() {}
    virtual void OnOverlay() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnQuit() {}
    virtual void OnFocus(bool focused) {}
    virtual void OnPause(bool paused) {}

    // Contacts; delivered to disabled components too.
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}

    // Designer-set values, read from scene data.
    virtual void Fields(FieldVisitor& v) {}

    // Routines.
    RoutineHandle StartRoutine(Routine routine);
    // By a name registered with RegisterRoutine; stopped by the same name.
    RoutineHandle StartRoutine(std::string_view name);
    void StopRoutine(std::string_view name);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Methods that may be called by name: delayed calls, messages, buttons.
    void RegisterMethod(std::string name, std::function<void()> method);
    void RegisterMessage(std::string name, std::function<void(const std::string&)> handler);
    void RegisterRoutine(std::string name, std::function<Routine()> factory);
    bool HasMethod(std::string_view name) const;
    // Calls a registered method or message handler; false when none.
    bool CallMethod(std::string_view name, const std::string& argument = {});

    // Delayed and repeating calls by method name, on scaled time.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;

private:
    friend class Object;
    friend class Engine;
    friend class World;

    struct Named {
        std::string name;
        std::function<void()> method;
        std::function<void(const std::string&)> message;
        std::function<Routine()> routine;
    };
    const Named* FindNamed(std::string_view name) const;

    Object* object_ = nullptr;
    Transform* transform_ = nullptr;  // the object's, which lives as long as it
    const std::string* typeName_ = nullptr;
    std::vector<Named> named_;
    uint64_t creationSeq_ = 0;
    SlotId id_;
    int executionOrder_ = 0;
    uint32_t callbacks_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyed_ = false;      // marked; removed at the end of the frame
    bool inStartQueue_ = false;
};

template <class T>
constexpr uint32_t CallbackMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) m |= kCallsUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) m |= kCallsPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>) m |= kCallsLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnPreRender), void (Component::*)()>) m |= kCallsPreRender;
    if constexpr (!std::is_same_v<decltype(&T::OnOverlay), void (Component::*)()>) m |= kCallsOverlay;
    using TriggerHandler = void (Component::*)(Collider&);
    using CollisionHandler = void (Component::*)(const Collision&);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHandler> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), TriggerHandler> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), TriggerHandler> ||
                  !std::is_same_v<decltype(&T::OnCollisionEnter), CollisionHandler> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay), CollisionHandler> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit), CollisionHandler>)
        m |= kCallsContacts;
    return m;
}

}  // namespace engine
