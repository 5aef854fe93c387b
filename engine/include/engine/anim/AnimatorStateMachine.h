#pragma once
// The animator's state machine, built from the animator's scene data:
//
//   "states": [{"name":"Idle","length":1,"loop":true,"speed":1,"speedParameter":"speed",
//               "behaviours":["IdleState"],
//               "activates":[{"path":"Hit Box","from":0.35,"to":0.6}],
//               "moves":[{"path":"Floor","keys":[[0,[0,0,0]],[0.5,[0,8,0]],[1,[0,0,0]]]}]}],
//   "defaultState": "Idle",
//   "transitions": [{"from":"Idle" or "Any","to":"Run",
//                    "conditions":[{"parameter":"speed","mode":"Greater","threshold":0.1}],
//                    "hasExitTime":false,"exitTime":0.9,"duration":0}]
//
// Parameters are the animator's own "parameters" list. Condition modes: If and
// IfNot (bool or trigger), Greater, Less, Equals and NotEqual (int or float).
// A trigger named by a transition that is taken is consumed.
//
// Normalised time is the state's time over its length and is not wrapped: for
// a looping state the integer part counts the loops done and the fractional
// part is the position in the current loop; for a state that does not loop a
// value of 1 or more means it has played to its end and holds there.
//
// A transition with a duration blends: the destination is entered and played
// at once, while the current state stays the source until the blend ends and
// the source exits. Nothing interrupts a blend but Play().
//
// A state's "activates" list switches objects on over part of its time, as a
// clip keys an object's active flag. `path` is below the animator's object
// ("/" walks children). While the animator runs, such an object is active
// exactly when a playing state (the current one, or a blend's destination)
// lists it with its position in [from, to): the fractional part of the
// normalised time for a looping state, the normalised time itself for one
// that does not loop, so a window ends at the latest when that state has
// played to its end. Everywhere else it is inactive: before the window, once
// the state is left (a transition, the end of a blend, Play()), and once on
// the animator step that finds the animator disabled or its object inactive.
// The machine owns these flags while it runs (game code that sets them is
// overridden on the next step) and leaves them to the game while it is
// stopped. A bad entry (no path, no such
// object, not 0 <= from < to <= 1) is logged once with the animator's object
// path and the state's name and ignored.
//
// A state's "moves" list keys the local position of objects below the
// animator's object, as a clip keys a position curve: each key is
// [time, [x, y, z]] at a state position (the same position as a window's),
// linear between keys, held at the first key before it and at the last after
// it. A kinematic body moved so moves through the physics engine and carries
// the dynamic bodies below it. During a blend an object both states key is
// blended from the source's value to the destination's over the blend; one
// only one of them keys follows that one; an object no playing state keys is
// left where it is. A bad entry (no path, no such object, no keys, a key not
// [time, [x, y, z]], times not rising within [0, 1]) is logged once with the
// animator's object path and the state's name and ignored.
//
// "speedParameter" names a float parameter of the animator that multiplies
// the state's speed on every step, so a state scaled by a parameter at 0
// stands still. One the animator does not declare as a float is logged once
// and the state runs at its own speed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

namespace engine {

// An object a state switches on while its position is in [from, to).
struct AnimatorActivationData {
    std::string path;
    float from = 0;
    float to = 1;

    void Fields(FieldVisitor& v);
};

// A local position at a state position; in scene data [time, [x, y, z]].
struct AnimatorPositionKey {
    float time = 0;
    Vector3 position;
    size_t parts = 2;  // the values the data gave: a key has exactly two
};

// An object a state moves over its time.
struct AnimatorMoveData {
    std::string path;
    std::vector<AnimatorPositionKey> keys;

    void Fields(FieldVisitor& v);
};

// What makes keys unusable ("has no keys", "key 2 is at 0.4, not within
// [0, 1] after the key before it"), or empty when they are fine.
std::string KeysProblem(const std::vector<AnimatorPositionKey>& keys);
// The value keys give at a position: linear between keys, held at the first
// key before it and at the last after it. The keys are usable.
Vector3 SampleKeys(const std::vector<AnimatorPositionKey>& keys, float at);

struct AnimatorStateData {
    std::string name;
    float length = 1;  // seconds at speed 1
    bool loop = true;
    float speed = 1;
    std::vector<std::string> behaviours;
    std::vector<AnimatorActivationData> activates;
    std::vector<AnimatorMoveData> moves;
    std::string speedParameter;  // a float parameter the speed is multiplied by

    void Fields(FieldVisitor& v);
};

struct AnimatorConditionData {
    std::string parameter;
    std::string mode = "If";
    float threshold = 0;

    void Fields(FieldVisitor& v);
};

struct AnimatorTransitionData {
    std::string from;  // a state name, or "Any" for every state
    std::string to;
    std::vector<AnimatorConditionData> conditions;
    bool hasExitTime = false;
    // Normalised time of the source. Below 1 on a looping state it is met in
    // the tail of every loop; otherwise once the whole time is reached.
    float exitTime = 1;
    float duration = 0;  // blend length in seconds

    void Fields(FieldVisitor& v);
};

// What a state behaviour is told about its state.
struct StateInfo {
    std::string_view name;
    float time = 0;            // seconds into the state, speed applied
    float length = 1;
    float normalizedTime = 0;  // time / length, not wrapped
    float speed = 1;           // its speed parameter applied
    bool loop = true;

    bool IsName(std::string_view n) const { return name == n; }
};

// Game code attached to a state by name. Each animator gets its own instance
// per state that names it. Callbacks run inside the animator step.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const StateInfo& state) {}
    virtual void OnStateUpdate(Animator& animator, const StateInfo& state) {}
    virtual void OnStateExit(Animator& animator, const StateInfo& state) {}
};

class StateBehaviourRegistry {
public:
    using Factory = std::unique_ptr<StateBehaviour> (*)();
    static bool Register(std::string name, Factory make);
    template <class T>
    static bool Register(std::string name) {
        return Register(std::move(name), [] { return std::unique_ptr<StateBehaviour>(new T()); });
    }
    // Null for an unknown name; each unknown name is logged once.
    static std::unique_ptr<StateBehaviour> Make(std::string_view name);
};

// Registers a state behaviour under its class name, at static initialisation.
#define BW_REGISTER_STATE_BEHAVIOUR(Type) \
    static const bool bwStateBehaviour_##Type = ::engine::StateBehaviourRegistry::Register<Type>(#Type)

class AnimatorStateMachine : public AnimatorController {
public:
    std::vector<AnimatorStateData> states;
    std::string defaultState;
    std::vector<AnimatorTransitionData> transitions;

    // The state machine of an animator, or null when it runs another kind.
    static AnimatorStateMachine* Of(Animator& animator);

    void Fields(FieldVisitor& v) override;
    void OnCreate(Animator& animator) override;
    void Advance(Animator& animator, float deltaTime) override;
    std::string CurrentStateName() const override;
    float NormalizedTime() const override;
    void Stopped(Animator& animator) override;

    // Checks the data above and starts over in the default state; for
    // machines set up in code after creation.
    void Rebuild();

    bool IsInState(std::string_view name) const;
    StateInfo CurrentStateInfo() const;
    bool InTransition() const { return next_ >= 0; }
    // The destination of a blend in progress, else empty.
    std::string NextStateName() const;
    // Jumps to a state at once (ending any blend); false for an unknown name.
    bool Play(std::string_view stateName, float normalizedTime = 0);

private:
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    struct Condition {
        std::string parameter;
        Mode mode = Mode::If;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;
        float duration = 0;
    };
    struct Window {
        int target = 0;  // index into targets_
        float from = 0, to = 1;
    };
    struct Track {
        int target = 0;  // index into moved_
        std::vector<AnimatorPositionKey> keys;
    };
    struct State {
        std::string name;
        float length = 1;
        bool loop = true;
        float speed = 1;
        std::string speedParameter;
        float time = 0;
        std::vector<std::unique_ptr<StateBehaviour>> behaviours;
        std::vector<Window> windows;
        std::vector<Track> tracks;
    };

    int FindState(std::string_view name) const;
    StateInfo Info(int state) const;
    const Transition* FindTransition(Animator& animator) const;
    bool Holds(const Animator& animator, const Transition& t) const;
    void Take(Animator& animator, const Transition& t);
    void Enter(Animator& animator, int state, float time);
    void CallEnter(Animator& animator, int state);
    void CallUpdate(Animator& animator, int state);
    void CallExit(Animator& animator, int state);
    std::string Where() const;
    // The object at `path` below the animator's, or null after logging
    // why not; `what` says what it was wanted for ("to switch on").
    Object* FindTarget(const std::string& where, const std::string& path, const char* what) const;
    void AddWindows(State& s, const AnimatorStateData& d);
    void AddTracks(State& s, const AnimatorStateData& d);
    void CheckSpeedParameter(State& s, const AnimatorStateData& d);
    float Speed(int state) const;
    // The position windows and keys are read at.
    float Position(int state) const;
    bool InWindow(int state, const Window& w) const;
    // Where a state's keys put its object `target`, if it keys it.
    bool Keyed(int state, int target, Vector3& out) const;
    // Sets every switched object's flag and every moved object's position
    // from the playing states.
    void Drive();
    void DriveFlags();
    void DrivePositions();
    void SwitchOff();

    Animator* animator_ = nullptr;
    std::vector<State> runtime_;
    std::vector<Transition> compiled_;
    int current_ = -1;
    int next_ = -1;
    float blendElapsed_ = 0;
    float blendDuration_ = 0;
    bool entered_ = false;
    int callbackDepth_ = 0;
    int exiting_ = -1;
    unsigned jumps_ = 0;  // counts Play() calls, to see one made from a callback
    std::vector<ObjectRef> targets_;  // every object a state switches, once each
    std::vector<char> wanted_;        // per target, reused by Drive()
    std::vector<ObjectRef> moved_;    // every object a state moves, once each
    bool driven_ = false;             // a target may be on since the last SwitchOff()
    bool driving_ = false;            // activation callbacks may reach Play()
};

}  // namespace engine
