/*
 * Logs each callback of one component as a labelled string over three frames, with the object's
 * destruction asked for before the third, and compares the whole list with the expected order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {
std::vector<std::string> g_calls;

struct Recorder : Component {
    std::string label = "r";
    void OnCreate() override { g_calls.push_back(label + ".create"); }
    void OnEnable() override { g_calls.push_back(label + ".enable"); }
    void OnStart() override { g_calls.push_back(label + ".start"); }
    void OnUpdate() override { g_calls.push_back(label + ".update"); }
    void OnPhysicsStep() override { g_calls.push_back(label + ".step"); }
    void OnLateUpdate() override { g_calls.push_back(label + ".late"); }
    void OnDisable() override { g_calls.push_back(label + ".disable"); }
    void OnDestroy() override { g_calls.push_back(label + ".destroy"); }
    void OnQuit() override { g_calls.push_back(label + ".quit"); }
};
}  // namespace

TEST(Lifecycle, FirstFrameOrder) {
    // The list is shared by the whole file, so it is emptied before the engine can add to it.
    g_calls.clear();
    {
        EngineConfig cfg;
        cfg.frameTime = 0.02f;
        Engine e(cfg);
        Object* o = Object::Create("A");
        o->AddComponent<Recorder>();
        e.Frame();
        e.Frame();
        Object::Destroy(o);
        // The component is gone once this frame ends, so the engine's own end at the closing brace
        // adds no quit and no second destroy. The list is compared only after that brace.
        e.Frame();
    }
    // Marked between frames, the object gets no more updates; its disable and
    // destroy steps run at the end of the next frame, after the fixed step.
    std::vector<std::string> expected = {"r.create", "r.enable", "r.start",   "r.update", "r.late",
                                         "r.step",   "r.update", "r.late",    "r.disable", "r.destroy"};
    EXPECT_EQ(g_calls, expected);
}
