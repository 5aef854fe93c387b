/*
 * Drives coroutine routines and delayed calls frame by frame and checks when they resume, in what
 * order, and what stops them. Routines write to the log of the Host that started them, and the
 * tests compare that log after a chosen number of frames. An Engine has to exist before objects
 * are created or routines started, and frames advance just when a test asks. At 0.1 s a frame, a
 * wait ends on the first frame whose time reaches its deadline.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {
struct Host : Component {
    std::vector<std::string> log;
};

EngineConfig Cfg(float frame = 0.1f) {
    EngineConfig c;
    c.frameTime = frame;
    return c;
}

// Awaited by address and shared between routines, so it must outlive them and cannot hold a
// deadline of its own.
const WaitInstruction kHalf = WaitSeconds(0.5f);

// Logs name plus a counter and never ends by itself; a null wait means one frame. The name is
// taken by value because the coroutine frame keeps a copy, where a reference to a temporary would
// dangle after the first wait.
Routine Ticker(Host* h, std::string name, const WaitInstruction* wait) {
    for (int i = 0;; ++i) {
        h->log.push_back(name + std::to_string(i));
        co_await wait;
    }
}
}  // namespace

TEST(Routines, StartRunsSynchronouslyToTheFirstWait) {
    Engine e(Cfg());
    auto* h = Object::Create("h")->AddComponent<Host>();
    h->StartRoutine(Ticker(h, "t", nullptr));
    EXPECT_EQ(h->log, (std::vector<std::string>{"t0"}));
    e.Frame();
    EXPECT_EQ(h->log.back(), "t1");
}

TEST(Routines, SharedWaitObjectKeepsEachRoutinesOwnDeadline) {
    Engine e(Cfg());
    auto* h = Object::Create("h")->AddComponent<Host>();
    h->StartRoutine(Ticker(h, "a", &kHalf));
    e.RunFrames(2);  // 0.2 s
    h->StartRoutine(Ticker(h, "b", &kHalf));
    e.RunFrames(3);  // 0.5 s: a's first wait is over, b's is not
    EXPECT_EQ(h->log, (std::vector<std::string>{"a0", "b0", "a1"}));
    e.RunFrames(2);
    // b started at 0.2 s, so its wait ends at 0.7 s, the seventh frame; a is not due again until
    // 1.0 s.
    EXPECT_EQ(h->log.back(), "b1");
}

TEST(Routines, RealTimeWaitsGoOnAtTimeScaleZero) {
    Engine e(Cfg());
    auto* h = Object::Create("h")->AddComponent<Host>();
    // Static so that it outlives e: a plain local declared here would be destroyed before the
    // engine whose routines hold its address.
    static const WaitInstruction real = WaitRealSeconds(0.3f);
    h->StartRoutine(Ticker(h, "s", &kHalf));
    h->StartRoutine(Ticker(h, "r", &real));
    Time::SetTimeScale(0);
    e.RunFrames(10);
    EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "s1"), 0);
    // Ten frames make 1 s, enough for waits ending near 0.3, 0.6 and 0.9 s. With r0 that could be
    // four entries; asking for three leaves room for rounding.
    EXPECT_GE(std::count_if(h->log.begin(), h->log.end(), [](auto& s) { return s[0] == 'r'; }), 3);
}

TEST(Routines, StopByNameHandleAndAll) {
    Engine e(Cfg());
    auto* h = Object::Create("h")->AddComponent<Host>();
    // A factory rather than a Routine, because each start by name needs a fresh coroutine.
    h->RegisterRoutine("Tick", [h] { return Ticker(h, "n", nullptr); });
    h->StartRoutine("Tick");
    h->StartRoutine("Tick");
    RoutineHandle kept = h->StartRoutine(Ticker(h, "k", nullptr));
    EXPECT_EQ(Engine::Get().Scheduler().Count(), 3u);
    // Stops both routines started under the name and leaves the one started directly.
    h->StopRoutine("Tick");
    EXPECT_EQ(Engine::Get().Scheduler().Count(), 1u);
    EXPECT_TRUE(kept.Running());
    h->StopRoutine(kept);
    EXPECT_FALSE(kept.Running());
    EXPECT_TRUE(static_cast<bool>(kept));  // remembers it was started
    h->StopRoutine(kept);                  // harmless
    h->StartRoutine(Ticker(h, "x", nullptr));
    h->StopAllRoutines();
    EXPECT_EQ(Engine::Get().Scheduler().Count(), 0u);
}

TEST(Routines, StopOnDeactivationAndDestructionNotOnDisable) {
    Engine e(Cfg());
    Object* o = Object::Create("h");
    auto* h = o->AddComponent<Host>();
    RoutineHandle r = h->StartRoutine(Ticker(h, "t", nullptr));
    h->SetEnabled(false);
    e.Frame();
    EXPECT_TRUE(r.Running());
    // t0 from the start and t1 from the frame that ran while the component was disabled.
    EXPECT_EQ(h->log.size(), 2u);
    o->SetActive(false);
    EXPECT_FALSE(r.Running());
    o->SetActive(true);
    RoutineHandle r2 = h->StartRoutine(Ticker(h, "u", nullptr));
    Object::Destroy(o);
    e.Frame();
    EXPECT_FALSE(r2.Running());
}

TEST(Routines, StoppingReleasesScopedSubscriptions) {
    Engine e(Cfg());
    auto* h = Object::Create("h")->AddComponent<Host>();
    Event<int> ev;
    auto listen = [](Event<int>& event) -> Routine {
        // Lives in the coroutine frame, so stopping the routine destroys it and unsubscribes. The
        // endless loop keeps it in scope until then.
        Subscription s = event.Subscribe([](int) {});
        for (;;) co_await NextFrame();
    };
    RoutineHandle r = h->StartRoutine(listen(ev));
    EXPECT_EQ(ev.Count(), 1u);
    h->StopRoutine(r);
    EXPECT_EQ(ev.Count(), 0u);
}

TEST(Routines, SelfStopEndsAtTheNextWait) {
    Engine e(Cfg());
    auto* h = Object::Create("h")->AddComponent<Host>();
    auto body = [](Host* host) -> Routine {
        host->log.push_back("before");
        // The body is still running here, so it cannot be torn down on the spot: the next line
        // executes, and the routine ends at the following co_await.
        host->StopAllRoutines();
        host->log.push_back("after");
        co_await NextFrame();
        host->log.push_back("never");
    };
    h->StartRoutine(body(h));
    e.RunFrames(2);
    EXPECT_EQ(h->log, (std::vector<std::string>{"before", "after"}));
}

TEST(Routines, WaitForAnotherRoutineAndConditions) {
    Engine e(Cfg());
    auto* h = Object::Create("h")->AddComponent<Host>();
    bool flag = false;
    auto child = [](Host* host) -> Routine {
        co_await NextFrame();
        co_await NextFrame();
        host->log.push_back("child done");
    };
    // Captures stay in the lambda object and are not copied into the coroutine frame, so parent,
    // child and flag must all live as long as the routine runs.
    auto parent = [&](Host* host) -> Routine {
        co_await child(host);
        host->log.push_back("parent resumed");
        co_await WaitUntil{[&] { return flag; }};
        host->log.push_back("flag seen");
    };
    h->StartRoutine(parent(h));
    // The child needs two frames; the third leaves time for the parent to resume after it.
    e.RunFrames(3);
    EXPECT_EQ(h->log, (std::vector<std::string>{"child done", "parent resumed"}));
    flag = true;
    e.Frame();
    EXPECT_EQ(h->log.back(), "flag seen");
}

TEST(Routines, ResumeInStartOrder) {
    Engine e(Cfg());
    auto* h = Object::Create("h")->AddComponent<Host>();
    for (int i = 0; i < 5; ++i) h->StartRoutine(Ticker(h, std::to_string(i) + ":", nullptr));
    // Drops the first entries, written synchronously by the starts, so that just the resumes of
    // one frame are compared.
    h->log.clear();
    e.Frame();
    EXPECT_EQ(h->log, (std::vector<std::string>{"0:1", "1:1", "2:1", "3:1", "4:1"}));
}

TEST(DelayedCalls, RunOnScaledTimeWhileDisabledAndCancelByName) {
    Engine e(Cfg());
    auto* h = Object::Create("h")->AddComponent<Host>();
    int fired = 0, repeats = 0;
    h->RegisterMethod("Fire", [&] { ++fired; });
    h->RegisterMethod("Tick", [&] { ++repeats; });
    h->Invoke("Fire", 0.25f);
    h->InvokeRepeating("Tick", 0.0f, 0.2f);
    h->SetEnabled(false);
    e.RunFrames(2);
    EXPECT_EQ(fired, 0);
    // Fire is due at 0.25 s: two frames reach 0.2 s, the third reaches 0.3 s and runs it.
    e.RunFrames(1);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(h->IsInvoking("Tick"));
    h->CancelInvoke("Tick");
    int at = repeats;
    e.RunFrames(5);
    EXPECT_EQ(repeats, at);
    // With no initial delay and a 0.2 s period, Tick has time for two calls within the three
    // frames.
    EXPECT_GE(at, 2);
    h->Invoke("Unknown", 0);  // logged, ignored
    EXPECT_FALSE(h->IsInvoking("Unknown"));
}

namespace {
Routine WaitsThenLogs(Host* h, std::string name, float seconds) {
    co_await WaitSeconds(seconds);
    h->log.push_back(name + "@" + std::to_string(Engine::Get().FrameCount()));
}

// Its second wait begins at the end of a frame, after that frame's ordinary resumes, which is the
// late case the test below needs.
Routine EndOfFrameThenShortWait(Host* h) {
    co_await WaitEndOfFrame();
    co_await WaitSeconds(0.1f);
    h->log.push_back("late@" + std::to_string(Engine::Get().FrameCount()));
}
}  // namespace

// Frames in which every routine waits on game time go by without a look at
// them; each wait still ends at its own frame, whoever stopped or started
// meanwhile, and a wait set at the end of a frame (sooner than any other)
// still ends on time.
TEST(Routines, GameTimeWaitsEndOnTheirFrameWhenNothingElseWaits) {
    Engine e(Cfg());
    auto* h = Object::Create("h")->AddComponent<Host>();
    e.Frame();  // frame 1, 0.1 s
    RoutineHandle soonest = h->StartRoutine(WaitsThenLogs(h, "soonest", 0.2f));
    h->StartRoutine(WaitsThenLogs(h, "mid", 0.7f));
    h->StartRoutine(WaitsThenLogs(h, "far", 1.0f));
    e.Frame();
    // Was due at 0.3 s, before the others. Removing the earliest deadline must not disturb mid and
    // far.
    h->StopRoutine(soonest);
    e.RunFrames(2);  // frame 4, 0.4 s
    h->StartRoutine(EndOfFrameThenShortWait(h));
    h->StartRoutine(WaitsThenLogs(h, "after", 0.25f));
    e.RunFrames(10);
    // Started at 0.4 s, late passes the end of frame 5 and waits 0.1 s more, to frame 6; after is
    // due at 0.65 s, so frame 7. Started at 0.1 s, mid is due at 0.8 s and far at 1.1 s, frames 8
    // and 11.
    EXPECT_EQ(h->log, (std::vector<std::string>{"late@6", "after@7", "mid@8", "far@11"}));
}
