#pragma once
// The keys a person at a desk works the game's screens with, the same way on
// every screen: Escape backs out of the topmost thing open (a panel, the
// options back to the pause menu, the pause menu back to play, and with
// nothing open the pause menu opens); Return and Space take the one obvious
// choice of a screen that has one; on a list of choices the arrows move a
// highlight and Return takes it. A key works a screen only through a control
// a finger could tap there (active, interactable, nothing over it), so it
// never reaches a screen that lies under another, and one key press takes
// one choice. Touches are not looked at here.
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"

class MenuKeys : public engine::EngineModule {
public:
    // Scenes with screens call this when they are made: the keys are then
    // looked at after every frame's updates, for as long as the engine runs.
    static void Watch();
    // A screen that moves on at any tap (a caption, a dialogue line) asks
    // whether it was tapped: one touch that began this frame, or Return or
    // Space pressed and not yet taken by another screen this frame.
    static bool Tapped();

    void FrameUpdate(float deltaTime) override;

private:
    // Return or Space went down this frame and nothing took it yet; taken
    // from here on.
    bool TakeConfirm();
    bool Back();
    bool Confirm();
    bool MoveHighlight(int by);
    void Highlight(engine::Object* row);

    uint64_t takenFrame_ = UINT64_MAX;
    // The list row the arrows put the highlight on, and its own colour.
    engine::ObjectRef highlighted_;
    engine::Color highlightedColor_;
};
