/*
 * Feeds keys and touches in by hand and checks what the game sees frame by frame. Fed changes wait
 * in a queue until the next Frame, which takes at most one change of state for each key or touch,
 * so that a quick press and release are both seen. Each test therefore feeds first, steps, and
 * then reads.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {
struct KeyWatcher : Component {
    int downs = 0, ups = 0, held = 0;
    void OnUpdate() override {
        // Each call adds 0 or 1, so the totals are the number of frames in which the answer was
        // true.
        downs += Input::GetKeyDown(KeyCode::Escape);
        ups += Input::GetKeyUp(KeyCode::Escape);
        held += Input::GetKey(KeyCode::Escape);
    }
};
}  // namespace

TEST(Input, KeyDownAndUpLastExactlyOneFrame) {
    Engine e;
    auto* w = Object::Create("W")->AddComponent<KeyWatcher>();
    Input::SetKey(KeyCode::Escape, true);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape)) << "fed keys wait for the next input step";
    e.Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    e.RunFrames(3);
    EXPECT_EQ(w->downs, 1);
    // One frame for the press and three more with the key still down, while the press itself was
    // counted once.
    EXPECT_EQ(w->held, 4);
    Input::SetKey(KeyCode::Escape, false);
    e.Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    e.Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_EQ(w->ups, 1);
}

TEST(Input, PressAndReleaseFedTogetherGiveTwoFrames) {
    Engine e;
    Input::SetKey(KeyCode::Space, true);
    // The release is held over to the second frame; taken together with the press, it would hide
    // the key from any update.
    Input::SetKey(KeyCode::Space, false);
    e.Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    e.Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
}

TEST(Input, KeyNamesReadBack) {
    for (KeyCode k : {KeyCode::Escape, KeyCode::W, KeyCode::Digit7, KeyCode::LeftArrow, KeyCode::Return})
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(k)), k);
    EXPECT_EQ(KeyCodeFromName("NoSuchKey"), KeyCode::None);
}

TEST(Input, TouchPhasesAndDeltas) {
    Engine e;
    Input::BeginTouch(3, {10, 10});
    Input::MoveTouch(3, {15, 20});  // waits: the begin is this frame's change
    e.Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).id, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    e.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).delta, Vector2(5, 10));
    e.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).delta, Vector2(0, 0));
    Input::MoveTouch(3, {16, 20});
    Input::MoveTouch(3, {18, 21});
    Input::EndTouch(3);
    e.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // From (15,20), the last position seen, to (18,21); the end waits for the frame after.
    EXPECT_EQ(Input::GetTouch(0).delta, Vector2(3, 1)) << "moves of one frame merge";
    e.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    e.Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
    // An index with no touch gives a touch with id -1.
    EXPECT_EQ(Input::GetTouch(0).id, -1);
}
