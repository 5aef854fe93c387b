/*
 * Checks how pooled copies of a template are spawned, recycled and reused. A probe component
 * records where its object stood when the create and enable hooks ran, which shows whether
 * placement came first. Recycling keeps the object alive but inactive, so the tests go on reading
 * the same pointer and expect the next spawn to return it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/pool/ObjectPool.h"
#include "engine/scene/Template.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {
struct PoseProbe : Component {
    // No test spawns at this position, so a hook that never ran is easy to tell from one that ran.
    Vector3 atCreate{-1, -1, -1};
    Vector3 atEnable{-1, -1, -1};
    int enables = 0;
    void OnCreate() override { atCreate = GetTransform().Position(); }
    void OnEnable() override {
        atEnable = GetTransform().Position();
        ++enables;
    }
};
// Lets the template's JSON name this component by its type string.
BW_REGISTER_COMPONENT(PoseProbe);

TemplateRef Spark() {
    auto def = nlohmann::json::parse(R"({"name":"Spark","components":[{"type":"PoseProbe"}]})");
    return {std::make_shared<Template>("Spark", def), "Spark"};
}
}  // namespace

TEST(ObjectPool, CopiesArePlacedBeforeTheyActivate) {
    Engine e;
    TemplateRef tpl = Spark();
    Object* parent = Object::Create("Arena");
    parent->GetTransform().SetPosition({10, 0, 0});

    Object* a = ObjectPool::Spawn(tpl, parent, {0, 2, 0});
    ASSERT_TRUE(a);
    auto* probe = a->GetComponent<PoseProbe>();
    EXPECT_EQ(a->Parent(), parent);
    // The spawn position is local to the parent: (10,0,0) plus (0,2,0) gives (10,2,0).
    EXPECT_TRUE(Vector3::Approximately(probe->atCreate, {10, 2, 0}));
    EXPECT_TRUE(Vector3::Approximately(probe->atEnable, {10, 2, 0}));

    ObjectPool::Recycle(a);
    ObjectPool::Recycle(a);  // already back: nothing happens
    EXPECT_FALSE(a->ActiveInHierarchy());
    EXPECT_TRUE(ObjectPool::IsPooled(a));
    EXPECT_EQ(ObjectPool::FreeCount(tpl), 1);
    EXPECT_EQ(probe->enables, 1);

    // Position and rotation are given without a parent, so the reused copy must also leave Arena.
    Object* b = ObjectPool::SpawnAt(tpl, {0, 0, 7}, Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(b, a) << "the copy is reused";
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_TRUE(b->ActiveInHierarchy());
    EXPECT_TRUE(Vector3::Approximately(probe->atEnable, {0, 0, 7}));
    // Two spawns give two enables on the same probe; recycling adds none.
    EXPECT_EQ(probe->enables, 2);
    EXPECT_EQ(ObjectPool::FreeCount(tpl), 0);
    EXPECT_EQ(Object::Find("Spark"), b);
}

TEST(ObjectPool, RecyclingEndsTweensAndForeignObjectsAreDestroyed) {
    Engine e;
    TemplateRef tpl = Spark();
    Object* a = ObjectPool::Spawn(tpl, nullptr, {});
    Tween::MoveX(a, 100, 1);
    ObjectPool::Recycle(a);
    // At sixty frames a second this is about 1.17 seconds, longer than the one-second tween.
    e.RunFrames(70);
    EXPECT_EQ(a->GetTransform().Position().x, 0) << "a stale tween would move the next spawn";

    Object* stranger = Object::Create("Stranger");
    ObjectPool::Recycle(stranger);
    EXPECT_TRUE(stranger->IsDestroyed());
    EXPECT_TRUE(Log::Contains("did not come from the pool"));
}

TEST(ObjectPool, ACopyRecyclesItselfAfterItsLifetime) {
    EngineConfig cfg;
    cfg.frameTime = 0.1f;
    Engine e(cfg);
    auto def = nlohmann::json::parse(R"({"name":"Puff","components":[{"type":"PooledObject","lifetime":0.5}]})");
    TemplateRef tpl{std::make_shared<Template>("Puff", def), "Puff"};
    Object* a = ObjectPool::Spawn(tpl, nullptr, {});
    // Four frames of 0.1 make 0.4, short of the 0.5 lifetime, and two more make 0.6. The exact
    // boundary at five frames is left out, where float rounding could decide.
    e.RunFrames(4);
    EXPECT_TRUE(a->ActiveSelf());
    e.RunFrames(2);
    EXPECT_TRUE(ObjectPool::IsPooled(a));

    // Recycled early by hand and spawned again: the old countdown is gone.
    ObjectPool::Spawn(tpl, nullptr, {});
    e.RunFrames(3);
    a->GetComponent<PooledObject>()->Recycle();
    // The result is ignored because the only free copy is a. Had the first 0.3 seconds still
    // counted, the four frames below would reach 0.7 and the copy would already be back.
    ObjectPool::Spawn(tpl, nullptr, {});
    e.RunFrames(4);
    EXPECT_TRUE(a->ActiveSelf());
    e.RunFrames(2);
    EXPECT_FALSE(a->ActiveSelf());
}
