/*
 * Checks the cache of wait objects: which requests share an object, what clearing and warming up
 * do to it, and how it behaves once full. Small components then await the waits in routines and
 * note the frame they resumed on, which ties the objects to real engine time. The tables are
 * shared by all tests in the process, so tests that depend on their contents call Clear first.
 */
#include "Scripts/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

using engine::WaitKind;

TEST(Wait, OneObjectPerExactSecondsAndClock) {
    EXPECT_EQ(Wait::For(1.5f), Wait::For(1.5f));
    EXPECT_NE(Wait::For(1.5f), Wait::Realtime(1.5f));
    // Close values must not be merged, or a routine would wait another routine's time.
    EXPECT_NE(Wait::For(0.5f), Wait::For(0.50001f));
    EXPECT_EQ(Wait::For(1.5f)->Kind(), WaitKind::Seconds);
    EXPECT_EQ(Wait::Realtime(1.5f)->Kind(), WaitKind::RealSeconds);
    EXPECT_EQ(Wait::Realtime(1.5f)->Seconds(), 1.5f);
    // Negative zero has other bits than zero but compares equal, so the lookup has to go by value.
    EXPECT_EQ(Wait::For(-0.0f), Wait::For(0.0f));
}

TEST(Wait, ClearMakesNewObjectsAndKeepsHandedOutOnesValid) {
    const engine::WaitInstruction* before = Wait::For(1.5f);
    const engine::WaitInstruction* realBefore = Wait::Realtime(1.5f);
    const engine::WaitInstruction* eof = Wait::EndOfFrame();
    const engine::WaitInstruction* step = Wait::FixedUpdate();
    Wait::Clear();
    // The old object is still alive, so its address cannot be reused and a different pointer
    // proves a new object.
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
    // Cached before the warmup and listed in it again, so a warmup that overwrote entries would
    // change this pointer.
    const engine::WaitInstruction* known = Wait::For(2.0f);
    std::vector<float> list{2.0f, 3.0f};
    Wait::Warmup(nullptr);
    Wait::Warmup(&list);
    EXPECT_EQ(Wait::For(2.0f), known);
    EXPECT_EQ(Wait::Realtime(3.0f)->Kind(), WaitKind::RealSeconds);
    EXPECT_EQ(Wait::For(3.0f)->Kind(), WaitKind::Seconds);
}

namespace {
// Notes the frame its routine resumed on; -1 means it is still waiting.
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
    // No frame has run since StartRoutine, so counts of zero and below must resume inside that
    // call.
    EXPECT_EQ(none->resumedAtFrame, start);
    EXPECT_EQ(negative->resumedAtFrame, start);
    e.RunFrames(2);
    EXPECT_EQ(three->resumedAtFrame, -1);
    e.Frame();
    EXPECT_EQ(three->resumedAtFrame, start + 3);
}

namespace {
struct SecondsWaiter : engine::Component {
    int resumedAtFrame = -1;
    engine::Routine After(float seconds) {
        co_await Wait::For(seconds);
        resumedAtFrame = static_cast<int>(engine::Engine::Get().FrameCount());
    }
};
}  // namespace

// Random waits (a new value each time) must not grow the tables for as long
// as the game runs; the values cached before the bound keep their objects,
// and a wait past it still waits its own time.
TEST(Wait, TablesStayBoundedUnderRandomWaitsAndStillWaitTheirTime) {
    // Empties the tables so that 0.25 s surely gets a cached entry before the bound is reached.
    Wait::Clear();
    const engine::WaitInstruction* kept = Wait::For(0.25f);
    std::vector<const engine::WaitInstruction*> seen;
    for (size_t i = 0; i < 4 * Wait::kMaxCached; ++i) {
        const float s = 1.0f + 0.001f * static_cast<float>(i);
        const engine::WaitInstruction* w = Wait::For(s);
        EXPECT_EQ(w->Kind(), WaitKind::Seconds);
        EXPECT_EQ(w->Seconds(), s);
        // Kept for comparing addresses only: a passing object may carry another time by the end of
        // the loop.
        seen.push_back(w);
    }
    EXPECT_EQ(Wait::For(0.25f), kept);
    // Past the bound the same few passing objects come round again.
    std::sort(seen.begin(), seen.end());
    // std::unique drops only neighbouring duplicates, hence the sort. The 8 is the allowance for
    // passing objects.
    EXPECT_LE(std::unique(seen.begin(), seen.end()) - seen.begin(), static_cast<long>(Wait::kMaxCached) + 8);
    const engine::WaitInstruction* real = Wait::Realtime(9.5f);
    EXPECT_EQ(real->Kind(), WaitKind::RealSeconds);
    EXPECT_EQ(real->Seconds(), 9.5f);

    // Two routines on passing waits, and more waits taken meanwhile.
    engine::Engine e;
    e.Frame();
    auto* half = engine::Object::Create("half")->AddComponent<SecondsWaiter>();
    auto* one = engine::Object::Create("one")->AddComponent<SecondsWaiter>();
    const int start = static_cast<int>(e.FrameCount());
    half->StartRoutine(half->After(0.5f));
    one->StartRoutine(one->After(1.0f));
    // These requests may rewrite the passing object behind the 0.5 s wait, so the routine must not
    // depend on what that object holds later.
    for (int i = 0; i < 20; ++i) Wait::For(7.0f + static_cast<float>(i));
    e.RunFrames(70);
    // 0.5 s is 30 frames at 60 per second; one frame either way is allowed for rounding.
    EXPECT_NEAR(half->resumedAtFrame - start, 30, 1);
    EXPECT_NEAR(one->resumedAtFrame - start, 60, 1);
    Wait::Clear();
}
