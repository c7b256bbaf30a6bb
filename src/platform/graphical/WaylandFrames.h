// Frames of a window on Wayland drawn in memory by SDL's software renderer and handed to the
// compositor as shared-memory buffers. SDL 2 has no framebuffer of its own on Wayland and puts
// a software renderer's frames through OpenGL there, which maps a GL driver (llvmpipe where
// there is no GPU) for rows of text and flat colours: about 85 MB resident for nothing.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_WAYLANDFRAMES_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_WAYLANDFRAMES_H

#include <SDL.h>

#include <memory>

struct wl_display;
struct wl_surface;

namespace graphical {

class WaylandFrames {
  public:
    WaylandFrames();
    ~WaylandFrames();
    WaylandFrames(const WaylandFrames&) = delete;
    WaylandFrames& operator=(const WaylandFrames&) = delete;

    // False where window is no Wayland window, the compositor offers no shared memory, or
    // this build has no Wayland client headers: the caller draws through SDL's renderer then.
    bool open(SDL_Window* window);
    // The same for a surface of the program's own on display (both outlive the frames).
    bool open(wl_display* display, wl_surface* surface);

    // The scale the buffers are drawn at (1: the surface's points), set on the surface with
    // the next frame presented. Left alone, the surface keeps the scale it has.
    void setBufferScale(int scale);

    // A software renderer drawing into a canvas of w by h pixels, made again when the size
    // changes (true in remade: what was made for the last renderer, textures and the painter,
    // must be made again). Owned here; null when no canvas can be had. The canvas has pixels
    // only from begin() to present(): draw into it only then.
    SDL_Renderer* renderer(int w, int h, bool& remade);

    // Lends the canvas a buffer the compositor has given back (or a new one) to draw the next
    // frame into. False when every buffer is held: nothing may be drawn then, and the caller
    // draws at its next turn.
    bool begin();

    // Puts the frame drawn since begin() on the window: its buffer attached, damaged and
    // committed, held by the compositor until it gives it back. False without a begin().
    bool present();

    // Frees the canvas, its renderer and the buffers: before the window and the display go.
    void close();

  private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace graphical

#endif
