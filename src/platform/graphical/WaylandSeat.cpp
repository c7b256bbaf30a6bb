// The seat of a Wayland window of the program's own: pointer, touch and keyboard as SDL events.
#include "WaylandSeat.h"

#include <unistd.h>
#include <wayland-client.h>

#include <cmath>
#include <cstring>
#include <type_traits>

#include "WaylandKeyboard.h"

namespace graphical {

namespace {

// The pointer's buttons, as the kernel numbers them (linux/input-event-codes.h).
constexpr uint32_t kButtonLeft = 0x110;
constexpr uint32_t kButtonRight = 0x111;
constexpr uint32_t kButtonMiddle = 0x112;
// A wheel's notch in the axis event's units, where no discrete step is given.
constexpr double kAxisPerNotch = 10.0;
// How late an event may be read and still keep the compositor's time for it.
constexpr int32_t kLongestLag = 1000;

Uint8 sdlButton(uint32_t button) {
    switch (button) {
        case kButtonLeft:
            return SDL_BUTTON_LEFT;
        case kButtonRight:
            return SDL_BUTTON_RIGHT;
        case kButtonMiddle:
            return SDL_BUTTON_MIDDLE;
        default:
            return 0;
    }
}

SDL_Event blank(Uint32 type, Uint32 ms) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.common.timestamp = ms;
    return e;
}

}  // namespace

struct WaylandSeat::State {
    wl_seat* seat = nullptr;
    uint32_t version = 1;
    std::vector<SDL_Event>* out = nullptr;
    const int* scale = nullptr;
    wl_pointer* pointer = nullptr;
    wl_touch* touch = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::function<void(wl_pointer*, uint32_t)> pointerEnter;
    // The keyboard came while the window was open and has not had the focus yet.
    bool freshKeyboard = false;
    // The window has opened: what the seat had then is known (settle()).
    bool settled = false;
    WaylandKeyboard keys;

    // The compositor's milliseconds in SDL's clock: they differ by a constant plus the delay
    // in reading, so the least difference seen is the constant.
    bool clockKnown = false;
    int32_t lag = 0;
    // Where the pointer is (drawable pixels) and which of its buttons are down.
    int x = 0, y = 0;
    Uint32 buttons = 0;
    // The wheel's turn in one pointer frame: notches when the compositor counts them, else the
    // axis' own units.
    int notches = 0;
    double axis = 0;
    bool discrete = false;
    // The finger that stands for the left button; -1 when none is down.
    int32_t finger = -1;
    int fx = 0, fy = 0;

    Uint32 sdlTime(uint32_t serverMs) {
        const Uint32 now = SDL_GetTicks();
        const int32_t difference = static_cast<int32_t>(now - serverMs);
        if (!clockKnown || difference < lag) lag = difference;
        clockKnown = true;
        const Uint32 t = serverMs + static_cast<uint32_t>(lag);
        // A time of another clock (a virtual device may send 0): the time it was read at.
        const int32_t age = static_cast<int32_t>(now - t);
        return age >= 0 && age <= kLongestLag ? t : now;
    }

    int pixels(wl_fixed_t v) const {
        return static_cast<int>(std::floor(wl_fixed_to_double(v) * (scale ? *scale : 1)));
    }

    void motion(Uint32 ms, int nx, int ny, Uint32 mask, Uint32 which) {
        SDL_Event e = blank(SDL_MOUSEMOTION, ms);
        e.motion.which = which;
        e.motion.state = mask;
        e.motion.x = nx;
        e.motion.y = ny;
        e.motion.xrel = nx - x;
        e.motion.yrel = ny - y;
        out->push_back(e);
    }

    void button(Uint32 ms, Uint8 which, bool down, int bx, int by, Uint32 mouse) {
        SDL_Event e = blank(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, ms);
        e.button.which = mouse;
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = bx;
        e.button.y = by;
        out->push_back(e);
    }

    // --- wl_seat
    static void capabilities(void* data, wl_seat*, uint32_t caps) {
        static_cast<State*>(data)->setCapabilities(caps);
    }
    static void name(void*, wl_seat*, const char*) {}

    void setCapabilities(uint32_t caps) {
        const bool hasPointer = caps & WL_SEAT_CAPABILITY_POINTER;
        const bool hasTouch = caps & WL_SEAT_CAPABILITY_TOUCH;
        const bool hasKeyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
        if (hasPointer && !pointer) {
            pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(pointer, &pointerListener(), this);
        } else if (!hasPointer && pointer) {
            release(pointer);
            buttons = 0;
        }
        if (hasTouch && !touch) {
            touch = wl_seat_get_touch(seat);
            wl_touch_add_listener(touch, &touchListener(), this);
        } else if (!hasTouch && touch) {
            release(touch);
            finger = -1;
        }
        // A virtual keyboard (an on-screen one, or a tool that types) comes and goes with
        // each use; its going is no loss of the window's activation, which the toplevel tells.
        if (hasKeyboard && !keyboard) {
            keyboard = wl_seat_get_keyboard(seat);
            // The keyboard the seat had as the window opened was there before it: keys held
            // on it were pressed for another window (the Enter that started the program).
            freshKeyboard = settled;
            wl_keyboard_add_listener(keyboard, &keyboardListener(), this);
        } else if (!hasKeyboard && keyboard) {
            release(keyboard);
            keys.leave();
        }
    }

    template <typename P>
    void release(P*& proxy) {
        const uint32_t v = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(proxy));
        if constexpr (std::is_same_v<P, wl_pointer>) {
            v >= WL_POINTER_RELEASE_SINCE_VERSION ? wl_pointer_release(proxy)
                                                  : wl_pointer_destroy(proxy);
        } else if constexpr (std::is_same_v<P, wl_touch>) {
            v >= WL_TOUCH_RELEASE_SINCE_VERSION ? wl_touch_release(proxy) : wl_touch_destroy(proxy);
        } else {
            v >= WL_KEYBOARD_RELEASE_SINCE_VERSION ? wl_keyboard_release(proxy)
                                                   : wl_keyboard_destroy(proxy);
        }
        proxy = nullptr;
    }

    // --- wl_pointer
    static const wl_pointer_listener& pointerListener() {
        static const wl_pointer_listener listener = [] {
            wl_pointer_listener l{};
            l.enter = [](void* data, wl_pointer* pointer, uint32_t serial, wl_surface*,
                         wl_fixed_t sx, wl_fixed_t sy) {
                auto* s = static_cast<State*>(data);
                if (s->pointerEnter) s->pointerEnter(pointer, serial);
                s->x = s->pixels(sx);
                s->y = s->pixels(sy);
                s->buttons = 0;
            };
            l.leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {};
            l.motion = [](void* data, wl_pointer*, uint32_t time, wl_fixed_t sx, wl_fixed_t sy) {
                auto* s = static_cast<State*>(data);
                const int nx = s->pixels(sx), ny = s->pixels(sy);
                s->motion(s->sdlTime(time), nx, ny, s->buttons, 0);
                s->x = nx;
                s->y = ny;
            };
            l.button = [](void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t button,
                          uint32_t pressed) {
                auto* s = static_cast<State*>(data);
                const Uint8 which = sdlButton(button);
                if (!which) return;
                const bool down = pressed == WL_POINTER_BUTTON_STATE_PRESSED;
                if (down)
                    s->buttons |= SDL_BUTTON(which);
                else
                    s->buttons &= ~SDL_BUTTON(which);
                s->button(s->sdlTime(time), which, down, s->x, s->y, 0);
            };
            l.axis = [](void* data, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
                auto* s = static_cast<State*>(data);
                if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) s->axis += wl_fixed_to_double(value);
                // Before frames were sent, each axis event stands alone.
                if (s->version < WL_POINTER_FRAME_SINCE_VERSION) s->wheel();
            };
            l.frame = [](void* data, wl_pointer*) { static_cast<State*>(data)->wheel(); };
            l.axis_source = [](void*, wl_pointer*, uint32_t) {};
            l.axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {};
            l.axis_discrete = [](void* data, wl_pointer*, uint32_t axis, int32_t steps) {
                auto* s = static_cast<State*>(data);
                if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
                s->discrete = true;
                s->notches += steps;
            };
            return l;
        }();
        return listener;
    }

    // A pointer frame ends: the wheel's turn in it, up (away from the user) as SDL's positive.
    void wheel() {
        const int turn = discrete ? notches : static_cast<int>(std::lround(axis / kAxisPerNotch));
        if (turn != 0) {
            SDL_Event e = blank(SDL_MOUSEWHEEL, SDL_GetTicks());
            e.wheel.y = -turn;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            out->push_back(e);
        }
        notches = 0;
        axis = 0;
        discrete = false;
    }

    // --- wl_touch
    static const wl_touch_listener& touchListener() {
        static const wl_touch_listener listener = [] {
            wl_touch_listener l{};
            l.down = [](void* data, wl_touch*, uint32_t, uint32_t time, wl_surface*, int32_t id,
                        wl_fixed_t sx, wl_fixed_t sy) {
                auto* s = static_cast<State*>(data);
                if (s->finger >= 0) return;
                s->finger = id;
                s->fx = s->pixels(sx);
                s->fy = s->pixels(sy);
                const Uint32 ms = s->sdlTime(time);
                s->motion(ms, s->fx, s->fy, 0, SDL_TOUCH_MOUSEID);
                s->x = s->fx;
                s->y = s->fy;
                s->button(ms, SDL_BUTTON_LEFT, true, s->fx, s->fy, SDL_TOUCH_MOUSEID);
            };
            l.up = [](void* data, wl_touch*, uint32_t, uint32_t time, int32_t id) {
                auto* s = static_cast<State*>(data);
                if (id != s->finger) return;
                s->finger = -1;
                s->button(s->sdlTime(time), SDL_BUTTON_LEFT, false, s->fx, s->fy,
                          SDL_TOUCH_MOUSEID);
            };
            l.motion = [](void* data, wl_touch*, uint32_t time, int32_t id, wl_fixed_t sx,
                          wl_fixed_t sy) {
                auto* s = static_cast<State*>(data);
                if (id != s->finger) return;
                const int nx = s->pixels(sx), ny = s->pixels(sy);
                s->x = s->fx;
                s->y = s->fy;
                s->motion(s->sdlTime(time), nx, ny, SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID);
                s->fx = s->x = nx;
                s->fy = s->y = ny;
            };
            l.frame = [](void*, wl_touch*) {};
            l.cancel = [](void* data, wl_touch*) {
                auto* s = static_cast<State*>(data);
                if (s->finger < 0) return;
                s->finger = -1;
                SDL_Event e = blank(SDL_USEREVENT, SDL_GetTicks());
                e.user.code = kTouchCancelled;
                s->out->push_back(e);
            };
            return l;
        }();
        return listener;
    }

    // The keyboard's focus comes with the keys held. On a keyboard that was already there
    // they were pressed for another window, and are not pressed here. A keyboard that has
    // just come (a virtual one: an on-screen keyboard, a tool that types) holds keys
    // pressed on it as it came, for the window with the focus: they are this window's.
    void enter(wl_array* held) {
        const bool justCame = freshKeyboard;
        freshKeyboard = false;
        if (!justCame || !held) return;
        const size_t count = held->size / sizeof(uint32_t);
        const auto* key = static_cast<const uint32_t*>(held->data);
        const Uint32 now = SDL_GetTicks();
        for (size_t i = 0; i < count; ++i) keys.key(key[i], true, now, *out);
    }

    // --- wl_keyboard
    static const wl_keyboard_listener& keyboardListener() {
        static const wl_keyboard_listener listener = [] {
            wl_keyboard_listener l{};
            l.keymap = [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
                auto* s = static_cast<State*>(data);
                if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
                    s->keys.setKeymap(-1, 0);
                    if (fd >= 0) close(fd);
                    return;
                }
                s->keys.setKeymap(fd, size);
            };
            l.enter = [](void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* held) {
                static_cast<State*>(data)->enter(held);
            };
            l.leave = [](void* data, wl_keyboard*, uint32_t, wl_surface*) {
                static_cast<State*>(data)->keys.leave();
            };
            l.key = [](void* data, wl_keyboard*, uint32_t, uint32_t time, uint32_t key,
                       uint32_t pressed) {
                auto* s = static_cast<State*>(data);
                // The time it was read at: a virtual keyboard's own times are its business
                // (wtype sends 0), and a held key repeats by this clock.
                (void)time;
                s->keys.key(key, pressed == WL_KEYBOARD_KEY_STATE_PRESSED, SDL_GetTicks(), *s->out);
            };
            l.modifiers = [](void* data, wl_keyboard*, uint32_t, uint32_t depressed,
                             uint32_t latched, uint32_t locked, uint32_t group) {
                static_cast<State*>(data)->keys.setModifiers(depressed, latched, locked, group);
            };
            l.repeat_info = [](void* data, wl_keyboard*, int32_t rate, int32_t delay) {
                static_cast<State*>(data)->keys.setRepeat(rate, delay);
            };
            return l;
        }();
        return listener;
    }

    ~State() {
        if (pointer) release(pointer);
        if (touch) release(touch);
        if (keyboard) release(keyboard);
        if (seat) {
            if (version >= WL_SEAT_RELEASE_SINCE_VERSION)
                wl_seat_release(seat);
            else
                wl_seat_destroy(seat);
        }
    }
};

WaylandSeat::WaylandSeat(wl_seat* seat, uint32_t version, std::vector<SDL_Event>& out,
                         const int* scale)
    : state(std::make_unique<State>()) {
    state->seat = seat;
    state->version = version;
    state->out = &out;
    state->scale = scale;
    static const wl_seat_listener listener = [] {
        wl_seat_listener l{};
        l.capabilities = State::capabilities;
        l.name = State::name;
        return l;
    }();
    wl_seat_add_listener(seat, &listener, state.get());
}

WaylandSeat::~WaylandSeat() = default;

void WaylandSeat::onPointerEnter(std::function<void(wl_pointer*, uint32_t)> enter) {
    state->pointerEnter = std::move(enter);
}

void WaylandSeat::settle() {
    state->settled = true;
}

int WaylandSeat::repeatIn(uint32_t now) const {
    return state->keys.repeatIn(now);
}

void WaylandSeat::repeat(uint32_t now) {
    state->keys.repeat(now, *state->out);
}

}  // namespace graphical
