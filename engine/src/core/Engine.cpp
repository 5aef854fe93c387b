#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "World.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/resource/Resources.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "scene/SceneLoading.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    assert(!g_current && "only one engine at a time");
    g_current = this;
    clock_ = std::make_unique<Clock>();
    Time::running_ = clock_.get();
    clock_->frameTime = config_.frameTime;
    clock_->fixedStep = config_.fixedStep;
    clock_->maxStepsPerFrame = config_.maxStepsPerFrame;
    scheduler_ = std::make_unique<RoutineScheduler>(clock_.get());
    if (!config_.contentDir.empty()) Resources::SetContentFolder(config_.contentDir);
    world_ = std::make_unique<World>();
    Random::Seed(config_.seed);
    SceneLoading::Reset();
}

Engine::~Engine() {
    Quit();
    EachModule([](EngineModule& m) { m.Shutdown(); });
    scheduler_->StopAll();
    order_.clear();
    joining_.clear();
    modules_.clear();
    moduleSlots_.clear();
    world_.reset();
    scheduler_.reset();
    SceneLoading::Reset();
    g_current = nullptr;
    Time::running_ = nullptr;
}

Engine& Engine::Get() {
    assert(g_current && "no engine");
    return *g_current;
}

bool Engine::Exists() { return g_current != nullptr; }

uint64_t Engine::FrameCount() const { return clock_->frameCount; }

size_t Engine::NextModuleSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::AddModule(size_t slot, std::unique_ptr<EngineModule> module) {
    EngineModule* raw = module.get();
    if (slot >= moduleSlots_.size()) moduleSlots_.resize(slot + 1, nullptr);
    moduleSlots_[slot] = raw;
    modules_.push_back(std::move(module));
    if (runningModules_ > 0) {
        joining_.push_back(raw);
        return;
    }
    // Stable by order, then by arrival.
    auto it = std::upper_bound(order_.begin(), order_.end(), raw->Order(),
                               [](int order, const EngineModule* m) { return order < m->Order(); });
    order_.insert(it, raw);
}

template <class Fn>
void Engine::EachModule(Fn&& fn) {
    ++runningModules_;
    for (size_t i = 0; i < order_.size(); ++i) fn(*order_[i]);
    if (--runningModules_ == 0 && !joining_.empty()) {
        std::vector<EngineModule*> joining;
        joining.swap(joining_);
        for (EngineModule* m : joining) {
            auto it = std::upper_bound(order_.begin(), order_.end(), m->Order(),
                                       [](int order, const EngineModule* x) { return order < x->Order(); });
            order_.insert(it, m);
        }
    }
}

void Engine::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Engine::SendMessageTo(std::string objectName, std::string method, std::string argument) {
    Post([objectName = std::move(objectName), method = std::move(method), argument = std::move(argument)] {
        Object* target = Object::Find(objectName);
        if (!target) {
            Log::Warning("Message '" + method + "' dropped: no object named '" + objectName + "'");
            return;
        }
        for (auto& c : target->Components()) {
            if (c->HasMethod(method)) {
                c->CallMethod(method, argument);
                return;
            }
        }
        Log::Warning("Message '" + method + "' dropped: '" + objectName + "' has no such handler");
    });
}

void Engine::DrainQueue() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        draining_.swap(queue_);
    }
    // Answers posted while draining wait for the next frame.
    for (auto& fn : draining_) fn();
    draining_.clear();
}

void Engine::RunPhysicsSteps() {
    Clock& c = *clock_;
    int steps = 0;
    // A small tolerance keeps float drift from dropping a step.
    while (c.accumulator + 1e-7 >= c.fixedStep && c.fixedStep > 0) {
        if (steps >= c.maxStepsPerFrame) {
            // Clamp: the simulation falls behind instead of spiralling.
            c.accumulator = 0;
            break;
        }
        c.accumulator -= c.fixedStep;
        ++steps;
        c.inPhysicsStep = true;
        c.fixedTime += c.fixedStep;
        EachModule([&](EngineModule& m) { m.BeforePhysicsStep(c.fixedStep); });
        world_->RunUpdates(kCallsPhysicsStep);
        EachModule([&](EngineModule& m) { m.PhysicsStep(c.fixedStep); });
        ++c.physicsStepCount;
        scheduler_->ResumePhysicsStep();
        c.inPhysicsStep = false;
    }
    if (c.accumulator < 0) c.accumulator = 0;
}

// One frame:
//  1. Advance the clocks; drain the main-thread queue (platform answers,
//     messages to objects by name).
//  2. Scene loading: due loads replace or add scenes; sceneLoaded and
//     activeSceneChanged are raised.
//  3. Input: key states, touches, pointer events to the UI under the touch.
//  4. Fixed steps, as many as the accumulated scaled time holds (clamped):
//     each runs the physics-step callbacks, one simulation step with its
//     trigger and collision callbacks, then routines waiting for the step.
//  5. Start steps of components that have not started.
//  6. Frame updates: execution order, then creation order; then the
//     modules' frame step (agents, animators).
//  7. Routines waiting for the next frame, seconds, conditions or other
//     routines; delayed and repeating calls; tweens.
//  8. Late updates; pre-render callbacks; the overlay labels.
//  9. Routines waiting for the end of the frame.
// 10. Deferred destruction (disable and destroy callbacks run now).
void Engine::Frame() {
    Clock& c = *clock_;
    c.Advance();
    DrainQueue();

    SceneLoading::Step();

    EachModule([&](EngineModule& m) { m.InputStep(); });

    RunPhysicsSteps();

    world_->RunStarts();

    world_->RunUpdates(kCallsUpdate);
    EachModule([&](EngineModule& m) { m.FrameUpdate(c.deltaTime); });

    scheduler_->ResumeFrame();
    world_->RunDelayedCalls(c.time);
    EachModule([&](EngineModule& m) { m.AfterRoutines(c.deltaTime, c.realDeltaTime); });

    world_->RunUpdates(kCallsLateUpdate);
    EachModule([&](EngineModule& m) { m.PreRender(); });
    world_->RunUpdates(kCallsPreRender);
    EachModule([&](EngineModule& m) { m.BeginOverlay(); });
    world_->RunUpdates(kCallsOverlay);

    scheduler_->ResumeEndOfFrame();

    world_->FlushDestroyed();
    scheduler_->Compact();
    EachModule([&](EngineModule& m) { m.EndOfFrame(); });
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quitDone_; ++i) Frame();
}

void Engine::RunSeconds(float seconds) {
    double end = clock_->realTime + seconds - 1e-9;
    while (clock_->realTime < end && !quitDone_) Frame();
}

void Engine::Quit() {
    if (quitDone_ || quitting_) return;
    quitting_ = true;
    world_->QuitAll();
    world_->DestroyEverything();
    // Values written without an explicit save are kept too.
    Settings::SaveIfOpen();
    quitDone_ = true;
}

}  // namespace engine
