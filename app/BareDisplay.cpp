/*
 * Moves and sizes a window by calling Xlib directly, when SDL reports an X11 window and no window
 * manager announces itself. The Xlib functions are looked up once at run time and kept for later
 * calls, and nothing is moved unless all five were found. A build whose SDL has no X11 support
 * gets a version that just returns false.
 */
#include "BareDisplay.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

namespace bearworld {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The few Xlib calls, from the library SDL has already loaded: the runner
// does not link the window system's libraries itself.
struct Xlib {
    using InternAtomFn = Atom (*)(Display*, const char*, Bool);
    using GetPropertyFn = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                  unsigned long*, unsigned char**);
    using MoveResizeFn = int (*)(Display*, Window, int, int, unsigned, unsigned);
    using DisplayFn = int (*)(Display*);
    using FreeFn = int (*)(void*);
    InternAtomFn internAtom = nullptr;
    GetPropertyFn getProperty = nullptr;
    MoveResizeFn moveResize = nullptr;
    DisplayFn flush = nullptr;
    FreeFn free = nullptr;

    Xlib() {
        // RTLD_NOLOAD gives a handle only to a library already in the process. If there is none,
        // the pointers stay null and Ready is false.
        void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return;
        internAtom = reinterpret_cast<InternAtomFn>(dlsym(lib, "XInternAtom"));
        getProperty = reinterpret_cast<GetPropertyFn>(dlsym(lib, "XGetWindowProperty"));
        moveResize = reinterpret_cast<MoveResizeFn>(dlsym(lib, "XMoveResizeWindow"));
        flush = reinterpret_cast<DisplayFn>(dlsym(lib, "XFlush"));
        free = reinterpret_cast<FreeFn>(dlsym(lib, "XFree"));
        // SDL keeps the library loaded for as long as the window exists.
        dlclose(lib);
    }
    bool Ready() const { return internAtom && getProperty && moveResize && flush && free; }

    // A window manager that keeps to the desktop conventions names its
    // check window on the root window.
    bool ManagerRuns(Display* display) const {
        // True asks for an existing atom only: 0 means nobody has named it on this server, so the
        // property cannot be set either.
        Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == 0) return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Xlib returns Success for an absent property too, so the item count has to be checked as
        // well.
        const bool found = getProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &count, &after, &data) == Success &&
                           data && count > 0;
        if (data) free(data);
        return found;
    }
};

}  // namespace

bool PlaceOnABareDisplay(SDL_Window* window, int x, int y, int width, int height) {
    SDL_SysWMinfo info;
    // SDL needs the caller's version filled in before SDL_GetWindowWMInfo, which fails without it.
    SDL_VERSION(&info.version);
    if (!window || width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    // Built only after SDL has reported an X11 window, when the library is there to be found.
    static const Xlib xlib;
    Display* display = info.info.x11.display;
    if (!xlib.Ready() || !display || xlib.ManagerRuns(display)) return false;
    xlib.moveResize(display, info.info.x11.window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Xlib buffers its requests; this sends the move now.
    xlib.flush(display);
    return true;
}
#else
bool PlaceOnABareDisplay(SDL_Window*, int, int, int, int) { return false; }
#endif

}  // namespace bearworld
