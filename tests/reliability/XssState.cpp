// The X server's screen saver as the screen-saver extension tells it, for the window tests:
// "xss_state" prints "on", "off" or "disabled" and the idle time in milliseconds;
// "xss_state timeout N" sets the saver to come on after N seconds of idleness (0: never) and
// ends one on show.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    int events = 0, errors = 0;
    if (!XScreenSaverQueryExtension(display, &events, &errors)) return 3;
    if (argc == 3 && std::strcmp(argv[1], "timeout") == 0) {
        XSetScreenSaver(display, std::atoi(argv[2]), 0, DontPreferBlanking, AllowExposures);
        // A saver on show goes, as on a key press, and the idle time starts afresh.
        XForceScreenSaver(display, ScreenSaverReset);
        XSync(display, False);
        XCloseDisplay(display);
        return 0;
    }
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info || !XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) return 4;
    const char* state = info->state == ScreenSaverOn    ? "on"
                        : info->state == ScreenSaverOff ? "off"
                                                        : "disabled";
    std::printf("%s %lu\n", state, info->idle);
    XFree(info);
    XCloseDisplay(display);
    return 0;
}
