#pragma once
// A window on an X display that runs no window manager: full screen is a
// window manager's to give, so there the window takes the place it is told
// it has itself. Kept apart from the engine's headers: the window system's
// own headers define names (None, Bool, Status) that the engine's use.
struct SDL_Window;

namespace bearworld {

// Moves and sizes the X window to this place (in the screen's pixels) when
// the display runs no window manager, which would otherwise leave it where
// it was after a change of full screen while SDL draws and hit-tests as if
// it had moved. False, with nothing done, elsewhere (a window manager,
// Wayland, no X).
bool PlaceOnABareDisplay(SDL_Window* window, int x, int y, int width, int height);

}  // namespace bearworld
