// What the window system knows of the SDL window: the connection's descriptor, which the
// event loop sleeps on, and the native window id. Kept apart,
// because the window system's headers define names (KeyPress, None) the toolkit's use.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_NATIVEWINDOW_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_NATIVEWINDOW_H

#include <SDL.h>

#include <string>

namespace graphical {

struct NativeWindow {
    int fd = -1;            // readable while the display has sent something
    unsigned long id = 0;   // the X11 window; 0 on Wayland
    std::string resources;  // the X server's resource string (Xft.dpi and others); empty on Wayland
};

// The native side of window; fd stays -1 when it cannot be found.
NativeWindow nativeWindowOf(SDL_Window* window);

// False when window is on an X server that no window manager runs on (a kiosk session):
// nobody there makes a window full screen or maximises it when asked. True elsewhere.
bool windowManagerRuns(SDL_Window* window);

// Lifts a suspension of the X server's screen saver that SDL made (where it had no session
// bus to inhibit it through), which SDL_EnableScreenSaver leaves in place. Nothing elsewhere.
void releaseScreenSaver(SDL_Window* window);

// The X server's time, in milliseconds, of the pointer event a window-system message carries
// (a press, a release, a move), so that moves read late in one batch keep the times they were
// made at; false for any other message, and on Wayland.
bool pointerEventTime(const SDL_SysWMmsg* message, Uint32* ms);

}  // namespace graphical

#endif
