// The input of a Wayland window of the program's own (WaylandWindow.h): the seat's pointer,
// touch and keyboard as the SDL events the window's input already reads (GraphicalInput.h),
// positions in the drawable's pixels and times in SDL's clock. The first finger of a touch is
// the pointer's left button, as SDL's touch-made mouse events are.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_WAYLANDSEAT_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_WAYLANDSEAT_H

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct wl_pointer;
struct wl_seat;

namespace graphical {

// A touch the compositor took back (wl_touch.cancel): the gesture under way is dropped, as
// nothing the finger did may count. Its SDL_USEREVENT code.
constexpr Sint32 kTouchCancelled = 0x7363;

class WaylandSeat {
  public:
    // Listens to seat, which it owns from now on (bound at version, at most kVersion); appends
    // its events to out, positions multiplied by *scale (the buffer's scale, which the window
    // keeps). out and scale outlive the seat.
    WaylandSeat(wl_seat* seat, uint32_t version, std::vector<SDL_Event>& out, const int* scale);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    static constexpr uint32_t kVersion = 5;

    // The window has opened: a keyboard that comes from now on has just come (a virtual one),
    // and the keys it holds as it first enters the window are pressed for it.
    void settle();

    // Called as the pointer enters the window, with the enter's serial: the window sets its
    // cursor image then.
    void onPointerEnter(std::function<void(wl_pointer*, uint32_t serial)> enter);

    // Milliseconds until a held key repeats (-1: none), and the repeat when due.
    int repeatIn(uint32_t now) const;
    void repeat(uint32_t now);

  private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace graphical

#endif
