// A compositor in the test's own process that offers a surface and a seat of a pointer, a
// touch screen and a keyboard, and sends what a test asks for to the one client connected to
// it. Kept apart from the client's side: the server's protocol header names the same things.
#ifndef OMBRIVANE_TESTS_PLATFORM_GRAPHICAL_FAKESEAT_H
#define OMBRIVANE_TESTS_PLATFORM_GRAPHICAL_FAKESEAT_H

#include <cstdint>
#include <memory>
#include <vector>

namespace fake {

class Seat {
  public:
    // A compositor whose client end is clientFd() (to wl_display_connect_to_fd).
    Seat();
    ~Seat();
    int clientFd() const;
    // Handles what the client sent and sends what was asked for.
    void serve();
    // The capabilities the seat says it has (WL_SEAT_CAPABILITY_* bits), sent at once.
    void setCapabilities(uint32_t caps);
    // Touch, pointer and keyboard events to the client's objects of that kind (x and y in
    // points of the surface).
    void touchDown(int32_t id, double x, double y);
    void touchMotion(int32_t id, double x, double y);
    void touchUp(int32_t id);
    void touchCancel();
    void pointerMotion(double x, double y);
    void pointerButton(uint32_t button, bool pressed);
    // A keymap of text size bytes (zero included), then the focus with keys held.
    void keymap(const char* text, uint32_t size);
    void keyboardEnter(const std::vector<uint32_t>& held);
    void key(uint32_t key, bool pressed);

  private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace fake

#endif
