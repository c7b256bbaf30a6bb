// The seat of the window of the program's own against a compositor in the test's process:
// touch, pointer and keyboard as the SDL events the window's input reads, at buffer scale 2.
#include "WaylandSeat.h"

#include <wayland-client.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakeSeat.h"
#include "TestKeymap.h"

namespace {

using graphical::WaylandSeat;

std::string describe(const std::vector<SDL_Event>& events) {
    std::string s;
    for (const SDL_Event& e : events) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                s += std::string(e.type == SDL_MOUSEBUTTONDOWN ? "press" : "release") +
                     (e.button.which == SDL_TOUCH_MOUSEID ? "(touch)" : "") + " " +
                     std::to_string(e.button.button) + " at " + std::to_string(e.button.x) + "," +
                     std::to_string(e.button.y) + "; ";
                break;
            case SDL_MOUSEMOTION:
                s += std::string("move") + (e.motion.which == SDL_TOUCH_MOUSEID ? "(touch)" : "") +
                     " to " + std::to_string(e.motion.x) + "," + std::to_string(e.motion.y) +
                     ((e.motion.state & SDL_BUTTON_LMASK) ? " held" : "") + "; ";
                break;
            case SDL_KEYDOWN:
                s += "key " + std::to_string(e.key.keysym.sym) + "; ";
                break;
            case SDL_KEYUP:
                s += "key up; ";
                break;
            case SDL_USEREVENT:
                s += e.user.code == graphical::kTouchCancelled ? "cancelled; " : "user; ";
                break;
            default:
                break;
        }
    }
    return s;
}

class WaylandSeatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<fake::Seat>();
        display = wl_display_connect_to_fd(server->clientFd());
        ASSERT_NE(display, nullptr);
        registry = wl_display_get_registry(display);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                auto* t = static_cast<WaylandSeatTest*>(data);
                if (std::strcmp(interface, wl_compositor_interface.name) == 0)
                    t->compositor = static_cast<wl_compositor*>(
                        wl_registry_bind(r, name, &wl_compositor_interface, 4));
                if (std::strcmp(interface, wl_seat_interface.name) == 0)
                    t->wlSeat = static_cast<wl_seat*>(
                        wl_registry_bind(r, name, &wl_seat_interface, WaylandSeat::kVersion));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        exchange();
        ASSERT_NE(compositor, nullptr);
        ASSERT_NE(wlSeat, nullptr);
        surface = wl_compositor_create_surface(compositor);
        exchange();
    }
    void TearDown() override {
        seat.reset();
        if (wlSeat) wl_seat_destroy(wlSeat);
        wlSeat = nullptr;
        if (surface) wl_surface_destroy(surface);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
        surface = nullptr;
        compositor = nullptr;
        registry = nullptr;
        display = nullptr;
        server.reset();
    }
    // Requests to the compositor and its answers back, a few times over (an answer may ask
    // for more), all in this thread.
    void exchange() {
        for (int i = 0; i < 3; ++i) {
            wl_display_flush(display);
            server->serve();
            while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
            wl_display_read_events(display);
            wl_display_dispatch_pending(display);
        }
    }
    // The seat listening, with a keyboard that comes after (settled) or before the window
    // had opened.
    void listen(bool settled) {
        seat = std::make_unique<WaylandSeat>(wlSeat, WaylandSeat::kVersion, events, &scale);
        wlSeat = nullptr;  // the seat's now
        if (settled) seat->settle();
        server->setCapabilities(WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_TOUCH |
                                WL_SEAT_CAPABILITY_KEYBOARD);
        exchange();
    }
    // What the compositor's events since the last call made.
    std::string made() {
        exchange();
        std::string s = describe(events);
        events.clear();
        return s;
    }

    std::unique_ptr<fake::Seat> server;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_surface* surface = nullptr;
    wl_seat* wlSeat = nullptr;
    std::unique_ptr<WaylandSeat> seat;
    std::vector<SDL_Event> events;
    int scale = 2;
};

TEST_F(WaylandSeatTest, TheFirstFingerIsTheLeftButtonAtTheBuffersScale) {
    listen(true);
    server->touchDown(1, 10.5, 20.25);
    EXPECT_EQ(made(), "move(touch) to 21,40; press(touch) 1 at 21,40; ");
    server->touchMotion(1, 30, 40);
    EXPECT_EQ(made(), "move(touch) to 60,80 held; ");
    // A second finger is not a second button, nor does it move the first.
    server->touchDown(2, 100, 100);
    server->touchMotion(2, 110, 110);
    server->touchUp(2);
    EXPECT_EQ(made(), "");
    server->touchUp(1);
    EXPECT_EQ(made(), "release(touch) 1 at 60,80; ");
    // A touch the compositor takes back is no tap: what it began is dropped.
    server->touchDown(3, 5, 5);
    made();
    server->touchCancel();
    EXPECT_EQ(made(), "cancelled; ");
    server->touchUp(3);
    EXPECT_EQ(made(), "");
}

TEST_F(WaylandSeatTest, ThePointersLeftButtonHeldWhileItMoves) {
    listen(true);
    server->pointerMotion(5, 6);
    EXPECT_EQ(made(), "move to 10,12; ");
    server->pointerButton(0x110, true);
    server->pointerMotion(7.5, 6);
    server->pointerButton(0x110, false);
    EXPECT_EQ(made(), "press 1 at 10,12; move to 15,12 held; release 1 at 15,12; ");
    // A button the window has no use for (the side button) gives nothing.
    server->pointerButton(0x113, true);
    EXPECT_EQ(made(), "");
}

TEST_F(WaylandSeatTest, KeysHeldAsAKeyboardFirstEntersArePressedOnlyOnOneThatJustCame) {
    struct Case {
        const char* what;
        bool settled;  // the keyboard came after the window had opened
        std::string atEnter;
    };
    const Case cases[] = {
        {"a keyboard that came while the window was open (a virtual one)", true,
         "key " + std::to_string(SDLK_DOWN) + "; "},
        {"the keyboard the seat had as the window opened: pressed for another window", false, ""},
    };
    for (const Case& c : cases) {
        // A compositor and a connection of its own for each case.
        TearDown();
        SetUp();
        listen(c.settled);
        server->keymap(kKeymap, sizeof kKeymap);
        server->keyboardEnter({kDown});
        EXPECT_EQ(made(), c.atEnter) << c.what;
        // Its release and the keys after it are the keyboard's own either way.
        server->key(kDown, false);
        server->key(kEsc, true);
        EXPECT_EQ(made(), "key up; key " + std::to_string(SDLK_ESCAPE) + "; ") << c.what;
        // A second enter (the focus back) presses nothing held.
        server->keyboardEnter({kReturn});
        EXPECT_EQ(made(), "") << c.what;
    }
}

}  // namespace
