// The seam between the framework's widgets and a screen: one interface, one folder per
// backend (terminal/ on ncurses, headless/ for tests, graphical/ on SDL2), chosen when the
// application object is built (backends/).
//
// Widgets keep their own state; a backend draws the Scene made from it (Scene.h), never a
// widget, turns its input into key, focus and choice events, and (headless) records the
// effects of framework calls.
#ifndef OMBRIVANE_PLATFORM_BACKEND_H
#define OMBRIVANE_PLATFORM_BACKEND_H

#include <memory>
#include <string>
#include <vector>

#include "EffectLog.h"
#include "Scene.h"

class QWidget;

// One piece of input, already in the framework's terms.
struct InputEvent {
    enum Kind {
        Key,           // code: a Qt key code; value: the character, 0 if none
        Activate,      // the window gained the input focus
        Deactivate,    // the window lost it
        Terminate,     // the user or the system asks the program to end (hang-up, ^C, TERM)
        ChooseRow,     // value: the row of the list box to choose
        Answer,        // value: the choice for the open dialog, or the id of the menu entry
        HighlightRow,  // value: the row of the list box to make current, without choosing it
        Scroll,        // value: rows to move the list's view by (down when positive)
        SeekTo,        // value: the thousandths of the playing file to play from (0 to 1000)
        SeekShow,      // value: the thousandths a finger on the seek bar is at, shown until
                       // it lets go (a SeekTo then); nothing is sought yet
        Wait,          // value: milliseconds to keep serving descriptors (headless only)
    };
    Kind kind;
    int code = 0;
    int value = 0;
};

class Backend : public platform::EffectLog {
  public:
    virtual ~Backend() = default;
    // Takes over the screen; called once, when the application object is built.
    virtual void start() {}
    // Gives the screen back; safe to call twice, and from a fatal-signal handler.
    virtual void stop() {}
    // A descriptor that is readable while input waits, or -1 when input is scripted.
    virtual int inputFd() const = 0;
    // Moves waiting input into out without blocking; false once input has ended for good.
    virtual bool readInput(std::vector<InputEvent>& out) = 0;
    // Brings the screen up to date with scene, made from the widgets when something changed.
    virtual void draw(const Scene& scene) = 0;
    // The screen size changed (the event loop saw SIGWINCH).
    virtual void resize() {}
    // True when input already taken off the descriptor waits inside the backend (a display
    // library queues events as it draws, or a frame of something moving by itself is due,
    // which a QTimer of the backend's says); the loop then reads it instead of sleeping.
    virtual bool inputQueued() { return false; }
    // The native window id of the program's window (an X11 window), 0 where there is none.
    virtual unsigned long nativeWindowId() const { return 0; }
    // True when the backend shows the player's frames itself (Scene::frame), so that the
    // player writes them to the program rather than open a window of its own.
    virtual bool showsFrames() const { return false; }
    // The scale the settings file asks for, as its text (empty: none), over the desktop's.
    virtual void setScaleSetting(const std::string& setting) { (void)setting; }
    // True when the program was started from a desktop's launcher rather than a terminal,
    // so that the folder it was started in says nothing of what the user wants to see.
    virtual bool startedFromLauncher() const { return false; }
    // Allows the display's screen saver (true) or holds it off (false).
    virtual void setScreenSaver(bool allowed) { (void)allowed; }
};

namespace platform {

// Hands the backend for the next application object to it (tests use this).
void setNextBackend(std::unique_ptr<Backend> backend);
// The backend set by setNextBackend, taken out of its slot; null when none was set.
std::unique_ptr<Backend> takeNextBackend();
// The backend of the running application, or null.
Backend* backend();
void setCurrentBackend(Backend* backend);
// Asks for a redraw at the next turn of the event loop.
void requestRedraw();
// A widget is going away: the application drops every reference to it.
void forgetWidget(QWidget* widget);

}  // namespace platform

#endif
