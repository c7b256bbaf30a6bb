// The test's compositor: a surface and a seat, served in the test's own thread.
#include "FakeSeat.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-server.h>

#include <cstring>

namespace fake {

// The resources belong to libwayland, and these are plain pointers to them. The callbacks reach
// this object through user data, so it must stay at one address and outlive the client.
struct Seat::State {
    wl_display* display = nullptr;
    wl_client* client = nullptr;
    int clientFd = -1;
    wl_resource* seat = nullptr;
    wl_resource* surface = nullptr;
    std::vector<wl_resource*> pointers, touches, keyboards;
    // Serial and time go up for each event sent to each object, not for each call: with one touch
    // object, a first touchDown carries serial 1 and time 1010, and the touchUp after it serial 2
    // and time 1020.
    uint32_t serial = 0;
    uint32_t time = 1000;
    // Told when the client goes (its hang-up served), so that it is not destroyed twice.
    wl_listener clientGone{};

    // Runs when a surface or input object is destroyed, whether by the client's request or because
    // the client went, so that later events are not sent to a freed resource.
    static void drop(wl_resource* r) {
        auto* s = static_cast<State*>(wl_resource_get_user_data(r));
        for (auto* list : {&s->pointers, &s->touches, &s->keyboards})
            for (auto it = list->begin(); it != list->end(); ++it)
                if (*it == r) {
                    // Erasing invalidates the iterator, so the loop must end here; a resource is
                    // in a list only once.
                    list->erase(it);
                    break;
                }
        // Only the newest surface is kept, so the end of an older one must leave the pointer
        // alone.
        if (s->surface == r) s->surface = nullptr;
    }
    static void destroy(wl_client*, wl_resource* r) { wl_resource_destroy(r); }

    static void bindCompositor(wl_client* client, void* data, uint32_t version, uint32_t id) {
        // The word struct is needed because the protocol header also declares a variable of this
        // name, the one whose address wl_resource_create takes. The table is static because
        // libwayland keeps the pointer to it and does not copy it. Requests not filled in stay
        // null, so the client may send only those set here.
        static const struct wl_surface_interface surfaceCalls = [] {
            struct wl_surface_interface i {};
            i.destroy = destroy;
            return i;
        }();
        static const struct wl_compositor_interface calls = [] {
            struct wl_compositor_interface i {};
            i.create_surface = [](wl_client* c, wl_resource* r, uint32_t id) {
                auto* s = static_cast<State*>(wl_resource_get_user_data(r));
                s->surface = wl_resource_create(c, &wl_surface_interface, 4, id);
                wl_resource_set_implementation(s->surface, &surfaceCalls, s, drop);
            };
            return i;
        }();
        wl_resource* r = wl_resource_create(client, &wl_compositor_interface, version, id);
        wl_resource_set_implementation(r, &calls, data, nullptr);
    }

    static void bindSeat(wl_client* client, void* data, uint32_t version, uint32_t id) {
        static const struct wl_pointer_interface pointerCalls = [] {
            struct wl_pointer_interface i {};
            // The request is accepted and ignored, so that a client may set a cursor.
            i.set_cursor = [](wl_client*, wl_resource*, uint32_t, wl_resource*, int32_t, int32_t) {
            };
            i.release = destroy;
            return i;
        }();
        static const struct wl_touch_interface touchCalls = [] {
            struct wl_touch_interface i {};
            i.release = destroy;
            return i;
        }();
        static const struct wl_keyboard_interface keyboardCalls = [] {
            struct wl_keyboard_interface i {};
            i.release = destroy;
            return i;
        }();
        static const struct wl_seat_interface calls = [] {
            struct wl_seat_interface i {};
            i.get_pointer = [](wl_client* c, wl_resource* r, uint32_t id) {
                auto* s = static_cast<State*>(wl_resource_get_user_data(r));
                // The new object takes the version the client bound the seat with, as the protocol
                // wants for objects made from another.
                wl_resource* p =
                    wl_resource_create(c, &wl_pointer_interface, wl_resource_get_version(r), id);
                wl_resource_set_implementation(p, &pointerCalls, s, drop);
                s->pointers.push_back(p);
            };
            i.get_touch = [](wl_client* c, wl_resource* r, uint32_t id) {
                auto* s = static_cast<State*>(wl_resource_get_user_data(r));
                wl_resource* t =
                    wl_resource_create(c, &wl_touch_interface, wl_resource_get_version(r), id);
                wl_resource_set_implementation(t, &touchCalls, s, drop);
                s->touches.push_back(t);
            };
            i.get_keyboard = [](wl_client* c, wl_resource* r, uint32_t id) {
                auto* s = static_cast<State*>(wl_resource_get_user_data(r));
                wl_resource* k =
                    wl_resource_create(c, &wl_keyboard_interface, wl_resource_get_version(r), id);
                wl_resource_set_implementation(k, &keyboardCalls, s, drop);
                s->keyboards.push_back(k);
            };
            i.release = destroy;
            return i;
        }();
        auto* s = static_cast<State*>(data);
        // Binding sends no capabilities; the client hears of them only through setCapabilities.
        s->seat = wl_resource_create(client, &wl_seat_interface, version, id);
        wl_resource_set_implementation(s->seat, &calls, s, nullptr);
    }
};

Seat::Seat() : state(std::make_unique<State>()) {
    State& s = *state;
    s.display = wl_display_create();
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    // The client object takes over the first end of the pair and closes it when it is destroyed.
    // The second end is for wl_display_connect_to_fd, which takes it over in turn, so the
    // destructor does not close it.
    s.client = wl_client_create(s.display, ends[0]);
    s.clientFd = ends[1];
    s.clientGone.notify = [](wl_listener* l, void*) {
        // Steps back from the listener to the State that holds it; the macro uses only the type of
        // gone, not its value.
        State* gone = wl_container_of(l, gone, clientGone);
        gone->client = nullptr;
    };
    if (s.client) wl_client_add_destroy_listener(s.client, &s.clientGone);
    // The pointer to State given here comes back as data in the bind functions. Version 5 is the
    // first in which a seat has a release request.
    wl_global_create(s.display, &wl_compositor_interface, 4, &s, State::bindCompositor);
    wl_global_create(s.display, &wl_seat_interface, 5, &s, State::bindSeat);
}

Seat::~Seat() {
    // The client goes first, since wl_display_destroy does not destroy clients. This calls drop
    // for its resources and then needs State, which is freed only after this body.
    if (state->client) wl_client_destroy(state->client);
    if (state->display) wl_display_destroy(state->display);
}

int Seat::clientFd() const {
    return state->clientFd;
}

void Seat::serve() {
    // A timeout of 0 handles what has already arrived and never waits. Client and server share a
    // thread, so the client must flush its requests before this call and read the events after it;
    // a blocking roundtrip in the client would wait for ever.
    wl_event_loop_dispatch(wl_display_get_event_loop(state->display), 0);
    wl_display_flush_clients(state->display);
}

void Seat::setCapabilities(uint32_t caps) {
    // Before the client has bound the seat nothing is sent, and the value is not remembered, so
    // call this after the bind has been served.
    if (state->seat) wl_seat_send_capabilities(state->seat, caps);
    serve();
}

void Seat::touchDown(int32_t id, double x, double y) {
    // The event names the surface, so the client must have created one, and had it served, before
    // a touch goes down. Coordinates become 24.8 fixed point: 10.5 is sent as 2688.
    for (wl_resource* t : state->touches)
        wl_touch_send_down(t, ++state->serial, state->time += 10, state->surface, id,
                           wl_fixed_from_double(x), wl_fixed_from_double(y));
    serve();
}

void Seat::touchMotion(int32_t id, double x, double y) {
    for (wl_resource* t : state->touches)
        wl_touch_send_motion(t, state->time += 10, id, wl_fixed_from_double(x),
                             wl_fixed_from_double(y));
    serve();
}

void Seat::touchUp(int32_t id) {
    for (wl_resource* t : state->touches)
        wl_touch_send_up(t, ++state->serial, state->time += 10, id);
    serve();
}

void Seat::touchCancel() {
    for (wl_resource* t : state->touches) wl_touch_send_cancel(t);
    serve();
}

void Seat::pointerMotion(double x, double y) {
    for (wl_resource* p : state->pointers)
        wl_pointer_send_motion(p, state->time += 10, wl_fixed_from_double(x),
                               wl_fixed_from_double(y));
    serve();
}

void Seat::pointerButton(uint32_t button, bool pressed) {
    for (wl_resource* p : state->pointers)
        wl_pointer_send_button(
            p, ++state->serial, state->time += 10, button,
            pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    serve();
}

void Seat::keymap(const char* text, uint32_t size) {
    for (wl_resource* k : state->keyboards) {
        // Each keyboard gets a file of its own, without a name on disk, which the client maps to
        // read the text.
        int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) return;
        wl_keyboard_send_keymap(k, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
        // Closing at once is right because libwayland duplicated the descriptor when it queued the
        // event.
        close(fd);
    }
    serve();
}

void Seat::keyboardEnter(const std::vector<uint32_t>& held) {
    wl_array keys;
    wl_array_init(&keys);
    for (uint32_t k : held) {
        auto* slot = static_cast<uint32_t*>(wl_array_add(&keys, sizeof k));
        // The array holds raw bytes, so each key is written into the slot just added; when memory
        // runs out there is no slot and the key is left out.
        if (slot) *slot = k;
    }
    for (wl_resource* k : state->keyboards)
        wl_keyboard_send_enter(k, ++state->serial, state->surface, &keys);
    // The sends have already copied the keys into their messages, so the array can go before serve
    // flushes them.
    wl_array_release(&keys);
    serve();
}

void Seat::key(uint32_t key, bool pressed) {
    for (wl_resource* k : state->keyboards)
        wl_keyboard_send_key(
            k, ++state->serial, state->time += 10, key,
            pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    serve();
}

}  // namespace fake
