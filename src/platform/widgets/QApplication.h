// The application object and its event loop.
//
// The loop sleeps in poll() on the backend's input, on a self-pipe that carries
// SIGINT, SIGTERM, SIGHUP and SIGWINCH, and on descriptors that callers watch; there
// are no timers. Keys go to the innermost open dialog, else the open options menu,
// else the main window (soft keys first, then the body, then the window itself).
#ifndef OMBRIVANE_PLATFORM_QAPPLICATION_H
#define OMBRIVANE_PLATFORM_QAPPLICATION_H

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Backend.h"
#include "QObject.h"

class QEvent;
class QWidget;
class ZOptionsMenu;
class ZPopup;

class QApplication : public QObject {
  public:
    // Keeps argc and argv (they must outlive the object) and runs on backend: the one given,
    // else the one handed over by platform::setNextBackend, else a screen that has no input.
    QApplication(int& argc, char** argv, std::unique_ptr<Backend> backend = nullptr);
    ~QApplication() override;

    int argc() const { return argCount; }
    char** argv() const { return argVector; }

    void setMainWidget(QWidget* widget);
    QWidget* mainWidget() const { return main; }

    // Runs the event loop until quit() or exit(); returns the exit code, 0 after quit().
    int exec();
    // Ends the event loop, and any nested loop, with exit code 0.
    static void quit();
    void exit(int code);
    // Handles what is waiting without sleeping; returns false once quit() was called.
    bool processEvents();

    // A nested loop for modal dialogs: runs until exitLoop() (or quit, or a termination).
    void enterLoop();
    void exitLoop();
    int loopLevel() const { return static_cast<int>(nestedDone.size()); }

    // Calls onReadable each time fd has data or hits end of file, until unwatched. The
    // callback must unwatch the descriptor when it reads end of file.
    void watchDescriptor(int fd, std::function<void()> onReadable);
    void unwatchDescriptor(int fd);

    // Delivers an event to a widget's event() handler.
    static bool sendEvent(QWidget* receiver, QEvent* e);

    Backend* backend() const { return screen.get(); }

    // Dialogs and the options menu tell the loop when they open and close.
    void popupOpened(ZPopup* popup);
    void popupClosed(ZPopup* popup);
    void setOpenMenu(ZOptionsMenu* menu);
    ZOptionsMenu* openMenu() const { return menu; }
    // A widget is being deleted: no reference to it survives.
    void forget(QWidget* widget);
    void requestRedraw() { dirty = true; }

  private:
    void turn(bool mayBlock);
    void handle(const InputEvent& e);
    void dispatchKey(int code, int ascii);
    void serveDescriptors(int timeoutMs);
    void terminate();

    int& argCount;
    char** argVector;
    QWidget* main = nullptr;
    ZOptionsMenu* menu = nullptr;
    std::vector<ZPopup*> popups;
    std::unique_ptr<Backend> screen;
    std::map<int, std::function<void()>> watched;
    std::vector<InputEvent> pending;
    std::vector<bool> nestedDone;
    bool quitting = false;
    bool terminating = false;
    bool inputEnded = false;
    bool dirty = true;
    int exitCode = 0;
};

extern QApplication* qApp;

#endif
