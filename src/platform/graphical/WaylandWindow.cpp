// A Wayland toplevel of the program's own, drawn in shared memory, with the seat's input.
#include "WaylandWindow.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "WaylandFrames.h"
#include "WaylandSeat.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace graphical {

namespace {

// The versions spoken here, at most: what the code below listens to.
constexpr uint32_t kCompositorVersion = 4;
// Version 3 brings the release request that releaseOutput() sends. The name and description events
// start at 4, so their empty handlers in outputListener() are not called at this version.
constexpr uint32_t kOutputVersion = 3;
constexpr uint32_t kWmBaseVersion = 4;
// An output's scale beyond this is taken as this: no panel is denser.
constexpr int kLargestScale = 8;
// Round trips show() waits for the first configure at most.
constexpr int kShowRoundTrips = 4;

// wl_output_add_listener() is given the address of this struct, so each one is held by unique_ptr:
// the vector in State can grow or shrink without moving it under the listener.
struct Output {
    // The window's rescale(), for an output whose scale changes while the window is on it.
    std::function<void()> changed;
    wl_output* output = nullptr;
    uint32_t name = 0;
    int scale = 1;
    int w = 0, h = 0;  // the current mode, in pixels
};

}  // namespace

// The limit is divided by the scale, and the size not multiplied by it, so a huge w cannot
// overflow an int. At scale 2 the longest side is 8192 / 2 = 4096 points: 4096 passes, 4097 is
// refused. A configure's 0 by 0, which in xdg-shell leaves the size to the client, is refused too,
// so the window keeps the size it has.
bool acceptedSize(int w, int h, int scale) {
    if (w <= 0 || h <= 0 || scale <= 0 || scale > kLargestScale) return false;
    return w <= kLargestSide / scale && h <= kLargestSide / scale;
}

// Everything the window holds, and the data pointer of most listeners below, so it must stay at
// one address. The listeners run inside the dispatch and round-trip calls of open(), show(),
// queued() and pump(), where they update the fields and push events to arriving; collect() moves
// those to events, which next() empties. Size and window states take two steps: toplevelListener()
// fills the pending fields, and surfaceConfigure() makes them current.
struct WaylandWindow::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwp_idle_inhibit_manager_v1* idleManager = nullptr;
    zwp_idle_inhibitor_v1* inhibitor = nullptr;
    // The pointer's arrow over the window, at the buffer's scale (made at the pointer's first
    // enter); nothing where no cursor theme is installed.
    wl_cursor_theme* cursorTheme = nullptr;
    // Belongs to cursorTheme and dies with it, so showCursor() clears both together.
    wl_cursor_image* cursorImage = nullptr;
    wl_surface* cursorSurface = nullptr;
    // The bufferScale the theme was last loaded for; 0 matches no scale, so the first enter loads
    // it.
    int cursorScale = 0;
    std::unique_ptr<WaylandSeat> seat;
    uint32_t seatName = 0;
    std::vector<std::unique_ptr<Output>> outputs;
    // The outputs the surface is on.
    std::vector<wl_output*> entered;

    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    WaylandFrames frames;

    std::deque<SDL_Event> events;
    // The seat is constructed with this vector too, so input and window events share one order.
    // Nothing in it reaches next() until collect() has run.
    std::vector<SDL_Event> arriving;
    int bufferScale = 1;
    // In points: the size the window has, and the one the next configure brings.
    int w = 0, h = 0;
    int pendingW = 0, pendingH = 0;
    bool pendingMaximised = false, pendingFullScreen = false, pendingActivated = false;
    int boundsW = 0, boundsH = 0;
    bool configured = false;
    bool maximised = false;
    bool fullScreen = false;
    bool activated = false;

    // The whole union is zeroed first, so fields not set here, such as the window id, read as 0.
    // windowEvent counts only for SDL_WINDOWEVENT; SDL_QUIT goes without one.
    void push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.common.timestamp = SDL_GetTicks();
        if (type == SDL_WINDOWEVENT) e.window.event = windowEvent;
        arriving.push_back(e);
    }

    // The events the seat and the window have made, in the order they came.
    void collect() {
        for (const SDL_Event& e : arriving) events.push_back(e);
        arriving.clear();
    }

    // With the surface on outputs of scale 1 and 2 this gives 2, so the denser one gets a sharp
    // picture. Before the first enter all outputs count; with none known, most stays 0 and the
    // clamp makes it 1.
    int scaleOfOutputs() const {
        int most = 0;
        for (const auto& o : outputs) {
            if (!entered.empty() &&
                std::find(entered.begin(), entered.end(), o->output) == entered.end())
                continue;
            most = std::max(most, o->scale);
        }
        return std::clamp(most, 1, kLargestScale);
    }

    // The buffer's scale follows the outputs; a change is drawn again at once.
    void rescale() {
        // A window 5000 points wide that reaches an output of scale 2 keeps scale 1, since 4096
        // points is the limit there. An unchanged scale ends here as well, so that an enter, leave
        // or done event without effect asks for no redraw.
        const int now = scaleOfOutputs();
        if (now == bufferScale) return;
        // A window as large as allowed at one scale may be too large at a denser one.
        if (w > 0 && !acceptedSize(w, h, now)) return;
        // Only the pixels change, not the points: from scale 1 to 2, a window of 400 by 800 points
        // goes from 400 by 800 pixels to 800 by 1600, and the size event announces it.
        bufferScale = now;
        frames.setBufferScale(now);
        push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED);
    }

    // The desktop's arrow (XCURSOR_THEME, XCURSOR_SIZE; the default theme at 24 points) on
    // the pointer while it is over the window; without it the compositor's last image stays.
    void showCursor(wl_pointer* pointer, uint32_t serial) {
        if (!compositor || !shm) return;
        // Each scale needs images of its own size, so the theme is loaded again when the scale has
        // changed. cursorScale is set below even when no theme or arrow was found, so a failed
        // load is not repeated at each enter.
        if (cursorScale != bufferScale) {
            if (cursorTheme) wl_cursor_theme_destroy(cursorTheme);
            cursorTheme = nullptr;
            cursorImage = nullptr;
            const char* size = std::getenv("XCURSOR_SIZE");
            // atoi() gives 0 for text that is no number, which the clamp turns into 8; 1000
            // becomes 256. At 24 points and scale 2, images of 48 pixels are asked for.
            const int points = size ? std::clamp(std::atoi(size), 8, 256) : 24;
            cursorTheme =
                wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), points * bufferScale, shm);
            wl_cursor* arrow = nullptr;
            if (cursorTheme) arrow = wl_cursor_theme_get_cursor(cursorTheme, "left_ptr");
            // left_ptr is the X name of the arrow and default the CSS one; a theme may carry just
            // one of them.
            if (cursorTheme && !arrow) arrow = wl_cursor_theme_get_cursor(cursorTheme, "default");
            if (arrow && arrow->image_count > 0) cursorImage = arrow->images[0];
            cursorScale = bufferScale;
        }
        wl_buffer* image = cursorImage ? wl_cursor_image_get_buffer(cursorImage) : nullptr;
        if (!image) return;
        if (!cursorSurface) cursorSurface = wl_compositor_create_surface(compositor);
        if (!cursorSurface) return;
        wl_surface_set_buffer_scale(cursorSurface, bufferScale);
        wl_surface_attach(cursorSurface, image, 0, 0);
        // The largest extent stands for the whole image, whatever its size.
        wl_surface_damage(cursorSurface, 0, 0, INT32_MAX, INT32_MAX);
        wl_surface_commit(cursorSurface);
        // The hotspot is in the image's pixels, but the request takes surface coordinates: at
        // scale 2 a hotspot of 10 is sent as 5. The serial has to be that of the enter event, or
        // the compositor ignores the request.
        wl_pointer_set_cursor(pointer, serial, cursorSurface,
                              static_cast<int32_t>(cursorImage->hotspot_x) / bufferScale,
                              static_cast<int32_t>(cursorImage->hotspot_y) / bufferScale);
    }

    // --- wl_registry
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
        auto* s = static_cast<State*>(data);
        // Binding above the announced version is a protocol error, and binding above the one known
        // here could bring events without a handler, so the lower counts: a wl_compositor
        // announced at 6 is bound at 4, one announced at 3 at 3.
        auto bind = [&](const wl_interface* i, uint32_t most) {
            return wl_registry_bind(registry, name, i, std::min(version, most));
        };
        // The null checks here and below keep a second global of the same kind from replacing the
        // first, whose proxy would then be lost. Outputs have no such check, as each one is kept.
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !s->compositor) {
            s->compositor =
                static_cast<wl_compositor*>(bind(&wl_compositor_interface, kCompositorVersion));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !s->shm) {
            s->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !s->wmBase) {
            s->wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, kWmBaseVersion));
            static const xdg_wm_base_listener listener = [] {
                xdg_wm_base_listener l{};
                // A client that leaves pings unanswered may be treated as hung. The pong is only
                // buffered here and goes out with the next flush.
                l.ping = [](void*, xdg_wm_base* base, uint32_t serial) {
                    xdg_wm_base_pong(base, serial);
                };
                return l;
            }();
            xdg_wm_base_add_listener(s->wmBase, &listener, s);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !s->seat) {
            const uint32_t v = std::min(version, WaylandSeat::kVersion);
            auto* seat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, v));
            s->seat = std::make_unique<WaylandSeat>(seat, v, s->arriving, &s->bufferScale);
            s->seatName = name;
            s->seat->onPointerEnter(
                [s](wl_pointer* pointer, uint32_t serial) { s->showCursor(pointer, serial); });
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto o = std::make_unique<Output>();
            o->name = name;
            o->changed = [s] { s->rescale(); };
            o->output = static_cast<wl_output*>(bind(&wl_output_interface, kOutputVersion));
            wl_output_add_listener(o->output, &outputListener(), o.get());
            s->outputs.push_back(std::move(o));
        } else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0 &&
                   !s->idleManager) {
            s->idleManager = static_cast<zwp_idle_inhibit_manager_v1*>(
                bind(&zwp_idle_inhibit_manager_v1_interface, 1));
        }
    }

    // An output unplugged (or a seat gone): the window is laid out at the scale of what is
    // left.
    static void globalRemoved(void* data, wl_registry*, uint32_t name) {
        auto* s = static_cast<State*>(data);
        if (s->seat && name == s->seatName) {
            // With seat empty again, global() can bind one that is plugged in later.
            s->seat.reset();
            return;
        }
        for (auto it = s->outputs.begin(); it != s->outputs.end(); ++it) {
            if ((*it)->name != name) continue;
            wl_output* gone = (*it)->output;
            // The pointer must leave entered before its proxy is released: a later output could
            // get the same address and would then count as entered.
            s->entered.erase(std::remove(s->entered.begin(), s->entered.end(), gone),
                             s->entered.end());
            // Output has no destructor for its proxy, so it is released by hand; erase() frees
            // only the struct.
            releaseOutput(gone);
            s->outputs.erase(it);
            s->rescale();
            return;
        }
    }

    // Release tells the compositor that the client is done with the output. On an older binding
    // that request does not exist, and destroying the proxy frees the client's side alone.
    static void releaseOutput(wl_output* o) {
        if (wl_output_get_version(o) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(o);
        else
            wl_output_destroy(o);
    }

    static const wl_output_listener& outputListener() {
        // libwayland keeps the pointer to a listener and not a copy, so the table must outlive
        // every proxy that uses it; hence the statics here and in the other listeners.
        static const wl_output_listener listener = [] {
            wl_output_listener l{};
            l.geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                            const char*, const char*, int32_t) {};
            l.mode = [](void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
                auto* o = static_cast<Output*>(data);
                // An output may announce several modes; only the one in use says how large it is.
                if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
                o->w = std::max(0, w);
                o->h = std::max(0, h);
            };
            // Mode and scale arrive as separate events and done closes the group, so the window is
            // rescaled once, with the whole change known.
            l.done = [](void* data, wl_output*) {
                auto* o = static_cast<Output*>(data);
                if (o->changed) o->changed();
            };
            l.scale = [](void* data, wl_output*, int32_t factor) {
                static_cast<Output*>(data)->scale = std::clamp(factor, 1, kLargestScale);
            };
            l.name = [](void*, wl_output*, const char*) {};
            l.description = [](void*, wl_output*, const char*) {};
            return l;
        }();
        return listener;
    }

    // --- the surface and its toplevel
    static const wl_surface_listener& surfaceListener() {
        static const wl_surface_listener listener = [] {
            // Events without a handler stay null, and libwayland aborts when one of those arrives.
            // wl_surface gains events beyond enter and leave at version 6, so raising
            // kCompositorVersion that far needs their handlers here first.
            wl_surface_listener l{};
            l.enter = [](void* data, wl_surface*, wl_output* output) {
                auto* s = static_cast<State*>(data);
                if (std::find(s->entered.begin(), s->entered.end(), output) == s->entered.end())
                    s->entered.push_back(output);
                s->rescale();
            };
            l.leave = [](void* data, wl_surface*, wl_output* output) {
                auto* s = static_cast<State*>(data);
                s->entered.erase(std::remove(s->entered.begin(), s->entered.end(), output),
                                 s->entered.end());
                s->rescale();
            };
            return l;
        }();
        return listener;
    }

    static const xdg_toplevel_listener& toplevelListener() {
        static const xdg_toplevel_listener listener = [] {
            xdg_toplevel_listener l{};
            l.configure = [](void* data, xdg_toplevel*, int32_t w, int32_t h, wl_array* states) {
                auto* s = static_cast<State*>(data);
                // These values are only parked: the xdg_surface configure that follows closes the
                // group and applies them. The array lists the states in force, so the flags start
                // from false, and a state that is missing from it has ended.
                s->pendingW = w;
                s->pendingH = h;
                s->pendingMaximised = s->pendingFullScreen = s->pendingActivated = false;
                // Each state is a 32-bit value; a torn array's last bytes are not read.
                const size_t count = states ? states->size / sizeof(uint32_t) : 0;
                const auto* state = states ? static_cast<const uint32_t*>(states->data) : nullptr;
                for (size_t i = 0; i < count; ++i) {
                    s->pendingMaximised |= state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED;
                    s->pendingFullScreen |= state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN;
                    s->pendingActivated |= state[i] == XDG_TOPLEVEL_STATE_ACTIVATED;
                }
            };
            // A close is a request: the toplevel stays until the program acts on SDL_QUIT and
            // destroys the window.
            l.close = [](void* data, xdg_toplevel*) { static_cast<State*>(data)->push(SDL_QUIT); };
            l.configure_bounds = [](void* data, xdg_toplevel*, int32_t w, int32_t h) {
                auto* s = static_cast<State*>(data);
                s->boundsW = std::max(0, w);
                s->boundsH = std::max(0, h);
            };
            l.wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {};
            return l;
        }();
        return listener;
    }

    // The configure is whole: taken, answered, and drawn again at its size. The activation
    // is the window's focus as the rest of the program knows it.
    static void surfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
        auto* s = static_cast<State*>(data);
        // The ack has to come before the commit that draws for this configure; it tells the
        // compositor which configure that frame answers.
        xdg_surface_ack_configure(surface, serial);
        // A refused size leaves w and h alone, while the states below are still taken.
        if (acceptedSize(s->pendingW, s->pendingH, s->bufferScale)) {
            s->w = s->pendingW;
            s->h = s->pendingH;
        }
        s->maximised = s->pendingMaximised;
        s->fullScreen = s->pendingFullScreen;
        // A resize brings many configures with the same activation, so comparing with the last one
        // gives one focus event for each real change.
        if (s->pendingActivated != s->activated)
            s->push(SDL_WINDOWEVENT, s->pendingActivated ? SDL_WINDOWEVENT_FOCUS_GAINED
                                                         : SDL_WINDOWEVENT_FOCUS_LOST);
        s->activated = s->pendingActivated;
        s->configured = true;
        // Pushed even when the size is the same, so that every configure asks for a new frame.
        // configured, set just above, ends the wait in show().
        s->push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED);
    }

    // What is made from something else goes before it: xdg-shell wants the toplevel destroyed
    // before its xdg_surface, that before the wl_surface, and the wm_base after its surfaces. The
    // frames were opened on the display and the surface, so they close first. The null checks let
    // open() fail at any step and drop a half-made State.
    ~State() {
        frames.close();
        if (inhibitor) zwp_idle_inhibitor_v1_destroy(inhibitor);
        if (cursorSurface) wl_surface_destroy(cursorSurface);
        if (cursorTheme) wl_cursor_theme_destroy(cursorTheme);
        if (idleManager) zwp_idle_inhibit_manager_v1_destroy(idleManager);
        if (toplevel) xdg_toplevel_destroy(toplevel);
        if (xdgSurface) xdg_surface_destroy(xdgSurface);
        if (surface) wl_surface_destroy(surface);
        // The seat was given arriving and the address of bufferScale, members declared after it
        // and so destroyed before it. The reset ends the seat while both still exist and the
        // connection is open.
        seat.reset();
        for (auto& o : outputs) releaseOutput(o->output);
        if (wmBase) xdg_wm_base_destroy(wmBase);
        if (shm) wl_shm_destroy(shm);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) {
            // The destroy requests above are only buffered until a flush, so this comes before the
            // disconnect.
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
    }
};

WaylandWindow::WaylandWindow() : state(std::make_unique<State>()) {}
// Defaulted here, where State is complete; from the header alone, unique_ptr could not delete it.
WaylandWindow::~WaylandWindow() = default;

// Connects, collects the globals, checks the three the window cannot do without, then makes the
// toplevel and its listeners. Nothing is committed yet, so the first configure waits for show().
// On failure the local window is dropped, and ~State() undoes what was made so far.
std::unique_ptr<WaylandWindow> WaylandWindow::open(int w, int h, Outcome& outcome,
                                                   std::string& why) {
    std::unique_ptr<WaylandWindow> window(new WaylandWindow());
    State& s = *window->state;
    s.display = wl_display_connect(nullptr);
    if (!s.display) {
        outcome = Outcome::Unreachable;
        const char* name = std::getenv("WAYLAND_DISPLAY");
        why = std::string("cannot reach the Wayland display ") + (name ? name : "(unset)");
        return nullptr;
    }
    s.registry = wl_display_get_registry(s.display);
    static const wl_registry_listener listener = {State::global, State::globalRemoved};
    wl_registry_add_listener(s.registry, &listener, &s);
    // The globals, then what the outputs and the seat say of themselves.
    if (wl_display_roundtrip(s.display) < 0 || wl_display_roundtrip(s.display) < 0) {
        outcome = Outcome::Unreachable;
        why = "the Wayland display closed the connection";
        return nullptr;
    }
    if (!s.compositor || !s.shm || !s.wmBase) {
        outcome = Outcome::Lacking;
        why = std::string("the compositor offers no ") + (!s.compositor ? "wl_compositor"
                                                          : !s.shm      ? "wl_shm"
                                                                        : "xdg_wm_base");
        return nullptr;
    }
    s.surface = wl_compositor_create_surface(s.compositor);
    s.xdgSurface = xdg_wm_base_get_xdg_surface(s.wmBase, s.surface);
    s.toplevel = xdg_surface_get_toplevel(s.xdgSurface);
    if (!s.surface || !s.xdgSurface || !s.toplevel || !s.frames.open(s.display, s.surface)) {
        outcome = Outcome::Lacking;
        why = "the compositor gave no surface to draw on";
        return nullptr;
    }
    // The listeners are in place before show() makes the first commit, so the configure that
    // answers it is not missed.
    wl_surface_add_listener(s.surface, &State::surfaceListener(), &s);
    static const xdg_surface_listener surfaceListener = [] {
        xdg_surface_listener l{};
        l.configure = State::surfaceConfigure;
        return l;
    }();
    xdg_surface_add_listener(s.xdgSurface, &surfaceListener, &s);
    xdg_toplevel_add_listener(s.toplevel, &State::toplevelListener(), &s);
    xdg_toplevel_set_title(s.toplevel, "Ombrivane");
    xdg_toplevel_set_app_id(s.toplevel, "ombrivane");
    s.bufferScale = s.scaleOfOutputs();
    s.frames.setBufferScale(s.bufferScale);
    if (acceptedSize(w, h, s.bufferScale)) {
        s.w = w;
        s.h = h;
    }
    if (s.seat) s.seat->settle();
    outcome = Outcome::Opened;
    return window;
}

int WaylandWindow::fd() const {
    return wl_display_get_fd(state->display);
}

int WaylandWindow::scale() const {
    return state->bufferScale;
}

void WaylandWindow::pointSize(int& w, int& h) const {
    w = state->w;
    h = state->h;
}

// Sizes are stored only after acceptedSize() has passed them at the scale in use, so neither
// product exceeds kLargestSide: 4096 points at scale 2 give 8192 pixels.
void WaylandWindow::pixelSize(int& w, int& h) const {
    w = state->w * state->bufferScale;
    h = state->h * state->bufferScale;
}

SDL_Rect WaylandWindow::usableBounds() const {
    const State& s = *state;
    if (s.boundsW > 0 && s.boundsH > 0) return {0, 0, s.boundsW, s.boundsH};
    SDL_Rect r = {0, 0, 0, 0};
    for (const auto& o : s.outputs) {
        // Areas are compared in points: 3840 by 2160 at scale 2 counts as 1920 by 1080 and loses
        // to 2560 by 1440 at scale 1. An output without a known mode has area 0 and is passed
        // over; of two equal ones the first stays.
        if (o->w / o->scale * (o->h / o->scale) <= r.w * r.h) continue;
        r.w = o->w / o->scale;
        r.h = o->h / o->scale;
    }
    return r;
}

void WaylandWindow::show(int w, int h, bool maximised) {
    State& s = *state;
    if (acceptedSize(w, h, s.bufferScale)) {
        s.w = w;
        s.h = h;
    }
    // Asked before the first commit, so that the first configure can already be the maximised one.
    if (maximised) xdg_toplevel_set_maximized(s.toplevel);
    // The first commit has no buffer: the compositor answers it with the first configure,
    // before which nothing may be drawn.
    wl_surface_commit(s.surface);
    // surfaceConfigure() runs inside the round trip and sets configured. It may also replace the
    // size stored above, so the caller should read the size after show() has returned.
    for (int i = 0; i < kShowRoundTrips && !s.configured; ++i)
        if (wl_display_roundtrip(s.display) < 0) break;
}

// What the last configure said, not what was asked: after setMaximised() this changes once the
// compositor has answered and the answer is dispatched.
bool WaylandWindow::maximised() const {
    return state->maximised;
}

void WaylandWindow::setMaximised() {
    xdg_toplevel_set_maximized(state->toplevel);
    wl_display_flush(state->display);
}

// The null output leaves the choice of screen to the compositor. The flush sends the request at
// once, since the caller may go on to wait on fd().
void WaylandWindow::setFullScreen(bool full) {
    if (full)
        xdg_toplevel_set_fullscreen(state->toplevel, nullptr);
    else
        xdg_toplevel_unset_fullscreen(state->toplevel);
    wl_display_flush(state->display);
}

// There is at most one inhibitor, so repeating a call with the same value creates and destroys
// nothing. Destroying it is what lifts the hold.
void WaylandWindow::allowIdle(bool allowed) {
    State& s = *state;
    if (!s.idleManager) return;
    if (!allowed && !s.inhibitor) {
        s.inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(s.idleManager, s.surface);
    } else if (allowed && s.inhibitor) {
        zwp_idle_inhibitor_v1_destroy(s.inhibitor);
        s.inhibitor = nullptr;
    }
    wl_display_flush(s.display);
}

// Events that a round trip has already read no longer make fd() readable, so a loop waiting on the
// descriptor alone would sleep past them. This dispatches them without reading the socket.
bool WaylandWindow::queued() {
    State& s = *state;
    wl_display_dispatch_pending(s.display);
    wl_display_flush(s.display);
    s.collect();
    return !s.events.empty() || repeatIn() == 0;
}

// wl_display_prepare_read() fails while the queue holds undispatched events, so the loop empties
// it first. Once it succeeds, the read must be carried out or cancelled; wl_display_read_events()
// ends it, whether it finds data or not.
bool WaylandWindow::pump() {
    State& s = *state;
    // Whatever another read queued first, then what the socket holds now, without waiting.
    while (wl_display_prepare_read(s.display) != 0)
        if (wl_display_dispatch_pending(s.display) < 0) return false;
    wl_display_flush(s.display);
    // The library reads without waiting: nothing there is no error, a closed socket is.
    if (wl_display_read_events(s.display) < 0) return false;
    if (wl_display_dispatch_pending(s.display) < 0) return false;
    // The repeat comes after the dispatch, so the seat has had the newest key events, a release
    // among them, before a held key repeats.
    if (s.seat && repeatIn() == 0) s.seat->repeat(SDL_GetTicks());
    s.collect();
    return wl_display_get_error(s.display) == 0;
}

bool WaylandWindow::next(SDL_Event& e) {
    State& s = *state;
    if (s.events.empty()) return false;
    e = s.events.front();
    s.events.pop_front();
    return true;
}

int WaylandWindow::repeatIn() const {
    return state->seat ? state->seat->repeatIn(SDL_GetTicks()) : -1;
}

// The size is worked out at each call, so a configure or a change of scale since the last frame
// takes effect with the next one.
SDL_Renderer* WaylandWindow::renderer(bool& remade) {
    int w = 0, h = 0;
    pixelSize(w, h);
    return state->frames.renderer(w, h, remade);
}

bool WaylandWindow::begin() {
    return state->frames.begin();
}

bool WaylandWindow::present() {
    return state->frames.present();
}

}  // namespace graphical
