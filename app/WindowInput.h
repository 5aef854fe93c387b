#pragma once
// What a window's keyboard, mouse and touch screen do to the game, told in the
// engine's own terms: every key goes to the engine's key states (the game
// reads Escape, the car reads its keys), the mouse and fingers become touches,
// and the desktop key map below works the on-screen controls as a thumb
// would: the stick is pressed at its centre and dragged, the buttons are
// pressed and released where they are. Nothing here knows the window system;
// the window turns its events into these calls.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"

namespace bearworld {

// The desktop key map, one line a binding, as --help and the README list it.
std::string KeyMapText();

// A full-screen ad on screen, the network's or a native one. The simulated
// networks draw nothing, so the window covers the game with the ad's screen
// and its close box while one is up.
bool AdOnScreen();
// The ad's close box on a screen of this size: its bottom-left corner and
// side, in screen pixels with the origin bottom left, in the top right
// corner as a phone's ad puts it.
struct AdCloseBox {
    float x = 0, y = 0, side = 0;
    bool Contains(engine::Vector2 p) const { return p.x >= x && p.x < x + side && p.y >= y && p.y < y + side; }
};
AdCloseBox AdCloseBoxFor(int screenWidth, int screenHeight);

class WindowInput {
public:
    // A key went down or up (key repeats are not changes). While an ad is
    // on screen, Escape closes it (a phone's back) and the key map's controls
    // wait: the ad lies over them.
    void Key(engine::KeyCode key, bool down);
    // A pointer at a screen point, in pixels with the origin bottom left:
    // the mouse is pointer 0, fingers take the ids they are given (1 and up).
    // While an ad is on screen a press lands on the ad, not on the game
    // below it: on its close box it closes the ad.
    void PointerDown(int id, engine::Vector2 at);
    void PointerMove(int id, engine::Vector2 at);
    void PointerUp(int id);
    // The window lost or got the keyboard focus.
    void Focus(bool focused);
    // The window was minimised (false) or restored (true): the app leaves
    // the screen and comes back, as on a phone.
    void Shown(bool shown);
    // Before each frame: the held keys' stick push and camera turn follow
    // the controls as they are now (a control that was hidden lets go). An
    // ad that came up takes the pointers and buttons held on the game.
    void BeforeFrame(float frameTime);

    // The touch id of the key map's thumb on the stick, apart from the pointers'.
    static constexpr int kStickTouch = 40;

private:
    engine::Vector2 StickPush() const;
    void PressButton(engine::KeyCode key, int type);
    void ReleaseButton(engine::KeyCode key);
    void LetGoOfEverything();
    bool StickLaidOutAnew() const;
    void UpdateStick();
    void UpdateTurn(float frameTime);
    bool Held(std::initializer_list<engine::KeyCode> keys) const;
    bool OnAd(int pointer) const;
    void CloseAd();
    void GiveTheAdWhatIsHeld();

    std::vector<engine::KeyCode> held_;
    // Which object each held key pressed, so the release goes to the same.
    std::map<engine::KeyCode, engine::ObjectRef> pressed_;
    bool stickDown_ = false;
    engine::ObjectRef stick_;
    // Where the stick was laid out when the thumb went down on it.
    engine::Vector2 stickCenter_, stickSize_, stickAt_;
    bool turnDown_ = false;
    engine::ObjectRef turnArea_;
    engine::Vector2 turnAt_;
    // Pointers down on the game, and those on an ad (their moves and
    // release stay there).
    std::vector<int> onGame_, onAd_;
};

}  // namespace bearworld
