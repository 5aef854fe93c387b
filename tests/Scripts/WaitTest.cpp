#include "Scripts/Wait.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

using engine::WaitKind;

TEST(Wait, OneObjectPerExactSecondsAndClock) {
    EXPECT_EQ(Wait::For(1.5f), Wait::For(1.5f));
    EXPECT_NE(Wait::For(1.5f), Wait::Realtime(1.5f));
    EXPECT_NE(Wait::For(0.5f), Wait::For(0.50001f));
    EXPECT_EQ(Wait::For(1.5f)->Kind(), WaitKind::Seconds);
    EXPECT_EQ(Wait::Realtime(1.5f)->Kind(), WaitKind::RealSeconds);
    EXPECT_EQ(Wait::Realtime(1.5f)->Seconds(), 1.5f);
    EXPECT_EQ(Wait::For(-0.0f), Wait::For(0.0f));
}

TEST(Wait, ClearMakesNewObjectsAndKeepsHandedOutOnesValid) {
    const engine::WaitInstruction* before = Wait::For(1.5f);
    const engine::WaitInstruction* realBefore = Wait::Realtime(1.5f);
    const engine::WaitInstruction* eof = Wait::EndOfFrame();
    const engine::WaitInstruction* step = Wait::FixedUpdate();
    Wait::Clear();
    EXPECT_NE(Wait::For(1.5f), before);
    EXPECT_NE(Wait::Realtime(1.5f), realBefore);
    EXPECT_EQ(Wait::EndOfFrame(), eof);
    EXPECT_EQ(Wait::FixedUpdate(), step);
    // A routine may still hold the old object and wait on it.
    EXPECT_EQ(before->Kind(), WaitKind::Seconds);
    EXPECT_EQ(before->Seconds(), 1.5f);
}

TEST(Wait, WarmupFillsBothTablesWithoutReplacingEntries) {
    Wait::Clear();
    const engine::WaitInstruction* known = Wait::For(2.0f);
    std::vector<float> list{2.0f, 3.0f};
    Wait::Warmup(nullptr);
    Wait::Warmup(&list);
    EXPECT_EQ(Wait::For(2.0f), known);
    EXPECT_EQ(Wait::Realtime(3.0f)->Kind(), WaitKind::RealSeconds);
    EXPECT_EQ(Wait::For(3.0f)->Kind(), WaitKind::Seconds);
}

namespace {
struct FrameWaiter : engine::Component {
    int resumedAtFrame = -1;
    engine::Routine After(int count) {
        co_await Wait::Frames(count);
        resumedAtFrame = static_cast<int>(engine::Engine::Get().FrameCount());
    }
};
}  // namespace

TEST(Wait, FramesResumesAfterThatManyFrames) {
    engine::Engine e;
    e.Frame();
    auto* none = engine::Object::Create("none")->AddComponent<FrameWaiter>();
    auto* negative = engine::Object::Create("negative")->AddComponent<FrameWaiter>();
    auto* three = engine::Object::Create("three")->AddComponent<FrameWaiter>();
    const int start = static_cast<int>(e.FrameCount());
    none->StartRoutine(none->After(0));
    negative->StartRoutine(negative->After(-2));
    three->StartRoutine(three->After(3));
    EXPECT_EQ(none->resumedAtFrame, start);
    EXPECT_EQ(negative->resumedAtFrame, start);
    e.RunFrames(2);
    EXPECT_EQ(three->resumedAtFrame, -1);
    e.Frame();
    EXPECT_EQ(three->resumedAtFrame, start + 3);
}
