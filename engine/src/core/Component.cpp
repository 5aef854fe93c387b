/*
 * Gives components their enabled state, routines, methods callable by name and delayed calls.
 * Names are registered in a table on the component, and CallMethod, Invoke and the routine start
 * by name all look them up there. Routines are handed to the engine's scheduler and delayed calls
 * to the world's list, both tagged with the component's id, which is how they are later found and
 * stopped.
 */
#include "engine/core/Component.h"

#include "World.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"

namespace engine {

// The flag is stored in every case, but the world is told only for a created, undestroyed
// component on an active object. In other states the change is merely recorded.
void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!object_ || !object_->ActiveInHierarchy() || !created_ || destroyed_) return;
    World& w = TheWorld();
    if (enabled)
        w.EnableComponent(this);
    else
        w.DisableComponent(this);
}

// enabled_ alone is not enough: enabledCalled_ must be set too, so this can still be false right
// after the flag is switched on.
bool Component::IsActiveAndEnabled() const {
    return object_ && !destroyed_ && enabled_ && object_->ActiveInHierarchy() && enabledCalled_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!object_ || !object_->ActiveInHierarchy() || destroyed_) {
        Log::Warning("Routine not started: '" + object_->Name() + "' is inactive");
        return {};
    }
    return RoutineHandle(Engine::Get().Scheduler().Start(std::move(routine), id_, object_->id_, {}));
}

RoutineHandle Component::StartRoutine(std::string_view name) {
    const Named* n = FindNamed(name);
    if (!n || !n->routine) {
        Log::Warning("No routine named '" + std::string(name) + "' on " + TypeName());
        return {};
    }
    if (!object_ || !object_->ActiveInHierarchy() || destroyed_) {
        Log::Warning("Routine '" + std::string(name) + "' not started: '" + object_->Name() + "' is inactive");
        return {};
    }
    // The factory makes a fresh routine for each start. The name goes along so that StopRoutine
    // can find it by name.
    return RoutineHandle(Engine::Get().Scheduler().Start(n->routine(), id_, object_->id_, name));
}

void Component::StopRoutine(std::string_view name) { Engine::Get().Scheduler().StopByName(id_, name); }

void Component::StopRoutine(RoutineHandle handle) {
    // Only this component's own routines.
    RoutineScheduler& s = Engine::Get().Scheduler();
    if (handle && s.OwnerOf(handle.Id()) == id_) s.Stop(handle.Id());
}

void Component::StopAllRoutines() { Engine::Get().Scheduler().StopAllOf(id_); }

const Component::Named* Component::FindNamed(std::string_view name) const {
    for (const Named& n : named_)
        if (n.name == name) return &n;
    return nullptr;
}

// One entry per name has separate slots for a method, a message handler and a routine. Registering
// again replaces only the slot concerned, so one name can hold all three.
void Component::RegisterMethod(std::string name, std::function<void()> method) {
    for (Named& n : named_)
        if (n.name == name) {
            n.method = std::move(method);
            return;
        }
    named_.push_back({std::move(name), std::move(method), nullptr, nullptr});
}

void Component::RegisterMessage(std::string name, std::function<void(const std::string&)> handler) {
    for (Named& n : named_)
        if (n.name == name) {
            n.message = std::move(handler);
            return;
        }
    named_.push_back({std::move(name), nullptr, std::move(handler), nullptr});
}

void Component::RegisterRoutine(std::string name, std::function<Routine()> factory) {
    for (Named& n : named_)
        if (n.name == name) {
            n.routine = std::move(factory);
            return;
        }
    named_.push_back({std::move(name), nullptr, nullptr, std::move(factory)});
}

// An entry alone does not count, as an empty function may have been registered under the name.
bool Component::HasMethod(std::string_view name) const {
    const Named* n = FindNamed(name);
    return n && (n->method || n->message || n->routine);
}

// Runs just one slot: message handler first, then method, then routine. A name registered as both
// message and method thus runs only the message handler. The argument reaches message handlers
// alone.
bool Component::CallMethod(std::string_view name, const std::string& argument) {
    const Named* n = FindNamed(name);
    if (!n) return false;
    if (n->message) {
        // Called through a copy, because the handler may register names itself, which can move the
        // table's entries or replace the very function being run.
        auto fn = n->message;
        fn(argument);
        return true;
    }
    if (n->method) {
        auto fn = n->method;
        fn();
        return true;
    }
    // True means the name was found, not that the routine runs: StartRoutine refuses on an
    // inactive object.
    if (n->routine) {
        StartRoutine(name);
        return true;
    }
    return false;
}

// The name is checked now, but the call is stored as ids and a name rather than pointers, so
// queueing it does not tie it to this component's lifetime.
void Component::Invoke(std::string_view method, float delay) {
    if (!HasMethod(method)) {
        Log::Warning("Invoke of unknown method '" + std::string(method) + "' on " + TypeName());
        return;
    }
    World::DelayedCall call;
    call.component = id_;
    call.object = object_->id_;
    call.method = std::string(method);
    // A negative or NaN delay counts as 0: at clock time 10, a delay of 2.5 is due at 12.5 and one
    // of -1 at 10.
    call.due = Engine::Get().GetClock().time + (delay > 0 ? delay : 0);
    TheWorld().DelayedCalls().push_back(std::move(call));
}

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    if (!HasMethod(method)) {
        Log::Warning("InvokeRepeating of unknown method '" + std::string(method) + "' on " + TypeName());
        return;
    }
    // Written as a negation so that NaN is refused along with 0 and negative rates.
    if (!(rate > 0)) {
        Log::Error("InvokeRepeating '" + std::string(method) + "' needs a rate above 0");
        return;
    }
    World::DelayedCall call;
    call.component = id_;
    call.object = object_->id_;
    call.method = std::string(method);
    call.due = Engine::Get().GetClock().time + (delay > 0 ? delay : 0);
    call.rate = rate;
    call.repeat = true;
    TheWorld().DelayedCalls().push_back(std::move(call));
}

// Calls are flagged, not erased, so cancelling from inside a delayed call does not shift the
// list's entries.
void Component::CancelInvoke(std::string_view method) {
    for (auto& d : TheWorld().DelayedCalls())
        if (d.component == id_ && d.method == method) d.cancelled = true;
}

void Component::CancelInvoke() {
    for (auto& d : TheWorld().DelayedCalls())
        if (d.component == id_) d.cancelled = true;
}

// Cancelled calls can still be in the list, so the flag has to be checked here.
bool Component::IsInvoking(std::string_view method) const {
    for (auto& d : TheWorld().DelayedCalls())
        if (d.component == id_ && !d.cancelled && d.method == method) return true;
    return false;
}

}  // namespace engine
