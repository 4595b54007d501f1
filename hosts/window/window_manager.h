// Whether anything will honour a window's request for full screen. On X that is a window
// manager; without one (a kiosk, a bare X session) the request is lost, while SDL already
// reports the window as large as the screen, so the host covers the screen itself.
#pragma once

struct SDL_Window;

namespace zepha::hosts {

// False only where it is known that nothing will act on the request: on X, when no window
// manager that follows the extended window manager hints runs.
bool full_screen_is_honoured(SDL_Window* window);

}  // namespace zepha::hosts
