// The application object and its event loop.
//
// The loop sleeps in poll() on the backend's input, on the self-pipe that carries SIGWINCH
// and the eleven signals that would end the program (Signals.h), and on descriptors that callers
// watch, until the nearest deadline of an active QTimer (QTimer.h); with no timer active it sleeps
// until one of them wakes it. It knows widgets only as QWidget: every key goes by one sendEvent to
// the innermost modal widget (an open menu or dialog), else to the main widget, which routes it
// further itself.
#ifndef OMBRIVANE_PLATFORM_QAPPLICATION_H
#define OMBRIVANE_PLATFORM_QAPPLICATION_H

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Backend.h"
#include "QObject.h"
#include "QString.h"

class QEvent;
class QWidget;

class QApplication : public QObject {
  public:
    // Keeps argc and argv (they must outlive the object) and runs on backend: the one given,
    // else the one handed over by platform::setNextBackend, else a screen that has no input.
    QApplication(int& argc, char** argv, std::unique_ptr<Backend> backend = nullptr);
    ~QApplication() override;

    int argc() const { return argCount; }
    char** argv() const { return argVector; }

    // The widget that gets keys when no modal is open, and the close event at termination.
    // Not owned.
    void setMainWidget(QWidget* widget);

    // Runs the event loop until quit() or exit(); returns the exit code, 0 after quit().
    // Scripted input that runs out counts as a termination request.
    int exec();
    // Ends the event loop, and every nested one, with exit code 0.
    static void quit();
    void exit(int code);
    // Handles everything that is waiting (input, signals, descriptors) without sleeping;
    // returns false once quit() was called.
    bool processEvents();

    // Makes widget the innermost modal: keys go to it until endModal(widget). Not owned.
    void beginModal(QWidget* widget);
    // As beginModal, then runs a nested loop until endModal(widget) or quit(); while the main
    // widget answers the close of a termination request it does not wait. The widget is no
    // longer modal when this returns.
    void execModal(QWidget* widget);
    // Takes widget off the modal stack (and ends its nested loop); nothing if not on it.
    void endModal(QWidget* widget);
    // The open modals, innermost last.
    const std::vector<QWidget*>& modals() const { return modalStack; }

    // Calls onReadable each time fd has data or hits end of file, until unwatched. The
    // callback must unwatch the descriptor when it reads end of file.
    void watchDescriptor(int fd, std::function<void()> onReadable);
    void unwatchDescriptor(int fd);

    // Delivers an event to a widget's event() handler; false for no receiver.
    static bool sendEvent(QWidget* receiver, QEvent* e);

    Backend* backend() const { return screen.get(); }
    // The settings file's scale (its text; null text: none), which overrides the desktop's.
    void setScaleSetting(const QString& setting);
    // Whether a desktop's launcher started the program (not a terminal).
    bool startedFromLauncher() const { return screen && screen->startedFromLauncher(); }

    // A widget is being deleted: no reference to it survives.
    void forget(QWidget* widget);
    // Asks for a redraw before the loop next sleeps.
    void requestRedraw() { dirty = true; }

  private:
    bool turn(bool mayBlock, bool scriptEndsProgram);
    // A turn whose work ran out of memory is given up there: said on standard error, and to
    // the main widget as an OutOfMemory event, and the loop goes on with what is on show.
    bool turnOrGiveUp(bool mayBlock, bool scriptEndsProgram);
    void handle(const InputEvent& e);
    bool serveDescriptors(int timeoutMs);
    void drawIfDirty();
    void terminate();
    QWidget* keyReceiver() const;
    bool isModal(const QWidget* widget) const;

    int& argCount;
    char** argVector;
    QWidget* main = nullptr;
    std::vector<QWidget*> modalStack;
    std::unique_ptr<Backend> screen;
    int signalFd = -1;
    std::map<int, std::function<void()>> watched;
    std::vector<InputEvent> pending;
    bool quitting = false;
    bool terminating = false;
    bool endingByRequest = false;  // the main widget is answering a termination's close
    bool inputEnded = false;
    bool dirty = true;
    int exitCode = 0;
};

extern QApplication* qApp;

#endif
