/*
 * Checks the easing curves, then runs tweens through whole engine frames and looks at the values
 * they write, their callbacks and their handles. Most tests use frames of a tenth of a second, so
 * a frame count reads directly as tenths of elapsed time. A tween is created, optionally
 * configured through its handle, advanced by the frames, and ends by finishing, by Kill or by
 * losing its target; the tests tell these endings apart by whether OnComplete ran.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

using namespace engine;

namespace {
EngineConfig TenthSecondFrames() {
    EngineConfig cfg;
    cfg.frameTime = 0.1f;
    return cfg;
}
float X(Object* o) { return o->GetTransform().Position().x; }
}  // namespace

TEST(Ease, EveryEaseMapsItsEndpointsExactly) {
    for (int i = 0; i <= static_cast<int>(Ease::OutBounce); ++i) {
        Ease ease = static_cast<Ease>(i);
        // Equality is exact because a finished tween must land on its target, not close to it.
        EXPECT_EQ(Evaluate(ease, 0), 0.0f) << i;
        EXPECT_EQ(Evaluate(ease, 1), 1.0f) << i;
    }
    float outBackPeak = 0, inBackLow = 0;
    for (int i = 1; i < 100; ++i) {
        outBackPeak = std::max(outBackPeak, Evaluate(Ease::OutBack, i / 100.0f));
        inBackLow = std::min(inBackLow, Evaluate(Ease::InBack, i / 100.0f));
    }
    // The standard overshoot of 1.70158 peaks about 10% past the target.
    EXPECT_NEAR(outBackPeak, 1.1f, 0.01f);
    EXPECT_NEAR(inBackLow, -0.1f, 0.01f);
    // The curves are 1 - (1 - t)^2 and 1 - (1 - t)^4, so at one half they give 1 - 0.25 and 1 -
    // 0.0625.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuart, 0.5f), 0.9375f);
}

TEST(Tween, StartValueIsReadWhenTheDelayEnds) {
    Engine e(TenthSecondFrames());
    Object* o = Object::Create("O");
    Tween::MoveX(o, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    e.RunFrames(3);
    EXPECT_FLOAT_EQ(X(o), 0) << "nothing moves during the delay";
    // Moved while the delay still runs, so the tween must start from 4, not 0. Half a second into
    // it, X is 4 + (10 - 4) * 0.5 = 7.
    o->GetTransform().SetPosition({4, 0, 0});
    e.RunFrames(7);  // 0.5 s past the delay
    EXPECT_NEAR(X(o), 7, 1e-4f);
    e.RunFrames(5);
    EXPECT_EQ(X(o), 10);
}

TEST(Tween, SeveralTweensOnOnePropertyRunInCreationOrder) {
    Engine e(TenthSecondFrames());
    Object* o = Object::Create("O");
    std::vector<std::string> order;
    Tween::Value(0, 1, 0.3f, [&](float) { order.push_back("a"); });
    Tween::Value(0, 1, 0.3f, [&](float) { order.push_back("b"); });
    int done = 0;
    Tween::MoveX(o, 10, 1).OnComplete([&] { ++done; });
    Tween::MoveX(o, 20, 2).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    e.Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    // The newer tween writes last; it started from what the first one wrote.
    float first = 10 * Evaluate(Ease::OutQuad, 0.1f);
    // After 0.1 s the first tween has written 10 * (1 - 0.9^2) = 1.9. The second starts there and
    // is 0.05 of the way to 20: 1.9 + 18.1 * 0.05 = 2.805.
    EXPECT_NEAR(X(o), first + (20 - first) * 0.05f, 1e-4f);
    e.RunFrames(10);
    EXPECT_EQ(done, 1);
    e.RunFrames(10);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(X(o), 20);
}

TEST(Tween, DestroyedTargetEndsSilently) {
    Engine e(TenthSecondFrames());
    Object* o = Object::Create("O");
    bool completed = false;
    TweenHandle h = Tween::Scale(o, 2, 1).OnComplete([&] { completed = true; });
    auto* group = Object::Create("G")->AddComponent<CanvasGroup>();
    TweenHandle fade = Tween::Fade(group, 0, 1).OnComplete([&] { completed = true; });
    e.RunFrames(2);
    Object::Destroy(o);
    // The fade's target is the component, so destroying that alone must end it.
    Object::Destroy(static_cast<Component*>(group));
    e.RunFrames(20);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
    h.Kill(true);  // harmless once ended
}

TEST(Tween, TimeScaleZeroFreezesScaledTweensOnly) {
    Engine e(TenthSecondFrames());
    Object* scaled = Object::Create("Scaled");
    Object* real = Object::Create("Real");
    Tween::MoveX(scaled, 10, 1);
    Tween::MoveX(real, 10, 1).SetRealTime();
    Time::SetTimeScale(0);
    // One second of real time completes the real-time tween, while the scaled one has not moved.
    e.RunFrames(10);
    EXPECT_EQ(X(scaled), 0);
    EXPECT_EQ(X(real), 10);
    Time::SetTimeScale(1);
    e.RunFrames(10);
    EXPECT_EQ(X(scaled), 10);
}

TEST(Tween, KillWithAndWithoutCompleting) {
    Engine e(TenthSecondFrames());
    Object* a = Object::Create("A");
    Object* b = Object::Create("B");
    int callbacks = 0;
    TweenHandle ha = Tween::MoveX(a, 10, 1).OnComplete([&] { ++callbacks; });
    // The delay of 5 s outlasts the 22 frames run below, so this tween is still waiting when
    // KillAll reaches it.
    Tween::MoveX(b, 10, 1).SetDelay(5).OnComplete([&] { ++callbacks; });
    Tween::Scale(b, 3, 5).OnComplete([&] { ++callbacks; });
    e.RunFrames(2);
    float before = X(a);
    ha.Kill();
    e.RunFrames(20);
    EXPECT_EQ(X(a), before);
    EXPECT_EQ(callbacks, 0);

    Tween::KillAll(b, true);
    EXPECT_EQ(X(b), 10) << "even a tween still in its delay jumps to its end";
    EXPECT_EQ(b->GetTransform().LocalScale(), Vector3(3, 3, 3));
    // Both tweens of "B" report completion; the one on "A" was killed without completing and adds
    // nothing.
    EXPECT_EQ(callbacks, 2);
    EXPECT_FALSE(Tween::IsTweening(b));
}

TEST(Tween, FadingARendererTouchesItsOwnMaterialOnly) {
    Engine e(TenthSecondFrames());
    auto* r1 = Object::Create("R1")->AddComponent<Renderer>();
    auto* r2 = Object::Create("R2")->AddComponent<Renderer>();
    r1->SetSharedMaterial("Rock");
    r2->SetSharedMaterial("Rock");
    Tween::Fade(r1, 0, 0.5f);
    e.RunFrames(5);
    // The fade reaches zero after five frames, and neither the shared "Rock" nor the other
    // renderer using it may change.
    EXPECT_EQ(r1->ActiveMaterial()->color.a, 0);
    EXPECT_EQ(r2->ActiveMaterial()->color.a, 1);
    EXPECT_EQ(Material::Shared("Rock")->color.a, 1);
}

// Ended tweens hand their records to later ones; an old handle must not reach
// the tween that now lives in its record, and the record must not keep the old
// tween's captures alive.
TEST(Tween, HandlesOfEndedTweensStayHarmlessWhenTheirRecordsAreReused) {
    Engine e(TenthSecondFrames());
    Object* o = Object::Create("O");
    // The use count shows whether the callback is still held: the lambda's copy adds one until the
    // tween lets go of it.
    auto captured = std::make_shared<int>(0);
    TweenHandle finished = Tween::MoveX(o, 1, 0.1f).OnComplete([captured] { ++*captured; });
    TweenHandle killed = Tween::MoveY(o, 1, 5);
    killed.Kill();
    e.RunFrames(2);
    EXPECT_EQ(*captured, 1);
    EXPECT_EQ(captured.use_count(), 1) << "an ended tween lets go of its callback";
    EXPECT_FALSE(finished.IsActive());

    int callbacks = 0;
    std::vector<Object*> movers;
    std::vector<TweenHandle> fresh;
    // Four new tweens against two ended ones give both old records a chance to be taken again.
    for (int i = 0; i < 4; ++i) {
        movers.push_back(Object::Create("M"));
        fresh.push_back(Tween::MoveZ(movers.back(), 10, 1).SetEase(Ease::Linear));
    }
    for (TweenHandle* old : {&finished, &killed}) {
        EXPECT_FALSE(old->IsActive());
        // Each call in the chain must do nothing. Reaching a new tween, it would change its ease,
        // delay it by 3 s, or jump it to 10 at once.
        old->SetEase(Ease::InBack).SetDelay(3).OnComplete([&] { ++callbacks; }).Kill(true);
    }
    EXPECT_EQ(Tween::ActiveCount(), 4);
    e.RunFrames(5);
    for (Object* m : movers)
        EXPECT_NEAR(m->GetTransform().Position().z, 5, 1e-4f) << "the new tweens keep their own ease and timing";
    // Eleven frames in all, one more than the duration needs, so rounding in the summed time
    // cannot leave a tween unfinished.
    e.RunFrames(6);
    for (Object* m : movers) EXPECT_EQ(m->GetTransform().Position().z, 10);
    EXPECT_EQ(callbacks, 0);
    for (auto& h : fresh) EXPECT_FALSE(h.IsActive());
}
