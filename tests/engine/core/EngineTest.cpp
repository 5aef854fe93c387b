/*
 * Checks that an engine makes a module when Module<T>() is first called, hands back the same one
 * afterwards and runs it in each frame. FindModule<T>() looks without making one, so it can prove
 * absence. The step list is global and has to be cleared before each run that is compared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {
std::vector<int> g_steps;

struct First : EngineModule {
    void FrameUpdate(float) override { g_steps.push_back(1); }
};
struct Second : EngineModule {
    void FrameUpdate(float) override { g_steps.push_back(2); }
};
}  // namespace

TEST(Modules, EachTypeHasOneModulePerEngineMadeOnFirstUse) {
    g_steps.clear();
    First* first = nullptr;
    {
        Engine e;
        EXPECT_EQ(e.FindModule<First>(), nullptr);
        EXPECT_EQ(e.FindModule<Second>(), nullptr);
        first = &e.Module<First>();
        EXPECT_EQ(e.FindModule<First>(), first);
        EXPECT_EQ(&e.Module<First>(), first) << "not made twice";
        EXPECT_EQ(e.FindModule<Second>(), nullptr) << "another type has none yet";
        Second& second = e.Module<Second>();
        // Cast to void* because pointers to unrelated types do not compare.
        EXPECT_NE(static_cast<void*>(&second), static_cast<void*>(first));
        EXPECT_EQ(e.FindModule<First>(), first);
        e.Frame();
        EXPECT_EQ(g_steps, (std::vector<int>{1, 2}));
    }
    // The next engine starts with none of the last one's modules.
    Engine e;
    EXPECT_EQ(e.FindModule<First>(), nullptr);
    EXPECT_EQ(e.FindModule<Second>(), nullptr);
    e.Module<Second>();
    g_steps.clear();
    e.Frame();
    EXPECT_EQ(g_steps, (std::vector<int>{2}));
}
