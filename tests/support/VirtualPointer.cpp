// A finger for tests on a Wayland shell: a virtual pointer (wlroots' protocol) that the
// compositor adds to its seat, so that a headless shell with no input device has a seat at
// all, and that taps, presses, moves and releases where the test says. The pointer lives as
// long as this program, which reads one command a line from standard input:
//   tap X Y | press X Y | move X Y | release X Y
// X and Y are pixels of the screen as a screenshot has them (physical: WIDTH by HEIGHT, from
// the command line). Each command is answered with "ok" on standard output once the
// compositor has taken it; "ready" comes first, once the pointer is there.
#include <time.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {

// The button a finger's touch stands for (BTN_LEFT of the kernel's input codes).
constexpr uint32_t kLeftButton = 0x110;

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {global, globalRemoved};

uint32_t nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCREEN_WIDTH SCREEN_HEIGHT < commands\n", argv[0]);
        return 2;
    }
    const uint32_t width = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const uint32_t height = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual pointer: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &g);
    wl_display_roundtrip(display);
    if (!g.manager) {
        std::fprintf(stderr, "virtual pointer: the compositor offers no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
    if (wl_display_roundtrip(display) < 0) return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        char verb[16] = "";
        unsigned x = 0, y = 0;
        if (std::sscanf(line, "%15s %u %u", verb, &x, &y) != 3 || x >= width || y >= height) {
            std::fprintf(stderr, "virtual pointer: cannot do %s", line);
            continue;
        }
        const std::string what = verb;
        zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), x, y, width, height);
        zwlr_virtual_pointer_v1_frame(pointer);
        if (what == "tap" || what == "press") {
            zwlr_virtual_pointer_v1_button(pointer, nowMs(), kLeftButton,
                                           WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        if (what == "tap" || what == "release") {
            zwlr_virtual_pointer_v1_button(pointer, nowMs(), kLeftButton,
                                           WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        std::printf("ok\n");
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
