#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

TEST(LegacyAnimation, PlaysAClipUntilItsEnd) {
    EngineConfig cfg;
    cfg.frameTime = 0.1f;
    Engine e(cfg);
    SceneManager::SetSceneData("a", R"({"objects":[{"name":"Door","components":[
      {"type":"LegacyAnimation","clips":[{"name":"open","length":1},{"name":"idle","length":0.5,"loop":true}]}]}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("a"));
    auto* anim = Object::Find("Door")->GetComponent<LegacyAnimation>();
    ASSERT_EQ(anim->clips.size(), 2u);
    EXPECT_TRUE(anim->Play("open"));
    e.RunFrames(5);
    EXPECT_TRUE(anim->IsPlaying("open"));
    EXPECT_FALSE(anim->IsPlaying("idle"));
    EXPECT_NEAR(anim->Time(), 0.5f, 1e-4f);
    e.RunFrames(6);
    EXPECT_FALSE(anim->IsPlaying());

    anim->speed = 2;
    anim->Play("idle");
    e.RunFrames(3);
    EXPECT_TRUE(anim->IsPlaying("idle"));
    EXPECT_NEAR(anim->Time(), 0.1f, 1e-4f);
    EXPECT_FALSE(anim->Play("fly"));
    EXPECT_TRUE(anim->IsPlaying("idle")) << "an unknown clip leaves the current one playing";
}

namespace {
struct CountingController : AnimatorController {
    int advances = 0;
    bool sawTrigger = false;
    void Advance(Animator& a, float) override {
        ++advances;
        sawTrigger = sawTrigger || a.ConsumeTrigger("jump");
    }
};
}  // namespace

TEST(Animator, ParametersTriggersAndTheControllerHook) {
    Engine e;
    auto* a = Object::Create("Bear")->AddComponent<Animator>();
    a->SetFloat("speed", 2.5f);
    a->SetBool("pressed", true);
    a->SetInt("state", 3);
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 2.5f);
    EXPECT_TRUE(a->GetBool("pressed"));
    EXPECT_EQ(a->GetInt("state"), 3);
    EXPECT_EQ(a->GetFloat("unknown"), 0);
    a->SetInt("speed", 1);
    EXPECT_TRUE(Log::Contains("is a float"));
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 2.5f);

    auto controller = std::make_unique<CountingController>();
    CountingController* c = controller.get();
    a->SetController(std::move(controller));
    a->SetTrigger("jump");
    e.Frame();
    EXPECT_TRUE(c->sawTrigger);
    EXPECT_FALSE(a->ConsumeTrigger("jump")) << "a trigger is consumed once";
    a->SetEnabled(false);
    e.Frame();
    EXPECT_EQ(c->advances, 1);
}
