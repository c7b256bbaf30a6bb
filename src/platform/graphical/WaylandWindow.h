// A Wayland window of the program's own: its own connection, an xdg-shell toplevel on a
// wl_surface, frames in shared memory (WaylandFrames.h) at the buffer scale of the outputs it
// is on, and the seat's input (WaylandSeat.h) as SDL events. SDL's video is not started for
// it, so no GL driver is loaded: SDL 2 makes every Wayland window of its own an OpenGL one.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_WAYLANDWINDOW_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_WAYLANDWINDOW_H

#include <SDL.h>

#include <memory>
#include <string>

namespace graphical {

// A window size a configure may give, in points, at buffer scale `scale`: sizes of at most
// kLargestSide pixels a side. Anything else (negative, absurd) keeps the size the window has.
constexpr int kLargestSide = 8192;
bool acceptedSize(int w, int h, int scale);

class WaylandWindow {
  public:
    enum class Outcome {
        Opened,
        Unreachable,  // no Wayland display to connect to
        Lacking,      // the compositor lacks what the window needs (xdg_wm_base, wl_shm)
        Absent,       // this build has no window of its own
    };

    // Connects to WAYLAND_DISPLAY and makes the toplevel, w by h points until it is shown
    // (not shown yet); null with the outcome and why otherwise.
    static std::unique_ptr<WaylandWindow> open(int w, int h, Outcome& outcome, std::string& why);
    ~WaylandWindow();
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    // The connection's descriptor: readable while the compositor has sent something.
    int fd() const;

    // The buffer's scale: the largest of the outputs the window is on (before it is on any,
    // of all outputs).
    int scale() const;
    // The window's size in points, and in the drawable's pixels (points times the scale).
    void pointSize(int& w, int& h) const;
    void pixelSize(int& w, int& h) const;
    // The area a window may take, in points: what the compositor says bounds it, else the
    // largest output's size; zero-sized when unknown.
    SDL_Rect usableBounds() const;

    // Shows the window at w by h points, maximised if asked, and returns once the compositor
    // has configured it (or a few round trips have passed).
    void show(int w, int h, bool maximised);
    bool maximised() const;
    void setMaximised();
    void setFullScreen(bool full);
    // Holds the display's idle time-out off (false) or allows it (true), where the
    // compositor offers idle inhibition.
    void allowIdle(bool allowed);

    // Dispatches what has been read off the connection and sends what waits; true when events
    // wait for next() or a held key's repeat is due.
    bool queued();
    // Reads what the connection has without blocking and dispatches it; false once the
    // connection has failed (the compositor went away).
    bool pump();
    // The next event, in the order they came; false when none waits.
    bool next(SDL_Event& e);
    // Milliseconds until a held key repeats (-1: none); the loop's timer waits for it.
    int repeatIn() const;

    // The software renderer that draws the next frame at the drawable's size (remade: made
    // anew, with what was made for the last one); begin() and present() as WaylandFrames's.
    SDL_Renderer* renderer(bool& remade);
    bool begin();
    bool present();

  private:
    WaylandWindow();
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace graphical

#endif
