#pragma once
// The engine instance: the main loop, the clocks, the objects and scenes, the
// main-thread queue. One exists at a time; tests make their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class World;
class RoutineScheduler;
class Clock;

struct EngineConfig {
    float frameTime = 1.0f / 60.0f;  // the headless clock's fixed frame time
    float fixedStep = 0.02f;
    int maxStepsPerFrame = 8;
    uint64_t seed = 1;
    std::string contentDir;  // scenes, templates, languages, data assets
    std::string dataDir;     // the persistent data folder
};

// Engine modules (physics, navigation, animation, tweens, ...) hook into the
// frame at fixed points. Made on first use through Engine::Module<T>().
class EngineModule {
public:
    virtual ~EngineModule() = default;
    // Step 3: key states, touches and pointer events.
    virtual void InputStep() {}
    // Step 4, before the components' physics-step callbacks (bodies take the
    // poses that code wrote).
    virtual void BeforePhysicsStep(float step) {}
    // Step 4, after the components' physics-step callbacks: simulate one
    // step and deliver its contact callbacks.
    virtual void PhysicsStep(float step) {}
    // Step 6, after the components' frame updates (agents, animators).
    virtual void FrameUpdate(float deltaTime) {}
    // Step 7, after the routines and delayed calls (tweens).
    virtual void AfterRoutines(float deltaTime, float realDeltaTime) {}
    // Step 8, after the late updates, before the pre-render callbacks.
    virtual void PreRender() {}
    // Step 8, before the components draw their overlay labels.
    virtual void BeginOverlay() {}
    // Step 10, after deferred destruction.
    virtual void EndOfFrame() {}
    // Before the engine goes away.
    virtual void Shutdown() {}
    // Lower runs first within a step.
    virtual int Order() const { return 0; }
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static bool Exists();

    const EngineConfig& Config() const { return config_; }

    // One frame, in the order written at the top of its definition.
    void Frame();
    void RunFrames(int count);
    // Frames until at least `seconds` of real (headless) time have passed.
    void RunSeconds(float seconds);
    uint64_t FrameCount() const;

    // Application quit: quit callbacks, then everything is destroyed. The
    // destructor does it when nobody asked.
    void Quit();
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    bool Quitting() const { return quitting_; }

    // Runs fn on the main thread at the start of the next frame. Safe from
    // any thread.
    void Post(std::function<void()> fn);
    // A message for the object with this name, delivered at the start of the
    // next frame to the first of its components that registered the method.
    void SendMessageTo(std::string objectName, std::string method, std::string argument = {});

    template <class M>
    M& Module() {
        if (M* found = FindModule<M>()) return *found;
        auto owned = std::make_unique<M>();
        M* raw = owned.get();
        AddModule(ModuleSlot<M>(), std::move(owned));
        return *raw;
    }
    // Looked up many times a frame (every physics query, every tween):
    // by a number each module type draws once, not by hashing its name.
    template <class M>
    M* FindModule() {
        const size_t slot = ModuleSlot<M>();
        return slot < moduleSlots_.size() ? static_cast<M*>(moduleSlots_[slot]) : nullptr;
    }

    World& GetWorld() { return *world_; }
    RoutineScheduler& Scheduler() { return *scheduler_; }
    Clock& GetClock() { return *clock_; }

    // Called by the main loop's steps; public for the scene loader and tests.
    void RunPhysicsSteps();

private:
    void AddModule(size_t slot, std::unique_ptr<EngineModule> module);
    template <class M>
    static size_t ModuleSlot() {
        static const size_t slot = NextModuleSlot();
        return slot;
    }
    static size_t NextModuleSlot();
    void DrainQueue();

    EngineConfig config_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<World> world_;
    std::unique_ptr<RoutineScheduler> scheduler_;
    // Owned in arrival order; run in `order_` (by Order(), then arrival). A
    // module made while the modules run joins after that step.
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::vector<EngineModule*> order_;
    std::vector<EngineModule*> joining_;
    int runningModules_ = 0;
    template <class Fn>
    void EachModule(Fn&& fn);
    // By module type's slot; null where that type has no module here.
    std::vector<EngineModule*> moduleSlots_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> draining_;
    bool quitRequested_ = false;
    bool quitting_ = false;
    bool quitDone_ = false;
};

}  // namespace engine
