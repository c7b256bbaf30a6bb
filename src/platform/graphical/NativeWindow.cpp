// The window system's side of the SDL window: its descriptor, ids and the picture's window.
#include "NativeWindow.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace graphical {

namespace {

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
// The descriptor of a Wayland connection. The client library is SDL's, loaded at run time,
// so it is looked up where SDL loaded it rather than linked.
int waylandDescriptor(wl_display* display) {
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return -1;
    using GetFd = int (*)(wl_display*);
    auto getFd = reinterpret_cast<GetFd>(dlsym(library, "wl_display_get_fd"));
    int fd = getFd ? getFd(display) : -1;
    dlclose(library);
    return fd;
}
#endif

#if defined(SDL_VIDEO_DRIVER_X11)
// The few Xlib calls made here. Xlib is SDL's, loaded at run time, so they are looked up
// where SDL loaded it rather than linked; the library stays loaded while SDL's video runs.
struct Xlib {
    char* (*resourceManagerString)(Display*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    int (*flush)(Display*) = nullptr;
    bool loaded = false;
};

// F comes from the member passed in, so the signature declared in Xlib must match the real
// function of that name; the compiler cannot check it.
template <typename F>
void find(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
}

const Xlib& xlib() {
    static Xlib calls = [] {
        Xlib x;
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!library) return x;
        find(library, "XResourceManagerString", x.resourceManagerString);
        find(library, "XInternAtom", x.internAtom);
        find(library, "XGetWindowProperty", x.getWindowProperty);
        find(library, "XFree", x.free);
        find(library, "XFlush", x.flush);
        x.loaded = x.resourceManagerString && x.internAtom && x.getWindowProperty && x.free;
        return x;
    }();
    return calls;
}

// The X11 side of window, or false where it has none.
bool x11Of(SDL_Window* window, Display*& display, Window& id) {
    SDL_SysWMinfo info;
    // SDL checks this version, so it must be filled in before the query, or the query fails.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !xlib().loaded)
        return false;
    display = info.info.x11.display;
    id = info.info.x11.window;
    return true;
}
#endif

}  // namespace

NativeWindow nativeWindowOf(SDL_Window* window) {
    NativeWindow native;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return native;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        // ConnectionNumber is a macro that reads the Display itself, so it needs nothing from the
        // Xlib table.
        native.fd = ConnectionNumber(info.info.x11.display);
        native.id = static_cast<unsigned long>(info.info.x11.window);
        const char* resources =
            xlib().loaded ? xlib().resourceManagerString(info.info.x11.display) : nullptr;
        native.resources = resources ? resources : "";
    }
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) native.fd = waylandDescriptor(info.info.wl.display);
#endif
    return native;
}

bool windowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    // With no X11 window to ask, a window manager is taken to be running.
    if (!x11Of(window, display, id)) return true;
    // A window manager names its check window on the root window (the EWMH way).
    Atom check = xlib().internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // True above asks only for an atom that exists already; 0 means no client has named it, so the
    // property cannot be set.
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // One 32-bit unit is enough, as only the presence of a value counts. A missing property also
    // returns Success, but with no items.
    bool runs = xlib().getWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                         AnyPropertyType, &type, &format, &items, &after,
                                         &data) == Success &&
                items > 0;
    if (data) xlib().free(data);
    return runs;
#else
    (void)window;
    return true;
#endif
}

void releaseScreenSaver(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    if (!x11Of(window, display, id)) return;
    // SDL suspends the X screen saver through this library where it has no session bus to
    // ask, and lifts the suspension only when it is asked to suspend it again; the library
    // is SDL's, so it is looked up where SDL loaded it: not loaded, it suspended nothing.
    void* library = dlopen("libXss.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return;
    using Suspend = void (*)(Display*, Bool);
    auto suspend = reinterpret_cast<Suspend>(dlsym(library, "XScreenSaverSuspend"));
    if (suspend) {
        suspend(display, False);
        if (xlib().flush) xlib().flush(display);
    }
    dlclose(library);
#else
    (void)window;
#endif
}

// Takes the X server's own time, in milliseconds, from a button or motion event; ms is written
// only when the result is true.
bool pointerEventTime(const SDL_SysWMmsg* message, Uint32* ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!message || message->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& e = message->msg.x11.event;
    switch (e.type) {
        case ButtonPress:
        case ButtonRelease:
            *ms = static_cast<Uint32>(e.xbutton.time);
            return true;
        case MotionNotify:
            *ms = static_cast<Uint32>(e.xmotion.time);
            return true;
        default:
            return false;
    }
#else
    (void)message;
    (void)ms;
    return false;
#endif
}

}  // namespace graphical
