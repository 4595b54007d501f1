// Kept apart from the window host, since Xlib's headers define names (None, Status, Bool) that
// would leak into everything else.
#include "window/window_manager.h"

#include <SDL.h>

#if ZEPHA_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
#define ZEPHA_ASK_X 1
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace zepha::hosts {

namespace {

#if ZEPHA_ASK_X
// A window named by a stale property may be gone: asking about it must fail quietly instead
// of taking Xlib's default handler, which ends the process.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// The window that the property `check` of `window` names, or None.
Window named_window(Display* display, Window window, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && items == 1 && data != nullptr) {
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return named;
}

// A window manager that follows the hints names a window of its own on the root window, and
// that window names itself; a manager that ended may leave the first behind, not the second.
bool window_manager_runs(Display* display, Window root) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    XSync(display, False);
    auto* previous = XSetErrorHandler(&ignore_x_error);
    const Window manager = named_window(display, root, check);
    const bool runs = manager != None && named_window(display, manager, check) == manager;
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs;
}
#endif

}  // namespace

bool full_screen_is_honoured(SDL_Window* window) {
#if ZEPHA_ASK_X
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) {
            return true;
        }
        return window_manager_runs(display, attributes.root);
    }
#else
    (void)window;
#endif
    return true;
}

}  // namespace zepha::hosts
