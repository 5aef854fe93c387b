// Pins the frame order written at the top of Engine::Frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {
// Null means nothing is recorded, which lets a test run set-up frames silently.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

struct Probe : Component {
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnPhysicsStep() override { Note("physics-step"); }
    void OnLateUpdate() override { Note("late"); }
    void OnPreRender() override { Note("pre-render"); }
    void OnOverlay() override { Note("overlay"); }
    void OnDestroy() override { Note("destroy"); }
    void OnCreate() override {
        // Makes the name known to Invoke(), which the first test calls with "Delayed".
        RegisterMethod("Delayed", [] { Note("delayed-call"); });
    }
};

struct ProbeModule : EngineModule {
    void InputStep() override { Note("input"); }
    void PhysicsStep(float) override { Note("simulate"); }
    void FrameUpdate(float) override { Note("module-update"); }
    void AfterRoutines(float, float) override { Note("tweens"); }
};

Routine WaitStep() {
    co_await WaitPhysicsStep();
    Note("routine-physics");
}
Routine WaitFrame() {
    co_await NextFrame();
    Note("routine-frame");
}
Routine WaitEnd() {
    co_await WaitEndOfFrame();
    Note("routine-end");
}
}  // namespace

TEST(FrameOrder, OneFrameRunsEveryStepInTheDocumentedOrder) {
    std::vector<std::string> log;
    EngineConfig cfg;
    cfg.frameTime = 0.02f;
    // Equal to the frame time, so a frame holds one physics step.
    cfg.fixedStep = 0.02f;
    Engine e(cfg);
    Engine::Get().Module<ProbeModule>();
    SceneManager::SetSceneData("order", R"({"objects":[]})");
    SceneManager::SceneLoaded().Add([&](SceneInfo, LoadMode) { log.push_back("scene-loaded"); });

    Object* o = Object::Create("probe");
    auto* p = o->AddComponent<Probe>();
    // g_log is still null, so this frame's calls leave no trace and "start" is absent from the
    // expected list.
    e.Frame();  // starts the probe

    // Does not load here: the callback is expected inside the next frame, after the posted work.
    SceneManager::LoadScene("order", LoadMode::Additive);
    e.Post([&] { log.push_back("queue"); });
    p->StartRoutine(WaitStep());
    p->StartRoutine(WaitFrame());
    p->StartRoutine(WaitEnd());
    p->Invoke("Delayed", 0);
    // Destroyed before its first frame, so it contributes "destroy" at the very end and no start
    // or update of its own.
    Object::Destroy(Object::Create("doomed")->AddComponent<Probe>());
    g_log = &log;
    e.Frame();
    // Reset before the engine and its objects go, or their calls would be recorded too and the
    // pointer would outlive the local `log`.
    g_log = nullptr;

    std::vector<std::string> expected = {
        "queue",        "scene-loaded",  "input",  "physics-step", "simulate",   "routine-physics",
        "update",       "module-update", "routine-frame", "delayed-call", "tweens", "late",
        "pre-render",   "overlay",       "routine-end",   "destroy"};
    EXPECT_EQ(log, expected);
}

TEST(FrameOrder, CreationOfEverySceneObjectRunsBeforeAnyStart) {
    std::vector<std::string> log;
    g_log = &log;
    struct Named : Component {
        std::string id;
        // Filled from the scene data before OnCreate, which already notes the id.
        void Fields(FieldVisitor& v) override { v.Field("id", id); }
        void OnCreate() override { Note("create " + id); }
        void OnStart() override { Note("start " + id); }
    };
    // Must come before the scene is loaded, since the data names the type by this string.
    ComponentRegistry::Register<Named>("OrderNamed");
    Engine e;
    SceneManager::SetSceneData("two", R"({"objects":[
        {"name":"a","components":[{"type":"OrderNamed","id":"a"}],
         "children":[{"name":"b","components":[{"type":"OrderNamed","id":"b"}]}]},
        {"name":"c","components":[{"type":"OrderNamed","id":"c"}]}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("two"));
    e.Frame();
    g_log = nullptr;
    // A parent comes before its child, and the child before the parent's next sibling, in both
    // passes.
    std::vector<std::string> expected = {"create a", "create b", "create c", "start a", "start b", "start c"};
    EXPECT_EQ(log, expected);
}
