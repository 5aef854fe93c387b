/*
 * Runs a state machine built from scene data: states with their own clocks, conditional
 * transitions, behaviours with callbacks, and objects switched or moved by a state's position.
 * Rebuild checks the data and compiles it into runtime_ and compiled_, logging and dropping
 * entries that do not fit; the rest works on those by index. Advance moves the clocks, ends a due
 * blend, looks for one transition, calls the updates and then drives the objects. During a blend
 * current_ is the state being left and next_ the one coming in. Play jumps from outside or from a
 * callback, with jumps_ and exiting_ keeping nested jumps in order.
 */
#include "engine/anim/AnimatorStateMachine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"

namespace engine {

namespace {
std::map<std::string, StateBehaviourRegistry::Factory, std::less<>>& Behaviours() {
    // Built on first use, so behaviours can register from static initialisers in whatever order
    // those run. The transparent std::less<> lets Make look up a string_view without building a
    // string.
    static std::map<std::string, StateBehaviourRegistry::Factory, std::less<>> m;
    return m;
}

bool IsBoolLike(AnimatorParameterType t) {
    return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
}
}  // namespace

void AnimatorStateData::Fields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("length", length, {0, 1e6});
    v.Field("loop", loop);
    v.Field("speed", speed, {-100, 100});
    v.Field("speedParameter", speedParameter);
    v.Field("behaviours", behaviours);
    v.Field("activates", activates);
    v.Field("moves", moves);
}

void AnimatorMoveData::Fields(FieldVisitor& v) {
    v.Field("path", path);
    v.List(
        "keys", [&](size_t n) { keys.resize(n); },
        [&](size_t i, FieldVisitor& key) {
            AnimatorPositionKey& k = keys[i];
            k.parts = 0;  // stays 0 when the key is not a list at all
            // The entry count is kept for KeysProblem, as parts beyond the second are not read: a
            // key of [0.5] gets parts 1 and is refused there.
            key.List(
                "", [&](size_t n) { k.parts = n; },
                [&](size_t part, FieldVisitor& value) {
                    if (part == 0) value.Field("", k.time);
                    if (part == 1) value.Field("", k.position);
                });
        });
}

// Returns an empty string when the keys are usable. Times must rise strictly, which keeps
// SampleKeys from dividing by zero: 0, 0.5, 0.5 is refused at key 2. The negated test also refuses
// NaN.
std::string KeysProblem(const std::vector<AnimatorPositionKey>& keys) {
    if (keys.empty()) return "has no keys";
    for (size_t i = 0; i < keys.size(); ++i) {
        const AnimatorPositionKey& k = keys[i];
        if (k.parts != 2) return "key " + std::to_string(i) + " is not [time, [x, y, z]]";
        if (!(k.time >= 0 && k.time <= 1 && (i == 0 || k.time > keys[i - 1].time)))
            return "key " + std::to_string(i) + " is at " + TextUtil::FormatNumber(k.time) +
                   ", not within [0, 1] after the key before it";
    }
    return {};
}

// Needs at least one key, in rising time order. Before the first key and from the last one on,
// that key's position holds. Between keys at 0.2 and 0.6, a time of 0.3 gives (0.3 - 0.2) / (0.6 -
// 0.2) = 0.25 of the way.
Vector3 SampleKeys(const std::vector<AnimatorPositionKey>& keys, float at) {
    auto next = std::find_if(keys.begin(), keys.end(), [at](const AnimatorPositionKey& k) { return k.time > at; });
    if (next == keys.begin()) return keys.front().position;
    if (next == keys.end()) return keys.back().position;
    const AnimatorPositionKey& a = *(next - 1);
    return Vector3::LerpUnclamped(a.position, next->position, (at - a.time) / (next->time - a.time));
}

void AnimatorActivationData::Fields(FieldVisitor& v) {
    v.Field("path", path);
    v.Field("from", from);
    v.Field("to", to);
}

void AnimatorConditionData::Fields(FieldVisitor& v) {
    v.Field("parameter", parameter);
    v.Field("mode", mode);
    v.Field("threshold", threshold);
}

void AnimatorTransitionData::Fields(FieldVisitor& v) {
    v.Field("from", from);
    v.Field("to", to);
    v.Field("conditions", conditions);
    v.Field("hasExitTime", hasExitTime);
    v.Field("exitTime", exitTime, {0, 1e6});
    v.Field("duration", duration, {0, 1e6});
}

bool StateBehaviourRegistry::Register(std::string name, Factory make) {
    // Registering a name again replaces the earlier factory.
    Behaviours()[std::move(name)] = make;
    return true;
}

std::unique_ptr<StateBehaviour> StateBehaviourRegistry::Make(std::string_view name) {
    auto it = Behaviours().find(name);
    if (it != Behaviours().end()) return it->second();
    // A scene may name the same missing behaviour on many animators.
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(name)).second)
        Log::Error("No state behaviour named '" + std::string(name) + "' (is it registered?)");
    return nullptr;
}

AnimatorStateMachine* AnimatorStateMachine::Of(Animator& animator) {
    return dynamic_cast<AnimatorStateMachine*>(animator.Controller());
}

void AnimatorStateMachine::Fields(FieldVisitor& v) {
    v.Field("states", states);
    v.Field("defaultState", defaultState);
    v.Field("transitions", transitions);
}

void AnimatorStateMachine::OnCreate(Animator& animator) {
    animator_ = &animator;
    Rebuild();
}

std::string AnimatorStateMachine::Where() const {
    if (animator_ && animator_->GetObject()) return "Animator on '" + animator_->GetObject()->Path() + "'";
    return "Animator";
}

// Gives the first state of that name, or -1. Rebuild also uses it on the half-filled list to spot
// duplicates, so an index found here stays right as later states are appended.
int AnimatorStateMachine::FindState(std::string_view name) const {
    for (size_t i = 0; i < runtime_.size(); ++i)
        if (runtime_[i].name == name) return static_cast<int>(i);
    return -1;
}

void AnimatorStateMachine::Rebuild() {
    // The running behaviour is owned by runtime_, so clearing that list from inside a callback
    // would destroy the object whose method is executing. Take also relies on this refusal, as it
    // holds a reference into compiled_ across an exit callback.
    if (callbackDepth_ > 0) {
        Log::Error(Where() + ": state machine rebuilt from a state behaviour (ignored)");
        return;
    }
    // Must come before targets_ is cleared, since that list is how the objects left on by the old
    // states are found.
    SwitchOff();
    targets_.clear();
    moved_.clear();
    runtime_.clear();
    compiled_.clear();
    current_ = next_ = -1;
    blendElapsed_ = blendDuration_ = 0;
    entered_ = false;

    for (const auto& d : states) {
        if (FindState(d.name) >= 0) {
            Log::Error(Where() + ": two states named '" + d.name + "' (the second is ignored)");
            continue;
        }
        State s;
        s.name = d.name;
        s.loop = d.loop;
        s.length = d.length;
        // Info divides by the length, so it must be positive and finite here. Writing the test as
        // a negation catches NaN as well.
        if (!(s.length > 0) || !std::isfinite(s.length)) {
            Log::Error(Where() + ", state '" + d.name + "': length must be above 0 (using 1)");
            s.length = 1;
        }
        s.speed = std::isfinite(d.speed) ? d.speed : 1.0f;
        CheckSpeedParameter(s, d);
        for (const auto& b : d.behaviours)
            if (auto made = StateBehaviourRegistry::Make(b)) s.behaviours.push_back(std::move(made));
        AddWindows(s, d);
        AddTracks(s, d);
        runtime_.push_back(std::move(s));
    }

    if (runtime_.empty()) {
        if (!transitions.empty() || !defaultState.empty())
            Log::Error(Where() + ": transitions or a default state but no states");
        return;
    }
    // The first state is the fallback when no default is named or the named one does not exist.
    current_ = 0;
    if (!defaultState.empty()) {
        int d = FindState(defaultState);
        if (d < 0)
            Log::Error(Where() + ": no default state '" + defaultState + "' (using '" + runtime_[0].name + "')");
        else
            current_ = d;
    }

    for (size_t i = 0; i < transitions.size(); ++i) {
        const auto& d = transitions[i];
        std::string where = Where() + ", transition " + std::to_string(i) + " (" + d.from + " -> " + d.to + ")";
        Transition t;
        // An any-state transition and an unknown state both come out as -1, so the check below
        // compares the name again to tell them apart.
        t.from = d.from == "Any" ? -1 : FindState(d.from);
        t.to = FindState(d.to);
        if (d.from != "Any" && t.from < 0) {
            Log::Error(where + ": no state '" + d.from + "' (transition dropped)");
            continue;
        }
        if (t.to < 0) {
            Log::Error(where + ": no state '" + d.to + "' (transition dropped)");
            continue;
        }
        t.hasExitTime = d.hasExitTime;
        t.exitTime = d.exitTime;
        t.duration = d.duration;
        bool ok = true;
        for (const auto& cd : d.conditions) {
            static const std::pair<const char*, Mode> kModes[] = {{"If", Mode::If},         {"IfNot", Mode::IfNot},
                                                                   {"Greater", Mode::Greater}, {"Less", Mode::Less},
                                                                   {"Equals", Mode::Equals}, {"NotEqual", Mode::NotEqual}};
            Condition c;
            c.parameter = cd.parameter;
            c.threshold = cd.threshold;
            bool known = false;
            for (const auto& [text, mode] : kModes)
                if (cd.mode == text) c.mode = mode, known = true;
            if (!known) {
                Log::Error(where + ": unknown condition mode '" + cd.mode + "' (transition dropped)");
                ok = false;
                break;
            }
            if (c.parameter.empty()) {
                Log::Error(where + ": a condition names no parameter (transition dropped)");
                ok = false;
                break;
            }
            // Parameters first written by code are only known later; those
            // declared in the data are checked now.
            const AnimatorParameter* p = animator_ ? animator_->Parameters().Find(c.parameter) : nullptr;
            bool wantsBool = c.mode == Mode::If || c.mode == Mode::IfNot;
            // If and IfNot need a bool or trigger, the other modes a number: Greater on a bool
            // parameter drops the whole transition. Dropping just the condition would let the
            // transition fire more readily than its data says.
            if (p && wantsBool != IsBoolLike(p->type)) {
                Log::Error(where + ": mode '" + cd.mode + "' does not fit parameter '" + c.parameter +
                           "' (transition dropped)");
                ok = false;
                break;
            }
            t.conditions.push_back(std::move(c));
        }
        if (!ok) continue;
        // It would fire on every frame.
        if (t.conditions.empty() && !t.hasExitTime) {
            Log::Error(where + ": neither conditions nor an exit time (transition dropped)");
            continue;
        }
        compiled_.push_back(std::move(t));
    }
}

namespace {
// Each object once, however many states drive it.
int IndexOf(std::vector<ObjectRef>& list, Object* o) {
    // States that drive the same object share its index, so DriveFlags can combine their windows
    // and DrivePositions can blend between their tracks. A new object goes at the end, which
    // leaves indices already handed out unchanged.
    auto at = std::find(list.begin(), list.end(), ObjectRef(o));
    if (at == list.end()) at = list.insert(at, ObjectRef(o));
    return static_cast<int>(at - list.begin());
}
}  // namespace

// Returns null for a target to be skipped. Without an object to search from it does so silently;
// an empty or unresolved path is logged.
Object* AnimatorStateMachine::FindTarget(const std::string& where, const std::string& path, const char* what) const {
    // Paths are resolved against the animator's object; a machine rebuilt
    // before it has one is rebuilt again when its animator is created.
    Object* self = animator_ ? animator_->GetObject() : nullptr;
    if (!self) return nullptr;
    if (path.empty()) {
        Log::Error(where + "an object " + what + " has no path (ignored)");
        return nullptr;
    }
    Object* target = self->FindChild(path);
    if (!target) Log::Error(where + "no object '" + path + "' below it " + what + " (ignored)");
    return target;
}

void AnimatorStateMachine::AddWindows(State& s, const AnimatorStateData& d) {
    std::string where = Where() + ", state '" + d.name + "': ";
    for (const auto& a : d.activates) {
        Object* target = FindTarget(where, a.path, "to switch on");
        if (!target) continue;
        // Accepts 0.25 to 0.5 but refuses 0.5 to 0.5, which would be empty. NaN fails the
        // comparisons and is refused too.
        if (!(a.from >= 0 && a.from < a.to && a.to <= 1)) {
            Log::Error(where + "'" + a.path + "' is switched on over [" + TextUtil::FormatNumber(a.from) + ", " +
                       TextUtil::FormatNumber(a.to) + "), which is not within [0, 1] with from below to (ignored)");
            continue;
        }
        Window w;
        w.from = a.from;
        w.to = a.to;
        w.target = IndexOf(targets_, target);
        s.windows.push_back(w);
    }
}

void AnimatorStateMachine::AddTracks(State& s, const AnimatorStateData& d) {
    std::string where = Where() + ", state '" + d.name + "': ";
    for (const auto& m : d.moves) {
        Object* target = FindTarget(where, m.path, "to move");
        if (!target) continue;
        std::string bad = KeysProblem(m.keys);
        if (!bad.empty()) {
            Log::Error(where + "'" + m.path + "' to move " + bad + " (ignored)");
            continue;
        }
        s.tracks.push_back({IndexOf(moved_, target), m.keys});
    }
}

// The float parameter must already exist when the machine is built, unlike those in conditions.
// GetFloat answers 0 for a missing one, which would freeze the state, so a bad name is left out
// and the state runs at its plain speed.
void AnimatorStateMachine::CheckSpeedParameter(State& s, const AnimatorStateData& d) {
    if (d.speedParameter.empty() || !animator_) return;
    const AnimatorParameter* p = animator_->Parameters().Find(d.speedParameter);
    if (p && p->type == AnimatorParameterType::Float) {
        s.speedParameter = d.speedParameter;
        return;
    }
    Log::Error(Where() + ", state '" + d.name + "': no float parameter '" + d.speedParameter +
               "' to scale its speed by (ignored)");
}

float AnimatorStateMachine::Speed(int state) const {
    const State& s = runtime_[state];
    if (s.speedParameter.empty() || !animator_) return s.speed;
    return s.speed * animator_->Parameters().GetFloat(s.speedParameter);
}

// A looping state's position is the fraction of its current loop: 2.25 gives 0.25, and -0.25,
// reached by playing backwards, gives 0.75. Without looping the value runs on past 1, where
// SampleKeys holds the last key.
float AnimatorStateMachine::Position(int state) const {
    float n = Info(state).normalizedTime;
    return runtime_[state].loop ? n - std::floor(n) : n;
}

bool AnimatorStateMachine::InWindow(int state, const Window& w) const {
    float at = Position(state);
    // The end is exclusive, so windows [0, 0.5) and [0.5, 1) hand over without both being on. A
    // state that does not loop leaves a window ending at 1 once its time reaches its length.
    return at >= w.from && at < w.to;
}

// Leaves `out` untouched and returns false when the state has no track for the target. If several
// tracks name it, the first one wins.
bool AnimatorStateMachine::Keyed(int state, int target, Vector3& out) const {
    for (const Track& t : runtime_[state].tracks) {
        if (t.target != target) continue;
        out = SampleKeys(t.keys, Position(state));
        return true;
    }
    return false;
}

void AnimatorStateMachine::Drive() {
    DriveFlags();
    DrivePositions();
}

void AnimatorStateMachine::DrivePositions() {
    for (size_t i = 0; i < moved_.size(); ++i) {
        Object* o = moved_[i].Get();
        if (!o) continue;
        Vector3 from, to;
        bool source = current_ >= 0 && Keyed(current_, static_cast<int>(i), from);
        bool destination = next_ >= 0 && Keyed(next_, static_cast<int>(i), to);
        // With no key from either state the object stays where it was last put; its original
        // position is not restored.
        if (!source && !destination) continue;
        // When just one of the two states moves the object, that state's position applies
        // unblended. When both do, 0.1 elapsed of a 0.4 blend gives a quarter of the way from
        // source to destination.
        Vector3 p = !destination ? from
                    : !source    ? to
                                 : Vector3::Lerp(from, to, blendElapsed_ / blendDuration_);  // a blend has a duration
        // An unchanged pose leaves a kinematic body at rest (and asleep).
        if (o->GetTransform().LocalPosition() != p) o->GetTransform().SetLocalPosition(p);
    }
}

void AnimatorStateMachine::DriveFlags() {
    // Should a SetActive below lead back into Drive, for example through Play, the inner call
    // returns here. Otherwise it would refill wanted_ while the outer loop is still reading it.
    if (targets_.empty() || driving_) return;
    driving_ = true;
    wanted_.assign(targets_.size(), 0);
    // Either state of a blend can keep an object on. Targets inside no window of these two states
    // stay at 0 and are switched off below, including those belonging to other states.
    for (int state : {current_, next_})
        if (state >= 0)
            for (const Window& w : runtime_[state].windows)
                if (InWindow(state, w)) wanted_[w.target] = 1;
    for (size_t i = 0; i < targets_.size(); ++i)
        if (Object* o = targets_[i].Get())
            if (o->ActiveSelf() != (wanted_[i] != 0)) o->SetActive(wanted_[i] != 0);
    driven_ = true;
    driving_ = false;
}

void AnimatorStateMachine::SwitchOff() {
    // Stopped arrives on every update of an inactive animator, but driven_ lets the switching
    // happen once per stretch of driving. Without it, an object turned on by other code in the
    // meantime would be turned off again.
    if (!driven_ || driving_) return;
    driven_ = false;
    for (const ObjectRef& t : targets_)
        if (Object* o = t.Get()) o->SetActive(false);
}

// Clocks, current state and blend are kept, so a later Advance carries on from the same point.
void AnimatorStateMachine::Stopped(Animator&) { SwitchOff(); }

StateInfo AnimatorStateMachine::Info(int state) const {
    StateInfo info;
    // An empty machine has current_ at -1, and callers then get a default StateInfo.
    if (state < 0 || state >= static_cast<int>(runtime_.size())) return info;
    const State& s = runtime_[state];
    info.name = s.name;
    info.time = s.time;
    info.length = s.length;
    info.normalizedTime = s.time / s.length;
    info.speed = Speed(state);
    info.loop = s.loop;
    return info;
}

std::string AnimatorStateMachine::CurrentStateName() const {
    return current_ >= 0 ? runtime_[current_].name : std::string();
}

float AnimatorStateMachine::NormalizedTime() const { return Info(current_).normalizedTime; }

StateInfo AnimatorStateMachine::CurrentStateInfo() const { return Info(current_); }

std::string AnimatorStateMachine::NextStateName() const {
    return next_ >= 0 ? runtime_[next_].name : std::string();
}

bool AnimatorStateMachine::IsInState(std::string_view name) const {
    return current_ >= 0 && runtime_[current_].name == name;
}

bool AnimatorStateMachine::Holds(const Animator& animator, const Transition& t) const {
    if (t.hasExitTime) {
        float n = Info(current_).normalizedTime;
        // An exit time below 1 is tested within each loop: 0.9 holds at 2.95 but not at 3.1. From
        // 1 upwards it counts total time, so 2 holds once two loops have passed. States that do
        // not loop use total time throughout.
        bool perLoop = runtime_[current_].loop && t.exitTime < 1;
        if ((perLoop ? n - std::floor(n) : n) < t.exitTime) return false;
    }
    for (const auto& c : t.conditions) {
        const AnimatorParameter* p = animator.Parameters().Find(c.parameter);
        // A parameter nobody has written yet acts as false and as 0: IfNot holds, and so does Less
        // with threshold 1.
        bool flag = p && IsBoolLike(p->type) && p->boolValue;
        float value = 0;
        if (p && p->type == AnimatorParameterType::Float) value = p->floatValue;
        if (p && p->type == AnimatorParameterType::Int) value = static_cast<float>(p->intValue);
        bool numeric = !p || !IsBoolLike(p->type);
        bool intParam = p && p->type == AnimatorParameterType::Int;
        // Ints are compared with the rounded threshold, so 2 equals 2.4. Greater and Less use the
        // threshold as given, and there 2 is less than 2.4.
        bool equal = intParam ? p->intValue == static_cast<int>(std::lround(c.threshold)) : value == c.threshold;
        bool holds = false;
        switch (c.mode) {
            case Mode::If: holds = flag; break;
            // The type is checked again because a parameter created after Rebuild may turn out to
            // be a number, for which neither If nor IfNot holds.
            case Mode::IfNot: holds = !flag && (!p || IsBoolLike(p->type)); break;
            case Mode::Greater: holds = numeric && value > c.threshold; break;
            case Mode::Less: holds = numeric && value < c.threshold; break;
            case Mode::Equals: holds = numeric && equal; break;
            case Mode::NotEqual: holds = numeric && !equal; break;
        }
        if (!holds) return false;
    }
    return true;
}

const AnimatorStateMachine::Transition* AnimatorStateMachine::FindTransition(Animator& animator) const {
    // Any-state transitions come first. One leading back into the current
    // state would restart it on every frame its condition holds.
    for (const auto& t : compiled_)
        if (t.from < 0 && t.to != current_ && Holds(animator, t)) return &t;
    // Within each pass the order in the data decides: the first transition that holds is taken.
    for (const auto& t : compiled_)
        if (t.from == current_ && Holds(animator, t)) return &t;
    return nullptr;
}

void AnimatorStateMachine::Take(Animator& animator, const Transition& t) {
    // Triggers are used up here, when the transition is taken, and not in Holds, so one whose
    // other conditions fail keeps its trigger set for a later frame. A trigger tested by IfNot is
    // left alone.
    for (const auto& c : t.conditions)
        if (c.mode == Mode::If) {
            const AnimatorParameter* p = animator.Parameters().Find(c.parameter);
            if (p && p->type == AnimatorParameterType::Trigger) animator.ConsumeTrigger(c.parameter);
        }
    // A state cannot blend with itself: its time is restarted at once.
    if (t.duration <= 0 || t.to == current_) {
        unsigned jumps = jumps_;
        CallExit(animator, current_);
        // An exit callback may have jumped somewhere itself; that jump stands.
        if (jumps == jumps_) Enter(animator, t.to, 0);
        return;
    }
    // The source stays current_ and gets its exit call in Advance when the blend ends. The new
    // clock is reset before the enter callback, which therefore sees time 0.
    next_ = t.to;
    blendElapsed_ = 0;
    blendDuration_ = t.duration;
    runtime_[next_].time = 0;
    CallEnter(animator, next_);
}

void AnimatorStateMachine::Enter(Animator& animator, int state, float time) {
    // The machine is fully on the new state before its behaviours run, so a callback that queries
    // it or calls Play finds consistent indices.
    current_ = state;
    next_ = -1;
    runtime_[state].time = time;
    CallEnter(animator, state);
}

void AnimatorStateMachine::Advance(Animator& animator, float deltaTime) {
    animator_ = &animator;
    if (current_ < 0) return;
    // The default state's enter call waits for the first Advance, which lets an earlier Play
    // change the starting state without callbacks. The flag is set first so that a Play made
    // inside this enter call counts as a real jump.
    if (!entered_) {
        entered_ = true;
        CallEnter(animator, current_);
    }
    runtime_[current_].time += deltaTime * Speed(current_);
    if (next_ >= 0) {
        runtime_[next_].time += deltaTime * Speed(next_);
        // The absolute value lets a blend finish when the animator runs backwards. State speeds do
        // not affect it: with a duration of 0.25 and steps of 0.1, the third step reaches 0.3 and
        // ends the blend.
        blendElapsed_ += std::abs(deltaTime);
        if (blendElapsed_ >= blendDuration_) {
            int from = current_;
            // The switch precedes the exit call, so behaviours being left already see the new
            // state as current. Its clock keeps the time gathered during the blend.
            current_ = next_;
            next_ = -1;
            CallExit(animator, from);
        }
    }
    // Transitions wait while a blend runs. The test comes after the blend step, so a frame that
    // ends one blend can start the next.
    if (next_ < 0)
        if (const Transition* t = FindTransition(animator)) Take(animator, *t);
    if (current_ >= 0) CallUpdate(animator, current_);
    // next_ is read again because an update just called may have jumped and cancelled the blend.
    if (next_ >= 0) CallUpdate(animator, next_);
    // Comes last so that objects show the state left by this frame's transitions and callbacks.
    Drive();
}

bool AnimatorStateMachine::Play(std::string_view stateName, float normalizedTime) {
    int target = FindState(stateName);
    if (target < 0) {
        Log::Warning(Where() + ": Play of unknown state '" + std::string(stateName) + "'");
        return false;
    }
    // normalizedTime is a fraction of the state's length: 0.5 in a state of length 2 starts at
    // time 1.
    float time = normalizedTime * runtime_[target].length;
    if (!entered_ || !animator_) {
        current_ = target;
        next_ = -1;
        runtime_[target].time = time;
        return true;
    }
    // Marks this jump as the newest. If an exit callback below calls Play itself, jumps_ moves on
    // and the remaining steps here are skipped, so the inner jump stands; the result is still
    // true.
    unsigned jumps = ++jumps_;
    int from = current_, blending = next_;
    // The blend is cancelled before its callbacks run. Both of its states have been entered, so
    // both get an exit call, the incoming one first.
    next_ = -1;
    // A jump made from an exit callback does not exit that state twice.
    if (blending >= 0 && blending != exiting_) CallExit(*animator_, blending);
    if (jumps == jumps_ && from != exiting_) CallExit(*animator_, from);
    if (jumps == jumps_) Enter(*animator_, target, time);
    // Applies the new state's switches and positions at once, without waiting for the next
    // Advance.
    Drive();
    return true;
}

void AnimatorStateMachine::CallEnter(Animator& animator, int state) {
    ++callbackDepth_;
    for (size_t i = 0; i < runtime_[state].behaviours.size(); ++i)
        runtime_[state].behaviours[i]->OnStateEnter(animator, Info(state));
    --callbackDepth_;
}

void AnimatorStateMachine::CallUpdate(Animator& animator, int state) {
    ++callbackDepth_;
    // Stops early when a behaviour has moved the machine off this state.
    for (size_t i = 0; i < runtime_[state].behaviours.size() && (current_ == state || next_ == state); ++i)
        runtime_[state].behaviours[i]->OnStateUpdate(animator, Info(state));
    --callbackDepth_;
}

void AnimatorStateMachine::CallExit(Animator& animator, int state) {
    if (state < 0) return;
    ++callbackDepth_;
    // Exits can nest when a callback calls Play, so the outer state's index is saved and put back;
    // Play reads it to avoid exiting that state again.
    int outer = exiting_;
    exiting_ = state;
    for (size_t i = 0; i < runtime_[state].behaviours.size(); ++i)
        runtime_[state].behaviours[i]->OnStateExit(animator, Info(state));
    exiting_ = outer;
    --callbackDepth_;
}

}  // namespace engine
