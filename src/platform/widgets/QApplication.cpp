// The event loop: poll on the backend, the self-pipe and watched descriptors; timers.
#include "QApplication.h"

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <new>

#include "Deadline.h"
#include "LM.h"
#include "QEvent.h"
#include "QTimer.h"
#include "QWidget.h"
#include "SceneBuilder.h"
#include "Signals.h"
#include "StandardStreams.h"

QApplication* qApp = nullptr;

namespace {

// What an application runs on when nobody gave it a screen: no input, so it ends at once.
class NoScreen : public Backend {
  public:
    int inputFd() const override { return -1; }
    bool readInput(std::vector<InputEvent>&) override { return false; }
    void draw(const Scene&) override {}
};

QEvent::Type choiceType(InputEvent::Kind kind) {
    switch (kind) {
        case InputEvent::ChooseRow:
            return QEvent::ChooseRow;
        case InputEvent::HighlightRow:
            return QEvent::HighlightRow;
        case InputEvent::Scroll:
            return QEvent::ScrollRows;
        case InputEvent::SeekTo:
            return QEvent::SeekTo;
        case InputEvent::SeekShow:
            return QEvent::SeekShow;
        default:
            return QEvent::Answer;
    }
}

}  // namespace

QApplication::QApplication(int& argc, char** argv, std::unique_ptr<Backend> backend)
    : argCount(argc), argVector(argv) {
    qApp = this;
    signalFd = platform::installSignalPipe();
    screen = backend ? std::move(backend) : platform::takeNextBackend();
    if (!screen) screen = std::make_unique<NoScreen>();
    platform::setCurrentBackend(screen.get());
    platform::setDisplayTimerHandler([](int timeout) {
        if (qApp && qApp->backend()) qApp->backend()->setScreenSaver(timeout != 0);
    });
    screen->start();
}

QApplication::~QApplication() {
    screen->stop();
    platform::setDisplayTimerHandler(nullptr);
    platform::setCurrentBackend(nullptr);
    platform::removeSignalPipe();
    if (qApp == this) qApp = nullptr;
}

void QApplication::setMainWidget(QWidget* widget) {
    main = widget;
    dirty = true;
}

int QApplication::exec() {
    quitting = false;
    exitCode = 0;
    while (!quitting) turnOrGiveUp(true, true);
    drawIfDirty();
    return exitCode;
}

void QApplication::quit() {
    if (qApp) qApp->exit(0);
}

void QApplication::exit(int code) {
    exitCode = code;
    quitting = true;
}

bool QApplication::processEvents() {
    while (!quitting && turnOrGiveUp(false, false)) {
    }
    drawIfDirty();
    return !quitting;
}

void QApplication::beginModal(QWidget* widget) {
    if (!widget || isModal(widget)) return;
    modalStack.push_back(widget);
    dirty = true;
}

void QApplication::execModal(QWidget* widget) {
    beginModal(widget);
    // Scripted input that runs dry ends the program here too: nothing else could end the
    // dialog, and there is no descriptor to sleep on.
    while (isModal(widget) && !quitting && !endingByRequest) turnOrGiveUp(true, true);
    endModal(widget);
}

void QApplication::endModal(QWidget* widget) {
    auto it = std::find(modalStack.begin(), modalStack.end(), widget);
    if (it == modalStack.end()) return;
    modalStack.erase(it);
    dirty = true;
}

bool QApplication::isModal(const QWidget* widget) const {
    return std::find(modalStack.begin(), modalStack.end(), widget) != modalStack.end();
}

QWidget* QApplication::keyReceiver() const {
    return modalStack.empty() ? main : modalStack.back();
}

void QApplication::watchDescriptor(int fd, std::function<void()> onReadable) {
    if (fd >= 0) watched[fd] = std::move(onReadable);
}

void QApplication::unwatchDescriptor(int fd) {
    watched.erase(fd);
}

bool QApplication::sendEvent(QWidget* receiver, QEvent* e) {
    return receiver ? receiver->event(e) : false;
}

void QApplication::forget(QWidget* widget) {
    if (main == widget) main = nullptr;
    endModal(widget);
}

void QApplication::drawIfDirty() {
    if (!dirty) return;
    dirty = false;
    screen->draw(SceneBuilder::build(main, modalStack));
}

bool QApplication::turnOrGiveUp(bool mayBlock, bool scriptEndsProgram) {
    try {
        return turn(mayBlock, scriptEndsProgram);
    } catch (const std::bad_alloc&) {
        // What the turn had taken is free again by now, enough to say so.
        platform::writeStandardStream(
            2, "ombrivane: out of memory; what was asked was given up and the program goes on\n");
        dirty = true;
        try {
            QEvent told(QEvent::OutOfMemory);
            sendEvent(main, &told);
        } catch (const std::bad_alloc&) {
        }
        return true;
    }
}

// One turn: draw if needed, then one step of work: a termination step, the timers that are
// due, one waiting input, or one look at the descriptors. Returns whether there was anything to do.
bool QApplication::turn(bool mayBlock, bool scriptEndsProgram) {
    drawIfDirty();
    if (terminating && !modalStack.empty()) {
        // Modals close first, innermost first; the main widget is asked at the outermost level.
        QWidget* modal = modalStack.back();
        QEvent close(QEvent::Close);
        sendEvent(modal, &close);
        endModal(modal);  // in case it did not end itself
        return true;
    }
    if (terminating) {
        terminating = false;
        // Whatever the main widget opens while it answers (a message of a failed last write)
        // is shown and recorded, but not waited for: nobody may be there to close it.
        endingByRequest = true;
        QEvent close(QEvent::Close);
        if (!sendEvent(main, &close) || !quitting) quit();
        endingByRequest = false;
        return true;
    }
    if (QTimer::fireDue()) return true;
    if (!pending.empty()) {
        InputEvent e = pending.front();
        pending.erase(pending.begin());
        handle(e);
        return true;
    }
    if (screen->inputFd() >= 0) {
        // Events the display library has already read stay invisible to poll(): they are
        // taken before the loop would sleep on a descriptor with nothing left on it.
        // The nearest timer ends the sleep; with none active the loop sleeps until input.
        bool queued = screen->inputQueued();
        bool served = serveDescriptors(mayBlock && !queued ? QTimer::msUntilNext() : 0);
        if (!queued || inputEnded) return served;
        if (!screen->readInput(pending)) {
            inputEnded = true;
            terminate();
        }
        return true;
    }
    // Scripted input: descriptors first, then the next line of the script.
    bool served = serveDescriptors(0);
    if (quitting || terminating) return true;
    if (!inputEnded && screen->readInput(pending)) return true;
    if (!scriptEndsProgram) return served;
    inputEnded = true;
    terminate();
    return true;
}

// Waits up to timeoutMs (-1: until something happens) for the input, a signal or a
// watched descriptor, and handles what arrived; returns whether anything did.
bool QApplication::serveDescriptors(int timeoutMs) {
    std::vector<pollfd> fds;
    int inputFd = screen->inputFd();
    if (inputFd >= 0 && !inputEnded) fds.push_back({inputFd, POLLIN, 0});
    if (signalFd >= 0) fds.push_back({signalFd, POLLIN, 0});
    for (const auto& w : watched) fds.push_back({w.first, POLLIN, 0});
    if (fds.empty()) return false;
    int n = poll(fds.data(), fds.size(), timeoutMs);
    if (n <= 0) return false;
    for (const pollfd& p : fds) {
        if (!p.revents) continue;
        if (p.fd == signalFd) {
            while (int signo = platform::takePendingSignal()) {
                if (signo == SIGWINCH) {
                    screen->resize();
                    dirty = true;
                } else {
                    terminate();
                }
            }
        } else if (p.fd == inputFd && !inputEnded) {
            if (!screen->readInput(pending)) {
                inputEnded = true;
                terminate();  // the terminal went away: end as on a hang-up
            }
        } else {
            auto it = watched.find(p.fd);
            if (it != watched.end()) {
                auto callback = it->second;  // it may unwatch itself
                callback();
            }
        }
    }
    return true;
}

void QApplication::terminate() {
    if (quitting) return;
    terminating = true;
}

void QApplication::handle(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Key: {
            QKeyEvent key(QEvent::KeyPress, e.code, e.value, 0);
            sendEvent(keyReceiver(), &key);
            break;
        }
        case InputEvent::Activate:
        case InputEvent::Deactivate: {
            QEvent focus(e.kind == InputEvent::Activate ? QEvent::WindowActivate
                                                        : QEvent::WindowDeactivate);
            sendEvent(main, &focus);
            break;
        }
        case InputEvent::Terminate:
            terminate();
            break;
        case InputEvent::ChooseRow:
        case InputEvent::Answer:
        case InputEvent::HighlightRow:
        case InputEvent::Scroll:
        case InputEvent::SeekTo:
        case InputEvent::SeekShow: {
            QChoiceEvent choice(choiceType(e.kind), e.value);
            sendEvent(keyReceiver(), &choice);
            break;
        }
        case InputEvent::Wait: {
            const Deadline until(e.value);
            for (;;) {
                const int left = until.msLeft();
                if (left == 0 || quitting || terminating) break;
                const int timer = QTimer::msUntilNext();
                serveDescriptors(timer < 0 ? left : std::min(left, timer));
                QTimer::fireDue();
            }
            break;
        }
    }
    dirty = true;
}

void QApplication::setScaleSetting(const QString& setting) {
    if (screen) screen->setScaleSetting(setting.utf8());
}
