/*
 * Runs an animator's state machine inside a real engine and scene, one 0.1 s frame at a time, and
 * checks its state, its time, its log lines and its effect on objects below it. A test builds a
 * Fixture from JSON text, sets parameters through the animator, steps the engine and reads the
 * result. Behaviour callbacks reach the tests through the global g_calls, which the Fixture
 * empties together with the log, so it has to be built before a test looks at either.
 */
#include "engine/anim/AnimatorStateMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

struct Recorder : StateBehaviour {
    void OnStateEnter(Animator&, const StateInfo& s) override { g_calls.push_back("enter " + std::string(s.name)); }
    void OnStateUpdate(Animator&, const StateInfo& s) override { g_calls.push_back("update " + std::string(s.name)); }
    void OnStateExit(Animator&, const StateInfo& s) override { g_calls.push_back("exit " + std::string(s.name)); }
};
// The data refers to the behaviour by this name, as in "behaviours":["Recorder"]. A name with no
// registration is logged, and the state runs without it.
BW_REGISTER_STATE_BEHAVIOUR(Recorder);

// Parameter types as the animator stores them: 0 float, 1 int, 2 bool, 3 trigger.
struct Fixture {
    Engine engine;
    Animator* anim = nullptr;
    AnimatorStateMachine* sm = nullptr;

    // `fields` is the rest of the animator's component record, `children`
    // the children of its object.
    explicit Fixture(const std::string& fields, const std::string& children = "[]") : engine(Config()) {
        // Both outlive a Fixture, and the table tests build one per case, so leftovers from one
        // case would spoil the next case's checks.
        g_calls.clear();
        Log::ClearLines();
        // `fields` is pasted in after a comma, so it must hold at least one field and must not end
        // in a comma, or the JSON breaks.
        SceneManager::SetSceneData("s", R"({"objects":[{"name":"Bear","children":)" + children +
                                            R"(,"components":[{"type":"Animator",)" + fields + "}]}]}");
        EXPECT_TRUE(SceneManager::LoadFirstScene("s"));
        anim = Object::Find("Bear")->GetComponent<Animator>();
        sm = AnimatorStateMachine::Of(*anim);
    }
    static EngineConfig Config() {
        EngineConfig c;
        // A state of the default length, 1 s, at speed 1 therefore gains 0.1 of normalised time
        // per frame, which the frame counts below build on.
        c.frameTime = 0.1f;
        return c;
    }
};

// Ends in a comma, so more fields have to follow it. With no default state named, the machine
// starts in the first one, A.
const char* kTwoStates = R"("states":[{"name":"A"},{"name":"B"}],)";

}  // namespace

TEST(AnimatorStateMachine, TransitionsOnEveryConditionKind) {
    struct Case {
        const char* label;
        const char* parameter;  // its declaration
        const char* condition;
        std::function<void(Animator&)> notYet, fire;
    };
    // Some values sit on the threshold: Greater with 0.1 does not fire at 0.1 but does at 0.2, and
    // Less with 0.5 does not fire at 0.5 but does at 0.4, so both comparisons are strict.
    const Case cases[] = {
        {"bool If", R"({"name":"p","type":2})", R"({"parameter":"p","mode":"If"})",
         [](Animator& a) { a.SetBool("p", false); }, [](Animator& a) { a.SetBool("p", true); }},
        {"bool IfNot", R"({"name":"p","type":2,"bool":true})", R"({"parameter":"p","mode":"IfNot"})",
         [](Animator& a) { a.SetBool("p", true); }, [](Animator& a) { a.SetBool("p", false); }},
        {"trigger If", R"({"name":"p","type":3})", R"({"parameter":"p","mode":"If"})", [](Animator&) {},
         [](Animator& a) { a.SetTrigger("p"); }},
        {"float Greater", R"({"name":"p","type":0})", R"({"parameter":"p","mode":"Greater","threshold":0.1})",
         [](Animator& a) { a.SetFloat("p", 0.1f); }, [](Animator& a) { a.SetFloat("p", 0.2f); }},
        {"float Less", R"({"name":"p","type":0,"float":1})", R"({"parameter":"p","mode":"Less","threshold":0.5})",
         [](Animator& a) { a.SetFloat("p", 0.5f); }, [](Animator& a) { a.SetFloat("p", 0.4f); }},
        {"float Equals", R"({"name":"p","type":0})", R"({"parameter":"p","mode":"Equals","threshold":1.5})",
         [](Animator& a) { a.SetFloat("p", 1.4f); }, [](Animator& a) { a.SetFloat("p", 1.5f); }},
        {"int Equals", R"({"name":"p","type":1})", R"({"parameter":"p","mode":"Equals","threshold":2})",
         [](Animator& a) { a.SetInt("p", 1); }, [](Animator& a) { a.SetInt("p", 2); }},
        {"int NotEqual", R"({"name":"p","type":1})", R"({"parameter":"p","mode":"NotEqual","threshold":0})",
         [](Animator& a) { a.SetInt("p", 0); }, [](Animator& a) { a.SetInt("p", -3); }},
        {"int Greater", R"({"name":"p","type":1})", R"({"parameter":"p","mode":"Greater","threshold":1})",
         [](Animator& a) { a.SetInt("p", 1); }, [](Animator& a) { a.SetInt("p", 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f(std::string(kTwoStates) + R"("parameters":[)" + c.parameter +
                  R"(],"transitions":[{"from":"A","to":"B","conditions":[)" + c.condition + "]}]");
        ASSERT_NE(f.sm, nullptr);
        c.notYet(*f.anim);
        f.engine.RunFrames(2);
        EXPECT_EQ(f.anim->CurrentStateName(), "A");
        c.fire(*f.anim);
        f.engine.Frame();
        EXPECT_EQ(f.anim->CurrentStateName(), "B");
        EXPECT_FALSE(Log::Contains("dropped"));
    }
}

TEST(AnimatorStateMachine, AllConditionsMustHoldAndATakenTransitionConsumesItsTrigger) {
    Fixture f(R"("states":[{"name":"Idle"},{"name":"Hit","length":0.3,"loop":false}],
        "parameters":[{"name":"hit","type":3},{"name":"armed","type":2},{"name":"spare","type":3}],
        "transitions":[{"from":"Any","to":"Hit","conditions":[{"parameter":"hit","mode":"If"},
                                                              {"parameter":"armed","mode":"If"}]},
                       {"from":"Hit","to":"Idle","hasExitTime":true,"exitTime":1}])");
    f.anim->SetTrigger("hit");
    f.anim->SetTrigger("spare");
    f.engine.RunFrames(2);
    EXPECT_TRUE(f.sm->IsInState("Idle"));
    EXPECT_TRUE(f.anim->Parameters().IsTriggerSet("hit")) << "a transition not taken leaves its trigger set";

    f.anim->SetBool("armed", true);
    f.engine.Frame();
    EXPECT_TRUE(f.sm->IsInState("Hit"));
    EXPECT_FALSE(f.anim->Parameters().IsTriggerSet("hit"));
    EXPECT_TRUE(f.anim->Parameters().IsTriggerSet("spare")) << "only the transition's own triggers are consumed";

    // Back to Idle after the 0.3 s clip; the consumed trigger does not fire again.
    f.engine.RunFrames(3);
    EXPECT_TRUE(f.sm->IsInState("Idle"));
    // `armed` is still true here, so the missing trigger is all that keeps the Any transition from
    // firing again.
    f.engine.RunFrames(5);
    EXPECT_TRUE(f.sm->IsInState("Idle"));
}

TEST(AnimatorStateMachine, NormalisedTimeAndExitTime) {
    // Per frame: 0.1 s x animator speed 2 x state speed 0.5 = 0.1 s of state time.
    Fixture f(R"("speed":2,"states":[{"name":"Attack","length":0.5,"loop":false,"speed":0.5},
                   {"name":"Idle","length":2,"speed":0.5}],
        "defaultState":"Attack",
        "parameters":[{"name":"go","type":2}],
        "transitions":[{"from":"Attack","to":"Idle","hasExitTime":true,"exitTime":0.9},
                       {"from":"Idle","to":"Attack","hasExitTime":true,"exitTime":0.5,
                        "conditions":[{"parameter":"go","mode":"If"}]}])");
    // Attack lasts 0.5 s, so a frame adds 0.1 / 0.5 = 0.2. Four frames give 0.8, short of the 0.9
    // exit time.
    f.engine.RunFrames(4);
    EXPECT_TRUE(f.sm->IsInState("Attack"));
    EXPECT_NEAR(f.anim->NormalizedTime(), 0.8f, 1e-4f);
    // The fifth frame reaches 1.0, past 0.9, and the transition is taken in that same frame. Idle
    // starts at 0; the overshoot is not carried into it.
    f.engine.Frame();
    EXPECT_TRUE(f.sm->IsInState("Idle"));
    EXPECT_FLOAT_EQ(f.anim->NormalizedTime(), 0);

    // A looping state counts its loops in the integer part.
    f.engine.RunFrames(24);
    // Idle lasts 2 s, so a frame adds 0.05 and 24 frames add 1.2. It passed its exit time of 0.5
    // on the way but stayed, because `go` was false.
    EXPECT_NEAR(f.anim->NormalizedTime(), 1.2f, 1e-4f);
    // An exit time below 1 on a loop is met in the tail of each loop, not
    // at once because an earlier loop passed it.
    f.anim->SetBool("go", true);
    f.engine.RunFrames(2);
    EXPECT_TRUE(f.sm->IsInState("Idle"));
    EXPECT_NEAR(f.sm->CurrentStateInfo().normalizedTime, 1.3f, 1e-4f);
    f.engine.RunFrames(3);
    EXPECT_TRUE(f.sm->IsInState("Idle"));
    // The exit point of this second loop is 1.5, which falls on the first of these frames, where
    // float rounding may land just under it. The second frame reaches 1.55 and settles it.
    f.engine.RunFrames(2);
    EXPECT_TRUE(f.sm->IsInState("Attack"));
}

TEST(AnimatorStateMachine, BehavioursAreCalledInOrderAcrossTransitions) {
    Fixture f(R"("states":[{"name":"Idle","behaviours":["Recorder"]},{"name":"Run","behaviours":["Recorder"]}],
        "parameters":[{"name":"run","type":2}],
        "transitions":[{"from":"Idle","to":"Run","conditions":[{"parameter":"run","mode":"If"}]},
                       {"from":"Run","to":"Idle","duration":0.2,"conditions":[{"parameter":"run","mode":"IfNot"}]}])");
    f.engine.RunFrames(2);
    f.anim->SetBool("run", true);
    f.engine.Frame();
    // The frame that changes state gives no "update Idle": exit and enter come first, and the new
    // state takes that frame's update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"enter Idle", "update Idle", "update Idle", "exit Idle", "enter Run",
                                                 "update Run"}));

    // A blend plays both states and keeps the source current until it ends.
    g_calls.clear();
    f.anim->SetBool("run", false);
    f.engine.Frame();
    EXPECT_TRUE(f.sm->IsInState("Run"));
    EXPECT_TRUE(f.sm->InTransition());
    EXPECT_EQ(f.sm->NextStateName(), "Idle");
    f.engine.RunFrames(2);
    EXPECT_TRUE(f.sm->IsInState("Idle"));
    EXPECT_FALSE(f.sm->InTransition());
    // By frame: the blend starts with "enter Idle" and one update each, source first; at 0.1 s
    // both update again; at 0.2 s Run exits and Idle alone is updated. The two states overlap,
    // unlike in the instant change above.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"enter Idle", "update Run", "update Idle", "update Run",
                                                 "update Idle", "exit Run", "update Idle"}));
}

TEST(AnimatorStateMachine, AnyStateTransitionLeavesEveryStateAndDoesNotRestartItself) {
    Fixture f(R"("states":[{"name":"A"},{"name":"B"},{"name":"Dead","behaviours":["Recorder"]}],
        "parameters":[{"name":"dead","type":2},{"name":"b","type":2}],
        "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"b","mode":"If"}]},
                       {"from":"Any","to":"Dead","conditions":[{"parameter":"dead","mode":"If"}]}])");
    f.anim->SetBool("b", true);
    f.engine.Frame();
    ASSERT_TRUE(f.sm->IsInState("B"));
    f.anim->SetBool("dead", true);
    // The first of the five frames enters Dead at 0 and the other four add 0.1 each, giving 0.4.
    // `dead` stays true throughout, so a transition from Any into the state already playing would
    // keep resetting the time and add more "enter Dead" calls.
    f.engine.RunFrames(5);
    EXPECT_TRUE(f.sm->IsInState("Dead"));
    EXPECT_NEAR(f.anim->NormalizedTime(), 0.4f, 1e-4f);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "enter Dead"), 1);
}

TEST(AnimatorStateMachine, PlayJumpsAtOnce) {
    Fixture f(R"("states":[{"name":"A","behaviours":["Recorder"]},{"name":"B","length":2,"behaviours":["Recorder"]}])");
    f.engine.Frame();
    g_calls.clear();
    // The second argument is normalised time, not seconds: B lasts 2 s, yet 0.25 reads back as
    // 0.25. No frame runs before the checks, so the callbacks come from inside Play() itself.
    EXPECT_TRUE(f.sm->Play("B", 0.25f));
    EXPECT_TRUE(f.sm->IsInState("B"));
    EXPECT_FLOAT_EQ(f.anim->NormalizedTime(), 0.25f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"exit A", "enter B"}));
    EXPECT_FALSE(f.sm->Play("Nowhere"));
    EXPECT_TRUE(f.sm->IsInState("B"));
    EXPECT_TRUE(Log::Contains("Nowhere"));
}

TEST(AnimatorStateMachine, ADisabledOrInactiveAnimatorDoesNotAdvance) {
    Fixture f(std::string(kTwoStates) + R"("parameters":[{"name":"go","type":2}],
        "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"go","mode":"If"}]}])");
    f.engine.RunFrames(3);
    f.anim->SetEnabled(false);
    f.anim->SetBool("go", true);
    f.engine.RunFrames(3);
    EXPECT_TRUE(f.sm->IsInState("A"));
    EXPECT_NEAR(f.anim->NormalizedTime(), 0.3f, 1e-4f);
    // Enabled and then deactivated with no frame in between, so the inactive object alone accounts
    // for the next three frames standing still.
    f.anim->SetEnabled(true);
    f.anim->GetObject()->SetActive(false);
    f.engine.RunFrames(3);
    EXPECT_TRUE(f.sm->IsInState("A"));
    f.anim->GetObject()->SetActive(true);
    // `go` was set while the animator was disabled and has been kept, so the first frame that runs
    // takes the transition.
    f.engine.Frame();
    EXPECT_TRUE(f.sm->IsInState("B"));
}

TEST(AnimatorStateMachine, BadDataIsReportedAndTheRestStillRuns) {
    // Of the transitions only the last is sound. The others name an unknown state or mode, use If
    // on a float, or give neither conditions nor an exit time.
    Fixture f(R"("states":[{"name":"A","length":0,"behaviours":["NoSuchBehaviour"]},{"name":"B"},{"name":"A"}],
        "defaultState":"Missing",
        "parameters":[{"name":"f","type":0},{"name":"go","type":2}],
        "transitions":[{"from":"A","to":"Nowhere","conditions":[{"parameter":"go","mode":"If"}]},
                       {"from":"Elsewhere","to":"B","conditions":[{"parameter":"go","mode":"If"}]},
                       {"from":"A","to":"B","conditions":[{"parameter":"go","mode":"Sometimes"}]},
                       {"from":"A","to":"B","conditions":[{"parameter":"f","mode":"If"}]},
                       {"from":"A","to":"B"},
                       {"from":"A","to":"B","conditions":[{"parameter":"go","mode":"If"}]}])");
    for (const char* line : {"length must be above 0", "two states named 'A'", "no default state 'Missing'",
                             "no state 'Nowhere'", "no state 'Elsewhere'", "unknown condition mode 'Sometimes'",
                             "does not fit parameter 'f'", "neither conditions nor an exit time",
                             "No state behaviour named 'NoSuchBehaviour'"})
        EXPECT_TRUE(Log::Contains(line)) << line;

    // The first state, with its length made 1 s, and the one sound transition.
    f.engine.RunFrames(5);
    // Staying here for five frames also shows that the transition without conditions was dropped,
    // not read as one that holds at once.
    EXPECT_TRUE(f.sm->IsInState("A"));
    EXPECT_NEAR(f.anim->NormalizedTime(), 0.5f, 1e-4f);
    f.anim->SetBool("go", true);
    f.engine.Frame();
    EXPECT_TRUE(f.sm->IsInState("B"));

    // A missing behaviour is reported once, not once per animator.
    auto* second = Object::Create("Other")->AddComponent<Animator>();
    auto* sm2 = AnimatorStateMachine::Of(*second);
    ASSERT_NE(sm2, nullptr) << "every animator runs a state machine by default";
    sm2->states = {{"X", 1, true, 1, {"NoSuchBehaviour"}, {}, {}, ""}};
    sm2->Rebuild();
    // The log has not been cleared since the Fixture reported the same name, so the 1 covers both
    // animators.
    EXPECT_EQ(Log::Count("No state behaviour named 'NoSuchBehaviour'"), 1u);
    f.engine.Frame();
    EXPECT_EQ(second->CurrentStateName(), "X");
}

TEST(AnimatorStateMachine, AStateSwitchesObjectsOnOverItsWindowAndOffEverywhereElse) {
    // Frames of 0.1 s. The pattern holds "Bear/Arm/Hit" after each frame: o on, . off.
    struct Case {
        const char* label;
        const char* fields;
        std::function<void(Fixture&, int frame)> before;  // frame counts from 1
        const char* pattern;
    };
    const char* kGo = R"("parameters":[{"name":"go","type":2}],)";
    // Sets `go` before each frame: goAt(4) keeps it false for frames 1 to 3 and true from frame 4
    // on.
    auto goAt = [](int at) { return [at](Fixture& f, int frame) { f.anim->SetBool("go", frame >= at); }; };
    // Row one: 0.3, 0.4 and 0.5 lie in [0.25, 0.55), at frames 3 to 5 and again at 13 to 15. Row
    // two: 0.1 / 0.45 per frame gives 0.67 and 0.89 at frames 3 and 4, then the state has ended.
    // In the blend row A starts to blend at frame 3 and the 0.25 s are over at frame 6, which
    // switches the object off. C is entered at 0 on frame 9, so [0.05, 0.25) covers frames 10 and
    // 11 while that blend still runs.
    const Case cases[] = {
        {"inside the window of each loop",
         R"("states":[{"name":"A","activates":[{"path":"Arm/Hit","from":0.25,"to":0.55}]}])", nullptr,
         "..ooo.......ooo."},
        {"a state that does not loop holds its end outside [from, 1)",
         R"("states":[{"name":"A","length":0.45,"loop":false,"activates":[{"path":"Arm/Hit","from":0.5,"to":1}]}])",
         nullptr, "..oo......"},
        {"off on leaving the state",
         R"("states":[{"name":"A","activates":[{"path":"Arm/Hit"}]},{"name":"B"}],
            "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"go","mode":"If"}]}])",
         goAt(4), "ooo....."},
        {"a blend's destination switches at once, its source until the blend ends",
         R"("states":[{"name":"A","activates":[{"path":"Arm/Hit","from":0,"to":0.8}]},{"name":"B"},
                      {"name":"C","activates":[{"path":"Arm/Hit","from":0.05,"to":0.25}]}],
            "transitions":[{"from":"A","to":"B","hasExitTime":true,"exitTime":0.25,"duration":0.25},
                           {"from":"B","to":"C","duration":0.5,"conditions":[{"parameter":"go","mode":"If"}]}])",
         goAt(9), "ooooo....oo."},
        {"both states name it: on through the change",
         R"("states":[{"name":"A","activates":[{"path":"Arm/Hit"}]},{"name":"B","activates":[{"path":"Arm/Hit"}]}],
            "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"go","mode":"If"}]}])",
         goAt(3), "oooooo"},
        {"a disabled animator switches it off once and leaves it to the game until it runs again",
         R"("states":[{"name":"A","activates":[{"path":"Arm/Hit"}]}])",
         [](Fixture& f, int frame) {
             f.anim->SetEnabled(frame < 3 || frame >= 6);
             // Plays the part of the game using the object. It is on after frame 4 and off after
             // frame 5, as set here, so the disabled animator neither repeats its switch-off nor
             // switches it on.
             if (frame == 4 || frame == 5) Object::Find("Bear")->FindChild("Arm/Hit")->SetActive(frame == 4);
         },
         "oo.o.ooo"},
        {"rebuilt from data that no longer names it",
         R"("states":[{"name":"A","activates":[{"path":"Arm/Hit"}]}])",
         [](Fixture& f, int frame) {
             if (frame != 3) return;
             // The object is on at this point. The new data no longer mentions it, so Rebuild()
             // has to switch off what the old data switched on, or it would stay on.
             f.sm->states[0].activates.clear();
             f.sm->Rebuild();
         },
         "oo......"},
        {"Play() into and out of a window switches at once",
         R"("states":[{"name":"A"},{"name":"B","activates":[{"path":"Arm/Hit","from":0,"to":0.5}]}])",
         [](Fixture& f, int frame) {
             if (frame != 3 && frame != 5) return;
             f.sm->Play(frame == 3 ? "B" : "A");
             // Read before the frame runs, which shows that Play() applies the windows itself: on
             // at frame 3, off at frame 5.
             EXPECT_EQ(Object::Find("Bear")->FindChild("Arm/Hit")->ActiveSelf(), frame == 3) << "frame " << frame;
         },
         "..oo...."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f(std::string(kGo) + c.fields, R"([{"name":"Arm","children":[{"name":"Hit","active":false}]}])");
        Object* hit = Object::Find("Bear")->FindChild("Arm/Hit");
        std::string seen;
        for (int frame = 1; seen.size() < std::string(c.pattern).size(); ++frame) {
            if (c.before) c.before(f, frame);
            f.engine.Frame();
            seen += hit->ActiveSelf() ? 'o' : '.';
        }
        EXPECT_EQ(seen, c.pattern);
        // Messages about a bad entry contain "switch on" or "switched on", so a count of 0 means
        // that no entry was refused.
        EXPECT_EQ(Log::Count("switch"), 0u);
    }
}

TEST(AnimatorStateMachine, ABadObjectToSwitchOnIsLoggedWithTheAnimatorsPathAndState) {
    // Five of Swing's six entries are bad: an unknown object, an empty path, a window that runs
    // backwards, one that starts below 0 and one that ends above 1. Swing is named as the default
    // because A comes first in the list.
    Fixture f(R"("states":[{"name":"A"},{"name":"Swing","activates":[
                  {"path":"Nope","from":0,"to":1},{"path":""},{"path":"Hit","from":0.6,"to":0.2},
                  {"path":"Hit","from":-0.1,"to":0.5},{"path":"Hit","from":0,"to":1.5},
                  {"path":"Hit","from":0,"to":0.5}]}],
        "defaultState":"Swing")",
              R"([{"name":"Hit","active":false}])");
    // Rebuilt on an object below the root, so the log names the whole path.
    Object* rig = Object::Create("Rig", Object::Find("Bear"));
    auto* nested = rig->AddComponent<Animator>();
    auto* sm = AnimatorStateMachine::Of(*nested);
    sm->states = {{"Swing", 1, true, 1, {}, {{"Gone/Away", 0, 1}}, {}, ""}};
    sm->Rebuild();

    for (const char* line : {"Animator on 'Bear', state 'Swing': no object 'Nope' below it to switch on",
                             "Animator on 'Bear', state 'Swing': an object to switch on has no path",
                             "'Hit' is switched on over [0.6, 0.2)", "'Hit' is switched on over [-0.1, 0.5)",
                             "'Hit' is switched on over [0, 1.5)",
                             "Animator on 'Bear/Rig', state 'Swing': no object 'Gone/Away'"})
        EXPECT_EQ(Log::Count(line), 1u) << line;
    // The sound entry still runs.
    Object* hit = Object::Find("Bear")->FindChild("Hit");
    f.engine.RunFrames(3);
    EXPECT_TRUE(hit->ActiveSelf());
    f.engine.RunFrames(3);
    EXPECT_FALSE(hit->ActiveSelf());
}

TEST(AnimatorStateMachine, AStateKeysTheLocalPositionOfObjectsBelowIt) {
    // Frames of 0.1 s; each check is the height of "Bear/Rig/Floor" after that frame.
    struct Case {
        const char* label;
        std::string fields;
        // Frame numbers must rise within a case, because one run of the engine serves all of its
        // checks.
        std::vector<std::pair<int, float>> heights;
        std::function<void(Fixture&, int frame)> before = nullptr;  // frame counts from 1
    };
    // A key is [normalised time, [x, y, z]]. The height climbs to 8 over the first half and falls
    // back to 0, so it changes by 1.6 per frame. The text leaves its JSON object open for the case
    // to close.
    const char* kUpAndDown = R"("keys":[[0,[0,0,0]],[0.5,[0,8,0]],[1,[0,0,0]]])";
    // Row one: frame 7 is two fifths of the way down from 8, so 4.8; frame 10 wraps to the first
    // key; frame 26 is at 0.6 of the third loop, so 6.4. Row two leaves A on frame 3, so frame 2's
    // 3.2 stays. The blend row starts on frame 2 with weight 0 and gains 0.1 / 0.4 = 0.25 per
    // frame: 2 + 4 x 0.25 = 3 at frame 3, and 6 at frame 6.
    const Case cases[] = {
        {"linear between keys, wrapping with each loop",
         R"("states":[{"name":"A","moves":[{"path":"Rig","keys":[[0,[0,0,2]]]},{"path":"Rig/Floor",)" +
             std::string(kUpAndDown) + "}]}]",
         {{1, 1.6f}, {5, 8}, {7, 4.8f}, {10, 0}, {12, 3.2f}, {26, 6.4f}}},
        {"an object no playing state keys stays where it was left",
         R"("states":[{"name":"A","moves":[{"path":"Rig/Floor",)" + std::string(kUpAndDown) + R"(}]},{"name":"B"}],
            "transitions":[{"from":"A","to":"B","hasExitTime":true,"exitTime":0.3}])",
         {{2, 3.2f}, {3, 3.2f}, {8, 3.2f}}},
        {"a state that does not loop holds its first key before it and its last after it",
         R"("states":[{"name":"A","loop":false,"moves":[{"path":"Rig/Floor","keys":[[0.2,[0,2,0]],[0.6,[0,6,0]]]}]}])",
         {{1, 2}, {4, 4}, {6, 6}, {15, 6}}},
        {"a speed parameter at 0 holds it still until it is raised",
         R"("parameters":[{"name":"speed","type":0,"float":0}],
            "states":[{"name":"A","speed":0.5,"speedParameter":"speed","moves":[{"path":"Rig/Floor",)" +
             std::string(kUpAndDown) + "}]}]",
         {{1, 0}, {5, 0}, {6, 1.6f}, {8, 4.8f}},
         [](Fixture& f, int frame) {
             // The parameter multiplies the state's speed: 0.5 x 2 = 1, so the state gains 0.1 per
             // frame from here and is at 0.3, height 4.8, at frame 8. Until then 0.5 x 0 holds it
             // at 0.
             if (frame == 6) f.anim->SetFloat("speed", 2);
         }},
        {"a blend moves from the source's keys to the destination's",
         R"("states":[{"name":"A","moves":[{"path":"Rig/Floor","keys":[[0,[0,2,0]]]}]},
                      {"name":"B","moves":[{"path":"Rig/Floor","keys":[[0,[0,6,0]]]}]}],
            "transitions":[{"from":"A","to":"B","hasExitTime":true,"exitTime":0.2,"duration":0.4}])",
         {{1, 2}, {2, 2}, {3, 3}, {4, 4}, {6, 6}, {9, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Floor starts at [1,5,3], off its keys, so an x of 0 has to come from the animator.
        Fixture f(c.fields, R"([{"name":"Rig","position":[0,0,0],"children":[{"name":"Floor","position":[1,5,3]}]}])");
        const Transform& floor = Object::Find("Bear")->FindChild("Rig/Floor")->GetTransform();
        int frame = 0;
        for (auto [at, height] : c.heights) {
            while (frame < at) {
                ++frame;
                if (c.before) c.before(f, frame);
                f.engine.Frame();
            }
            EXPECT_NEAR(floor.LocalPosition().y, height, 1e-3f) << "frame " << at;
            EXPECT_EQ(floor.LocalPosition().x, 0) << "every axis is keyed";
        }
        EXPECT_EQ(Log::Count("move"), 0u);
        EXPECT_EQ(Log::Count("parameter"), 0u);
    }
}

TEST(AnimatorStateMachine, BadMovesAndSpeedParametersAreLoggedWithTheAnimatorsPathAndState) {
    // Key times have to lie in [0, 1] and rise strictly: 0.2 after 0.5 and 0.5 after 0.5 are
    // refused, as is 1.5. A speed parameter has to be a declared float, so the bool `on` and the
    // undeclared `missing` are both reported.
    Fixture f(R"("parameters":[{"name":"on","type":2}],
        "states":[{"name":"Rise","speedParameter":"on","moves":[
                  {"path":"Nope","keys":[[0,[0,1,0]]]},{"path":"","keys":[[0,[0,1,0]]]},{"path":"Floor"},
                  {"path":"Floor","keys":[[0.5,[0,1,0]],[0.2,[0,2,0]]]},{"path":"Floor","keys":[[0,[0,1,0]],[1.5,[0,1,0]]]},{"path":"Floor","keys":[[0.5,[0,1,0]],[0.5,[0,2,0]]]},
                  {"path":"Floor","keys":[[0]]},{"path":"Floor","keys":["up"]},
                  {"path":"Floor","keys":[[0,[0,0,0]],[1,[0,10,0]]]}]},
                  {"name":"Other","speedParameter":"missing"}])",
              R"([{"name":"Floor","position":[0,7,0]}])");
    for (const char* line : {"Animator on 'Bear', state 'Rise': no object 'Nope' below it to move",
                             "Animator on 'Bear', state 'Rise': an object to move has no path",
                             "'Floor' to move has no keys", "'Floor' to move key 1 is at 0.2, not within [0, 1]",
                             "'Floor' to move key 1 is at 1.5", "'Floor' to move key 1 is at 0.5, not within [0, 1] after",
                             "Animator on 'Bear', state 'Rise': no float parameter 'on'",
                             "Animator on 'Bear', state 'Other': no float parameter 'missing'"})
        EXPECT_EQ(Log::Count(line), 1u) << line;
    EXPECT_EQ(Log::Count("'Floor' to move key 0 is not"), 2u) << "a key of one value and a key that is no list";
    // The sound entry runs, at the state's own speed.
    const Transform& floor = Object::Find("Bear")->FindChild("Floor")->GetTransform();
    // With its speed parameter refused, Rise runs at speed 1 and three frames reach 0.3, height 3
    // of 10. Floor started at 7, so the keys did move it.
    f.engine.RunFrames(3);
    EXPECT_NEAR(floor.LocalPosition().y, 3, 1e-4f);
}
