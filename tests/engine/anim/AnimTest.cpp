#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

TEST(LegacyAnimation, AClipKeysTheScaleOfWhatItShowsAndLeavesItsLastKey) {
    EngineConfig cfg;
    cfg.frameTime = 0.1f;
    Engine e(cfg);
    SceneManager::SetSceneData("a", R"({"objects":[{"name":"Bubble","scale":[0,0,0],"components":[
      {"type":"LegacyAnimation","clips":[{"name":"show","length":2,"scales":[
        {"path":"","keys":[[0,[0,0,0]],[0.25,[1,1,1]],[0.75,[1,1,1]],[1,[0,0,0]]]},
        {"path":"Tail","keys":[[0,[1,1,1]],[1,[3,3,3]]]},
        {"path":"Nowhere","keys":[[0,[1,1,1]]]},
        {"path":"Tail","keys":[[0.5,[1,1,1]],[0.2,[2,2,2]]]}]}]}],
      "children":[{"name":"Tail"}]}]})");
    std::vector<std::string> lines;
    Log::SetSink([&](const LogLine& l) { lines.push_back(l.text); });
    ASSERT_TRUE(SceneManager::LoadFirstScene("a"));
    Object* bubble = Object::Find("Bubble");
    auto* anim = bubble->GetComponent<LegacyAnimation>();
    e.RunFrames(3);
    EXPECT_EQ(bubble->GetTransform().LocalScale(), Vector3(0, 0, 0)) << "nothing keys it until the clip plays";
    anim->Play("show");
    e.RunFrames(3);  // 0.3 s of 2: a fraction of 0.15, on the way up
    EXPECT_TRUE(Vector3::Approximately(bubble->GetTransform().LocalScale(), Vector3(0.6f, 0.6f, 0.6f), 1e-4f));
    e.RunFrames(7);  // held
    EXPECT_EQ(bubble->GetTransform().LocalScale(), Vector3(1, 1, 1));
    e.RunFrames(20);  // past its end: gone again
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(bubble->GetTransform().LocalScale(), Vector3(0, 0, 0));
    EXPECT_EQ(bubble->FindChild("Tail")->GetTransform().LocalScale(), Vector3(3, 3, 3));
    Log::SetSink(nullptr);
    // Each unusable track is named once, however often the clip runs.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& t) { return t.find("scale keys") != std::string::npos; }),
              2);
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
