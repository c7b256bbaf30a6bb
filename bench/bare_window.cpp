// The bare SDL window of the frame benchmark: the floor of the window's figures.
#include "bare_window.h"

#include <SDL.h>

#include "NativeWindow.h"
#include "QEvent.h"

namespace {

// Gives the benchmark loop an SDL window that does next to no drawing. open must succeed before
// anything else is called; it creates the window hidden and caches the descriptor and window id,
// which start and the input methods then rely on. Arrow presses pass from SDL's queue to the
// caller as key events, and draw answers a scene with one cleared frame.
class BareWindow : public Backend {
  public:
    ~BareWindow() override { stop(); }

    bool open() {
        // Otherwise SDL turns SIGINT and SIGTERM into quit events, which readInput would drop.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        // Set before the window exists, so that stop also undoes a half-finished open.
        videoUp = true;
        window = SDL_CreateWindow("Ombrivane", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  480, 640, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window) return false;
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) return false;
        graphical::NativeWindow native = graphical::nativeWindowOf(window);
        fd = native.fd;
        id = native.id;
        return fd >= 0 && id != 0;
    }

    void start() override {
        if (window) SDL_ShowWindow(window);
    }
    // Goes in reverse order of creation; the resets let the destructor call it again harmlessly.
    void stop() override {
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoUp = false;
    }
    int inputFd() const override { return fd; }
    bool inputQueued() override {
        if (!window) return false;
        // Pumping moves events off the X connection into SDL's queue, where waiting on the
        // descriptor alone would miss them.
        SDL_PumpEvents();
        return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    }
    bool readInput(std::vector<InputEvent>& out) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Releases and window events are taken off the queue and dropped.
            if (e.type != SDL_KEYDOWN) continue;
            if (e.key.keysym.sym == SDLK_DOWN) out.push_back({InputEvent::Key, Qt::Key_Down, 0});
            if (e.key.keysym.sym == SDLK_UP) out.push_back({InputEvent::Key, Qt::Key_Up, 0});
        }
        return true;
    }
    void draw(const Scene& scene) override {
        // What a frame must do at the least: the rows still fit, so the list's keys move.
        if (scene.listShown) scene.rows.fit(10);
        SDL_SetRenderDrawColor(renderer, 246, 246, 246, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    unsigned long nativeWindowId() const override { return id; }

  private:
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    int fd = -1;
    unsigned long id = 0;
};

}  // namespace

std::unique_ptr<Backend> makeBareWindow() {
    auto bare = std::make_unique<BareWindow>();
    // Returning here destroys the object, whose destructor releases whatever open had acquired.
    if (!bare->open()) return nullptr;
    return bare;
}
