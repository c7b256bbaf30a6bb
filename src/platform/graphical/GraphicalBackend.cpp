// The SDL2 backend: the window, its event pump, its frames and the player's picture.
#include "GraphicalBackend.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ConsoleTicks.h"
#include "ControlsHide.h"
#include "DisplayScale.h"
#include "Environment.h"
#include "GraphicalDraw.h"
#include "GraphicalInput.h"
#include "GraphicalText.h"
#include "LayoutFile.h"
#include "NativeWindow.h"
#include "QEvent.h"
#include "QTimer.h"
#include "WaylandFrames.h"
#include "WaylandSeat.h"
#include "WaylandWindow.h"
#include "WindowPlace.h"

namespace {

// A phone held upright, at a size that fits a desktop.
constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 640;
constexpr int kFontPixels = 18;
// How long the playing screen's controls stay without a touch.
constexpr int kControlsShownMs = 4000;
// How often the loop looks for input on a console, where SDL gives it nothing to wait on.
constexpr int kConsoleLookMs = 10;

std::string variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string oneLine(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

class GraphicalBackend : public Backend {
  public:
    ~GraphicalBackend() override { stop(); }

    bool open(std::string& error) {
        // The event loop has its own signal handling; SDL must not turn SIGINT into a
        // quit event behind its back.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The display time-out decides about the screen saver, not the library.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // Rows of text and flat colours: drawn in memory and put on the screen as one
        // image, without loading an OpenGL driver behind the window's surface.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        // Whatever the caller's string held before: only this attempt's own why decides.
        std::string ownProblem;
        if (openOwnWindow(ownProblem)) return true;
        if (!ownProblem.empty()) {
            error = ownProblem;
            return false;
        }
        if (!startVideo(error)) return false;
        videoUp = true;
        // The window system's own events, for the times of the pointer's (readInput).
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool console = driver && SDL_strcasecmp(driver, "KMSDRM") == 0;
        if (!driver ||
            (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0 && !console)) {
            error = std::string("no display: no X11, Wayland or console display (video driver ") +
                    (driver ? driver : "none") + ")";
            return false;
        }
        // A drawable of the screen's own pixels where the compositor scales (Wayland): drawn
        // at its size, every edge is sharp, where a window of points would be doubled.
        window = SDL_CreateWindow(
            "Ombrivane", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWindowWidth,
            kWindowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            error = "no display: cannot open a window: " + oneLine(SDL_GetError());
            return false;
        }
        // On Wayland the frames go to the compositor as shared memory (WaylandFrames.h);
        // elsewhere SDL's software renderer puts them on the window.
        if (std::strcmp(driver, "wayland") == 0 && frames.open(window)) {
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(window, &w, &h);
            bool remade = false;
            renderer = frames.renderer(w, h, remade);
            ownRenderer = false;
        } else {
            renderer = SDL_CreateRenderer(window, -1, 0);
        }
        if (!renderer) {
            error = "no display: cannot draw into the window: " + oneLine(SDL_GetError());
            return false;
        }
        graphical::NativeWindow native = graphical::nativeWindowOf(window);
        fd = console ? consoleTicks.open(kConsoleLookMs) : native.fd;
        nativeId = native.id;
        if (fd < 0) {
            error = "no display: the display connection has no descriptor to wait on";
            return false;
        }
        scaleSources.xftDpi = graphical::resourceValue(native.resources, "Xft.dpi");
        scaleSources.gdkScale = variable("GDK_SCALE");
        scaleSources.qtScale = variable("QT_SCALE_FACTOR");
        float dpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &dpi, nullptr, nullptr) == 0)
            scaleSources.displayDpi = dpi;
        scaleSources.compositorScales = std::strcmp(driver, "wayland") == 0;
        scaleSources.pixelRatio = pixelRatio = currentPixelRatio();
        if (!openFonts(graphical::displayScale(scaleSources), error)) return false;
        return true;
    }

    // On Wayland, unless OMBRIVANE_WAYLAND_WINDOW=sdl asks for SDL's, a window of the program's
    // own (WaylandWindow.h), without SDL's video and so without OpenGL. False with error empty
    // where SDL's video is to be tried instead: X11 chosen, no Wayland display to reach, a
    // compositor that lacks what the window needs, or a build without it.
    bool openOwnWindow(std::string& error) {
        const std::string which = variable("OMBRIVANE_WAYLAND_WINDOW");
        if (!which.empty() && which != "own" && which != "sdl") {
            error = "OMBRIVANE_WAYLAND_WINDOW=" + which + " is not a Wayland window: own or sdl";
            return false;
        }
        const std::string asked = variable("OMBRIVANE_VIDEO_DRIVER");
        const bool wayland =
            asked.empty() ? platform::environmentSet("WAYLAND_DISPLAY") : asked == "wayland";
        if (!wayland || which == "sdl") return false;
        graphical::WaylandWindow::Outcome outcome;
        std::string why;
        own = graphical::WaylandWindow::open(kWindowWidth, kWindowHeight, outcome, why);
        if (!own) return false;
        bool remade = false;
        renderer = own->renderer(remade);
        ownRenderer = false;
        fd = own->fd();
        if (!renderer) {
            own.reset();
            error = "no display: cannot draw into the window: " + oneLine(SDL_GetError());
            return false;
        }
        scaleSources.compositorScales = true;
        scaleSources.pixelRatio = pixelRatio = own->scale();
        return openFonts(graphical::displayScale(scaleSources), error);
    }

    // The video driver: the one OMBRIVANE_VIDEO_DRIVER names; else Wayland where a Wayland
    // display is named, X11 where an X display is, and on a console with neither SDL's KMSDRM,
    // where this SDL has it (SDL_VIDEODRIVER still decides over that); X11 when that Wayland
    // display cannot be reached but an X display is named.
    bool startVideo(std::string& error) {
        const std::string asked = variable("OMBRIVANE_VIDEO_DRIVER");
        if (!asked.empty() && asked != "x11" && asked != "wayland" && asked != "kmsdrm") {
            error = "OMBRIVANE_VIDEO_DRIVER=" + asked +
                    " is not a video driver: x11, wayland or kmsdrm";
            return false;
        }
        const std::string driver = !asked.empty()                                ? asked
                                   : platform::environmentSet("WAYLAND_DISPLAY") ? "wayland"
                                   : platform::displayNamed()                    ? "x11"
                                                                                 : "kmsdrm";
        const bool wayland = driver == "wayland", console = driver == "kmsdrm";
        const std::string named =
            asked.empty() && console ? "neither DISPLAY nor WAYLAND_DISPLAY is set, and " : "";
        if (console) {
            bool built = false;
            for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
                built |= SDL_strcasecmp(SDL_GetVideoDriver(i), "KMSDRM") == 0;
            if (!built) {
                error = "no display: " + named + "this SDL has no console driver (KMSDRM)";
                return false;
            }
            // The console's driver has no picture in memory to hand over: SDL draws there
            // through its renderer on the graphics processor.
            SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
            SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        }
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(),
                                asked.empty() ? SDL_HINT_DEFAULT : SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        const std::string why = oneLine(SDL_GetError());
        if (wayland && asked.empty() && platform::environmentSet("DISPLAY")) {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        }
        if (console) {
            error = "no display: " + named +
                    "the console's display cannot be opened (KMSDRM: " + why + ")";
            return false;
        }
        const char* display = std::getenv(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
        error = std::string("no display: cannot reach ") +
                (wayland ? "the Wayland display " : "the X11 display ") +
                (display ? display : "(unset)") + " (" + why + ")";
        return false;
    }

    // Pixels of the drawable to a point of the window: 2 on a Wayland output at scale 2, 1 on
    // X11, where the window's size is in pixels.
    double currentPixelRatio() const {
        if (own) return own->scale();
        int pixels = 0, points = 0, h = 0;
        SDL_GetWindowSizeInPixels(window, &pixels, &h);
        SDL_GetWindowSize(window, &points, &h);
        return points > 0 && pixels > 0 ? static_cast<double>(pixels) / points : 1;
    }

    // Phone-shaped at the window's scale, inside the screen's work area; over all of it, and
    // maximised, on a screen no wider than that (a phone's). Done as the window first shows,
    // once the settings' scale is known.
    void placeWindow() {
        const double points = scale / pixelRatio;
        SDL_Rect usable = {0, 0, 0, 0};
        if (own) {
            usable = own->usableBounds();
        } else if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) {
            usable = {0, 0, 0, 0};
        }
        graphical::WindowPlace place =
            graphical::openingPlace(static_cast<int>(kWindowWidth * points),
                                    static_cast<int>(kWindowHeight * points), usable);
        if (own) {
            own->show(place.rect.w, place.rect.h, place.maximised);
            return;
        }
        SDL_SetWindowSize(window, place.rect.w, place.rect.h);
        if (place.placed) SDL_SetWindowPosition(window, place.rect.x, place.rect.y);
        SDL_ShowWindow(window);
        if (place.maximised) SDL_MaximizeWindow(window);
    }

    // Fonts, and the painter that draws with them, at scale s; false with why in error.
    bool openFonts(double s, std::string& error) {
        auto opened = std::make_unique<graphical::FontSet>();
        if (!opened->open(static_cast<int>(kFontPixels * s + 0.5), error)) return false;
        painter.reset();
        fonts = std::move(opened);
        painter = std::make_unique<graphical::Painter>(renderer, *fonts, s);
        scale = s;
        touch.gestures.setScale(s);
        return true;
    }

    void setScaleSetting(const std::string& setting) override {
        scaleSources.setting = setting;
        rescale();
    }

    // Fonts and sizes again, when the scale the sources give has changed.
    void rescale() {
        double s = graphical::displayScale(scaleSources);
        std::string error;
        if (!renderer || s == scale || !openFonts(s, error)) return;
        platform::requestRedraw();
    }

    // The window shows with its first frame (draw), when the settings have told its scale.
    void start() override {}

    void stop() override {
        painter.reset();
        if (renderer && ownRenderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        frames.close();
        own.reset();
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        fonts.reset();
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoUp = false;
        fd = -1;
    }

    int inputFd() const override { return fd; }

    bool inputQueued() override {
        if (!window && !own) return false;
        if (frameDue() || controlsDue()) return true;
        if (own) return own->queued();
        SDL_PumpEvents();
        return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    }

    // A flicked list coasts on frames its timer wakes the loop for: the timer has run out
    // and the list still coasts. At rest there are none.
    bool frameDue() { return !frameTimer.isActive() && touch.gestures.coasts(); }
    // The playing screen's controls have been shown for their time without a touch.
    bool controlsDue() const {
        return touch.controlsShown && hide.hideAt() >= 0 && !controlsTimer.isActive();
    }

    // The controls' timer follows what was shown, touched and whether the file plays on.
    void followControls(bool touched) {
        const int64_t now = static_cast<int64_t>(SDL_GetTicks64());
        const int64_t before = hide.hideAt();
        hide.update(touch.controlsShown, touched, playsOn, now);
        if (hide.hideAt() == before) return;
        if (hide.hideAt() < 0)
            controlsTimer.stop();
        else
            controlsTimer.start(static_cast<int>(std::max<int64_t>(0, hide.hideAt() - now)), true);
    }

    bool readInput(std::vector<InputEvent>& out) override {
        if (!window && !own) return false;
        // The compositor gone, the program ends as when a terminal hangs up.
        if (own && !own->pump()) return false;
        SDL_Event e;
        // The player's picture is in this window: the focus changes are the user's.
        graphical::InputState state{&layout, true, fullScreen, &touch};
        Uint32 now = SDL_GetTicks();
        if (controlsDue()) {
            touch.controlsShown = false;
            platform::requestRedraw();
        }
        bool touched = false;
        if (frameDue()) {
            graphical::coastFrame(now, state, out);
            // A list that is gone has nothing left to coast.
            if (!layout.listShown) touch.gestures = graphical::GestureRecognizer(scale);
        }
        while (own ? own->next(e) : SDL_PollEvent(&e)) {
            if (e.type == SDL_USEREVENT && e.user.code == graphical::kTouchCancelled) {
                // The compositor took the finger back: what it began counts for nothing.
                touch.gestures = graphical::GestureRecognizer(scale);
                touch.thumbHold = -1;
                touch.seekHold = false;
                continue;
            }
            // The pointer's events carry the time the library read them at; a busy program
            // reads a flick's moves in one batch, so the server's times count instead.
            if (e.type == SDL_SYSWMEVENT) {
                Uint32 ms = 0;
                if (graphical::pointerEventTime(e.syswm.msg, &ms)) {
                    // In the library's clock, by the least lag seen: the server's and the
                    // library's milliseconds differ by a constant, plus the delay in reading.
                    Sint64 lag = static_cast<Sint64>(SDL_GetTicks()) - ms;
                    if (!serverClock || lag < serverLag) serverLag = lag;
                    serverClock = true;
                    pointerTime = static_cast<Uint32>(ms + serverLag);
                }
                continue;
            }
            if (serverClock && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP))
                e.button.timestamp = pointerTime;
            if (serverClock && e.type == SDL_MOUSEMOTION) e.motion.timestamp = pointerTime;
            touched |= e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                       e.type == SDL_FINGERDOWN || e.type == SDL_KEYDOWN;
            // The own window's seat gives drawable pixels already.
            if (!own) graphical::toDrawablePixels(e, pixelRatio);
            if (graphical::translateEvent(e, state, out)) platform::requestRedraw();
        }
        // A flick that has just begun, or goes on, asks for its next frame.
        int next = touch.gestures.nextFrameIn(SDL_GetTicks());
        if (next >= 0 && !frameTimer.isActive()) frameTimer.start(next, true);
        // The controls hide by themselves a while after they came or were last touched.
        followControls(touched);
        // A held key repeats on a timer that wakes the loop.
        const int repeat = own ? own->repeatIn() : -1;
        if (repeat >= 0 && !repeatTimer.isActive()) repeatTimer.start(repeat, true);
        return true;
    }

    void draw(const Scene& scene) override {
        if (!window && !own) return;
        if (!shown) placeWindow();
        shown = true;
        bool full = scene.window && scene.fullScreen;
        if (full != fullScreen) setFullScreen(full);
        if (scene.playsOn != playsOn) {
            playsOn = scene.playsOn;
            followControls(false);
        }
        // A window moved to an output of another scale has a drawable of another size.
        double ratio = currentPixelRatio();
        if (ratio != pixelRatio) {
            pixelRatio = scaleSources.pixelRatio = ratio;
            rescale();
        }
        int w = 0, h = 0;
        if (!ownRenderer && !canvasFor(w, h)) return;
        if (ownRenderer) SDL_GetRendererOutputSize(renderer, &w, &h);
        // A frame every buffer of which the compositor still holds is not drawn at all: the
        // loop comes back for it at its next turn.
        if (!ownRenderer && !(own ? own->begin() : frames.begin())) {
            platform::requestRedraw();
            return;
        }
        // The whole frame is drawn afresh, the picture from its texture, so nothing of the
        // controls or an earlier shape stays behind.
        painter->setListOffset(touch.list);
        layout = painter->paint(scene, w, h, touch.controlsShown);
        graphical::writeLayoutFileIfAsked(layout, pixelRatio);
        if (!ownRenderer) own ? own->present() : frames.present();
    }

    // The canvas of the drawable's size, w by h, made again (with the painter that draws
    // into it) when the drawable has changed; false when there is none.
    bool canvasFor(int& w, int& h) {
        bool remade = false;
        SDL_Renderer* now = nullptr;
        if (own) {
            own->pixelSize(w, h);
            now = own->renderer(remade);
        } else {
            SDL_GetWindowSizeInPixels(window, &w, &h);
            now = frames.renderer(w, h, remade);
        }
        if (!now) return false;
        if (remade) {
            renderer = now;
            std::string error;
            if (!openFonts(scale, error)) return false;
        }
        return true;
    }

    unsigned long nativeWindowId() const override { return nativeId; }

    // The player's frames come to this window, on X11 and Wayland alike.
    bool showsFrames() const override { return true; }

    // Full screen while a file plays, and the window as it was afterwards (maximised too).
    void setFullScreen(bool full) {
        fullScreen = full;
        // Each file starts with the picture alone; a tap brings the controls.
        touch.controlsShown = false;
        followControls(false);
        if (own) {
            // The compositor puts the window back as it was; maximised again where it was.
            if (full) wasMaximised = own->maximised();
            own->setFullScreen(full);
            if (!full && wasMaximised) own->setMaximised();
            return;
        }
        if (full) {
            wasMaximised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
            // With no window manager to ask, the window covers the screen by itself.
            byHand = !graphical::windowManagerRuns(window);
            if (!byHand) {
                SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
                return;
            }
            SDL_GetWindowPosition(window, &before.x, &before.y);
            SDL_GetWindowSize(window, &before.w, &before.h);
            SDL_Rect screen;
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen) != 0) return;
            SDL_SetWindowPosition(window, screen.x, screen.y);
            SDL_SetWindowSize(window, screen.w, screen.h);
            SDL_RaiseWindow(window);
            return;
        }
        if (byHand) {
            SDL_SetWindowSize(window, before.w, before.h);
            SDL_SetWindowPosition(window, before.x, before.y);
        } else {
            SDL_SetWindowFullscreen(window, 0);
        }
        if (wasMaximised) SDL_MaximizeWindow(window);
    }

    // A launcher gives no terminal; started from one, the window is asked for by name.
    bool startedFromLauncher() const override { return !isatty(STDIN_FILENO); }

    void setScreenSaver(bool allowed) override {
        if (own) own->allowIdle(allowed);
        if (!videoUp) return;
        if (allowed) {
            SDL_EnableScreenSaver();
            graphical::releaseScreenSaver(window);
        } else {
            SDL_DisableScreenSaver();
        }
    }

  private:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The renderer is SDL's on the window (else it draws into frames' canvas, which owns it).
    bool ownRenderer = true;
    graphical::WaylandFrames frames;
    // On a console, what the loop sleeps on in place of a display connection.
    graphical::ConsoleTicks consoleTicks;
    // On Wayland the window of the program's own, in place of window (then null).
    std::unique_ptr<graphical::WaylandWindow> own;
    // Runs while a held key waits to repeat; its end wakes the loop.
    QTimer repeatTimer;
    std::unique_ptr<graphical::FontSet> fonts;
    std::unique_ptr<graphical::Painter> painter;
    graphical::Layout layout;
    graphical::Touch touch;
    // Runs while a frame of a coasting flick is waited for; its end wakes the loop.
    QTimer frameTimer;
    // Runs while the playing screen's controls show and the file plays on; its end wakes the
    // loop to hide them.
    QTimer controlsTimer;
    graphical::ControlsHide hide{kControlsShownMs};
    // The file on show plays on (not paused, ended or failed), as the last scene said.
    bool playsOn = false;
    // The X server's times of the pointer's events, in the library's clock.
    bool serverClock = false;
    Sint64 serverLag = 0;
    Uint32 pointerTime = 0;
    graphical::ScaleSources scaleSources;
    double scale = 1;
    // The drawable's pixels to the window's point (scaleSources has it too).
    double pixelRatio = 1;
    // The window has been placed and shown, with its first frame.
    bool shown = false;
    bool videoUp = false;
    bool fullScreen = false;
    // What full screen changed: the window was maximised; it was made full screen without a
    // window manager, from that place and size.
    bool wasMaximised = false;
    bool byHand = false;
    SDL_Rect before = {0, 0, 0, 0};
    int fd = -1;
    unsigned long nativeId = 0;
};

}  // namespace

std::unique_ptr<Backend> makeGraphicalBackend(std::string& error) {
    auto backend = std::make_unique<GraphicalBackend>();
    if (!backend->open(error)) return nullptr;
    return backend;
}
