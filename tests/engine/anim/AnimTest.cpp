/*
 * Runs animation components inside a real engine and checks the pose, the playing state, the
 * events and the log after a counted number of frames. The LegacyAnimation tests use frames of 0.1
 * s, so the frame count gives the clip position directly. Clips come from scene text, from a
 * library file in the content folder or from code. Scene text must be set before LoadFirstScene,
 * and objects can be found only after it. Key positions are fractions of the clip's length, not
 * seconds. The last test covers Animator parameters and its controller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/TempFolder.h"
#include "engine/time/Time.h"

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
    // Eleven frames make 1.1 s, past the length of 1, and a clip that does not loop stops there.
    e.RunFrames(6);
    EXPECT_FALSE(anim->IsPlaying());

    anim->speed = 2;
    anim->Play("idle");
    // Three frames at double speed advance 0.6 s. The clip loops at 0.5, so Time reports the
    // wrapped position, 0.1.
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
    // An empty path keys the object itself, and "Tail" keys its child. The last two tracks are
    // unusable: one names a child that does not exist, the other has its keys out of order.
    SceneManager::SetSceneData("a", R"({"objects":[{"name":"Bubble","scale":[0,0,0],"components":[
      {"type":"LegacyAnimation","clips":[{"name":"show","length":2,"scales":[
        {"path":"","keys":[[0,[0,0,0]],[0.25,[1,1,1]],[0.75,[1,1,1]],[1,[0,0,0]]]},
        {"path":"Tail","keys":[[0,[1,1,1]],[1,[3,3,3]]]},
        {"path":"Nowhere","keys":[[0,[1,1,1]]]},
        {"path":"Tail","keys":[[0.5,[1,1,1]],[0.2,[2,2,2]]]}]}]}],
      "children":[{"name":"Tail"}]}]})");
    std::vector<std::string> lines;
    // Set before the scene loads, so messages from loading are caught as well as those from
    // playing.
    Log::SetSink([&](const LogLine& l) { lines.push_back(l.text); });
    ASSERT_TRUE(SceneManager::LoadFirstScene("a"));
    Object* bubble = Object::Find("Bubble");
    auto* anim = bubble->GetComponent<LegacyAnimation>();
    e.RunFrames(3);
    EXPECT_EQ(bubble->GetTransform().LocalScale(), Vector3(0, 0, 0)) << "nothing keys it until the clip plays";
    anim->Play("show");
    e.RunFrames(3);  // 0.3 s of 2: a fraction of 0.15, on the way up
    // The first segment ends at 0.25, so the scale is 0.15 / 0.25 = 0.6.
    EXPECT_TRUE(Vector3::Approximately(bubble->GetTransform().LocalScale(), Vector3(0.6f, 0.6f, 0.6f), 1e-4f));
    e.RunFrames(7);  // held
    // Ten frames are 1 s, a fraction of 0.5, between the two equal keys at 0.25 and 0.75.
    EXPECT_EQ(bubble->GetTransform().LocalScale(), Vector3(1, 1, 1));
    e.RunFrames(20);  // past its end: gone again
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(bubble->GetTransform().LocalScale(), Vector3(0, 0, 0));
    // The end value of the good Tail track remains, so the disordered one has not replaced it.
    EXPECT_EQ(bubble->FindChild("Tail")->GetTransform().LocalScale(), Vector3(3, 3, 3));
    // The sink refers to lines, which is destroyed before the engine because it was declared
    // later. Resetting it keeps messages from the engine's shutdown away from a dead vector.
    Log::SetSink(nullptr);
    // Each unusable track is named once, however often the clip runs.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& t) { return t.find("scale track") != std::string::npos; }),
              2);
}

// One track type for every channel: each keys what it keys the same way, at
// the same clip positions.
TEST(LegacyAnimation, PositionRotationAndScaleTracksKeyAlike) {
    // from and to are JSON text spliced into the scene as the first and last key. atQuarter checks
    // the pose a quarter of the way between them.
    struct Case {
        const char* channel;
        const char* from;
        const char* to;
        std::function<bool(const Transform&)> atQuarter;
    };
    // A quarter of the way from 0 to 4 is 1, from 0 to -8 is -2, and from 1 to 5 is 2. The
    // rotation row needs the angles themselves interpolated: 0 and 360 degrees are the same
    // orientation, so blending the end orientations would never reach 90.
    const std::vector<Case> cases = {
        {"positions", "[0,1,0]", "[4,1,-8]",
         [](const Transform& t) { return Vector3::Approximately(t.LocalPosition(), {1, 1, -2}, 1e-4f); }},
        {"rotations", "[0,0,0]", "[0,0,360]",
         [](const Transform& t) { return Quaternion::Angle(t.LocalRotation(), Quaternion::Euler(0, 0, 90)) < 0.01f; }},
        {"scales", "[1,1,1]", "[5,5,5]",
         [](const Transform& t) { return Vector3::Approximately(t.LocalScale(), {2, 2, 2}, 1e-4f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        EngineConfig cfg;
        cfg.frameTime = 0.1f;
        Engine e(cfg);
        // playOnCreate with defaultClip starts the clip, so the test makes no Play call. Wrapping
        // the first literal in std::string lets + join the pieces.
        SceneManager::SetSceneData("a", std::string(R"({"objects":[{"name":"Mill","components":[
          {"type":"LegacyAnimation","defaultClip":"turn","playOnCreate":true,"clips":[{"name":"turn","length":2,
           "loop":true,")") + c.channel + R"(":[{"path":"Sails","keys":[[0,)" + c.from + "],[1," + c.to +
                                                R"(]]}]}]}],"children":[{"name":"Sails"}]}]})");
        ASSERT_TRUE(SceneManager::LoadFirstScene("a"));
        const Transform& sails = Object::Find("Mill/Sails")->GetTransform();
        e.RunFrames(5);  // 0.5 s of 2
        EXPECT_TRUE(c.atQuarter(sails));
        e.RunFrames(20);  // two seconds on, a loop later: the same pose
        EXPECT_TRUE(c.atQuarter(sails));
    }
}

namespace {
struct Bellringer : Component {
    std::vector<double> rings;
    void OnCreate() override {
        RegisterMethod("Ring", [this] { rings.push_back(Time::NowPrecise()); });
        // Stops the animation from within one of its own events.
        RegisterMethod("Hush", [this] { GetObject()->GetComponent<LegacyAnimation>()->Stop(); });
    }
};
}  // namespace

TEST(LegacyAnimation, AnEventCallsItsMethodOnceEachTimeTheClipPassesIt) {
    EngineConfig cfg;
    cfg.frameTime = 0.1f;
    Engine e(cfg);
    Object* bell = Object::Create("Bell");
    auto* ringer = bell->AddComponent<Bellringer>();
    auto* anim = bell->AddComponent<LegacyAnimation>();
    AnimationClipInfo ring{.name = "ring", .length = 1, .loop = true};
    // No component has a method called "Unheard". The clip passes 0.7 twice in 2.5 loops, yet the
    // message may appear only once.
    ring.events = {{0, "Ring"}, {0.5f, "Ring"}, {0.7f, "Unheard"}};
    AnimationClipInfo once{.name = "once", .length = 1};
    // Hush comes first and stops the clip at 0.2, so the Ring at 0.3 must not be called.
    once.events = {{0.2f, "Hush"}, {0.3f, "Ring"}};
    anim->clips = {ring, once};
    std::vector<std::string> lines;
    Log::SetSink([&](const LogLine& l) { lines.push_back(l.text); });
    e.RunFrames(3);
    EXPECT_TRUE(ringer->rings.empty()) << "nothing rings before the clip plays";
    anim->Play("ring");
    e.RunFrames(25);  // 2.5 loops: at 0, 0.5, 1, 1.5, 2, 2.5 s into it
    EXPECT_EQ(ringer->rings.size(), 6u);
    anim->Play("once");
    // Twenty frames would carry the clip well past 0.3 if Hush had not stopped it.
    e.RunFrames(20);
    Log::SetSink(nullptr);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(ringer->rings.size(), 6u) << "an event that stops the clip ends its events";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& t) { return t.find("no component has a method 'Unheard'") != std::string::npos; }),
              1);
}

TEST(LegacyAnimation, AClipThatKeysNothingMovesAsItsNamesakeInTheClipLibrary) {
    TempFolder content;
    std::filesystem::create_directories(content.File("data"));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the engine exists. The second "open" is there to provoke the duplicate name message.
    std::ofstream(content.File("data/AnimationClips.json")) << R"({"clips":[
      {"name":"open","positions":[{"path":"Roof","keys":[[0,[0,2,0]],[1,[0,4,0]]]}],
       "events":[{"time":1,"function":"Nothing"}]},
      {"name":"open","positions":[]},
      {"name":"sink","positions":[{"path":"Roof","keys":[[0,[0,0,0]],[1,[0,-9,0]]]}]}]})";
    EngineConfig cfg;
    cfg.frameTime = 0.1f;
    cfg.contentDir = content.Path();
    Engine e(cfg);
    std::vector<std::string> lines;
    Log::SetSink([&](const LogLine& l) { lines.push_back(l.text); });
    // Cage's clip has a length but no keys, so it borrows the library's. Own's clip has a single
    // key of its own, which holds y at 1 throughout.
    SceneManager::SetSceneData("a", R"({"objects":[
      {"name":"Cage","components":[{"type":"LegacyAnimation","clips":[{"name":"open","length":2}]}],
       "children":[{"name":"Roof","position":[0,2,0]}]},
      {"name":"Own","components":[{"type":"LegacyAnimation","clips":[{"name":"sink","length":1,
         "positions":[{"path":"Roof","keys":[[0,[0,1,0]]]}]}]}],"children":[{"name":"Roof"}]}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("a"));
    Object::Find("Cage")->GetComponent<LegacyAnimation>()->Play();
    Object::Find("Own")->GetComponent<LegacyAnimation>()->Play();
    e.RunFrames(10);  // halfway: the library's keys, the scene's length
    // One second of the scene's 2 is a fraction of 0.5, which puts y halfway between 2 and 4.
    EXPECT_TRUE(Vector3::Approximately(Object::Find("Cage/Roof")->GetTransform().LocalPosition(), {0, 3, 0}, 1e-4f));
    // The library's "sink" would have put y at -4.5 or lower by now.
    EXPECT_EQ(Object::Find("Own/Roof")->GetTransform().LocalPosition(), Vector3(0, 1, 0)) << "its own keys win";
    e.RunFrames(12);
    Log::SetSink(nullptr);
    // After 2.2 s the clip has ended and leaves its last key in place.
    EXPECT_EQ(Object::Find("Cage/Roof")->GetTransform().LocalPosition(), Vector3(0, 4, 0));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& t) { return t.find("the name 'open' again") != std::string::npos; }),
              1);
}

namespace {
struct CountingController : AnimatorController {
    int advances = 0;
    bool sawTrigger = false;
    void Advance(Animator& a, float) override {
        ++advances;
        // Once the trigger has been seen, the short circuit skips ConsumeTrigger, so later frames
        // would leave a new trigger pending.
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
    // "speed" already holds a float, so setting it as an int is logged and leaves 2.5 in place.
    a->SetInt("speed", 1);
    EXPECT_TRUE(Log::Contains("is a float"));
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 2.5f);

    auto controller = std::make_unique<CountingController>();
    // Ownership moves to the animator below; this plain pointer is kept to read the counters
    // afterwards.
    CountingController* c = controller.get();
    a->SetController(std::move(controller));
    a->SetTrigger("jump");
    e.Frame();
    EXPECT_TRUE(c->sawTrigger);
    // Advance already took the trigger during the frame.
    EXPECT_FALSE(a->ConsumeTrigger("jump")) << "a trigger is consumed once";
    a->SetEnabled(false);
    e.Frame();
    // Two frames ran, but the animator was disabled for the second, so its controller advanced
    // only once.
    EXPECT_EQ(c->advances, 1);
}
