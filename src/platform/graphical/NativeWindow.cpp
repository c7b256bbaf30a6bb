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
// The resources the desktop set on the X server (xrdb). Xlib is SDL's, loaded at run time,
// so it is looked up where SDL loaded it rather than linked.
std::string x11Resources(Display* display) {
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return std::string();
    using Get = char* (*)(Display*);
    auto get = reinterpret_cast<Get>(dlsym(library, "XResourceManagerString"));
    const char* text = get ? get(display) : nullptr;
    std::string resources = text ? text : "";
    dlclose(library);
    return resources;
}

// Whether the root window names a window manager's check window (the EWMH way to say that
// one runs). Xlib as above.
bool x11ManagerRuns(Display* display) {
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return true;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    auto intern = reinterpret_cast<InternAtom>(dlsym(library, "XInternAtom"));
    auto get = reinterpret_cast<GetProperty>(dlsym(library, "XGetWindowProperty"));
    auto release = reinterpret_cast<Free>(dlsym(library, "XFree"));
    bool runs = true;
    if (intern && get && release) {
        Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        runs = check != 0 &&
               get(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
                   &format, &items, &after, &data) == Success &&
               items > 0;
        if (data) release(data);
    }
    dlclose(library);
    return runs;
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
        native.fd = ConnectionNumber(info.info.x11.display);
        native.id = static_cast<unsigned long>(info.info.x11.window);
        native.resources = x11Resources(info.info.x11.display);
    }
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) native.fd = waylandDescriptor(info.info.wl.display);
#endif
    return native;
}

bool windowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return x11ManagerRuns(info.info.x11.display);
#endif
    (void)window;
    return true;
}

}  // namespace graphical
