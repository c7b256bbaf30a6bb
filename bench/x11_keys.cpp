// Key presses sent to a window through a connection of their own to the X server.
#include "x11_keys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace x11keys {

namespace {
Display* display = nullptr;
}

bool open() {
    display = XOpenDisplay(nullptr);
    return display != nullptr;
}

void sendArrow(unsigned long window, bool down) {
    XKeyEvent e = {};
    e.display = display;
    e.window = window;
    e.root = DefaultRootWindow(display);
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(display, down ? XK_Down : XK_Up);
    e.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
    e.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    // XSendEvent only queues requests in Xlib's buffer; unflushed, they could wait there.
    XFlush(display);
}

void close() {
    if (display) XCloseDisplay(display);
    // Null again, so a repeated close does nothing.
    display = nullptr;
}

}  // namespace x11keys
