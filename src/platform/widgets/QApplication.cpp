#include "QApplication.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "QEvent.h"
#include "QWidget.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "LM.h"
#include "ZPopup.h"

QApplication* qApp = nullptr;

namespace {

// Signals reach the loop through this pipe, so that a handler does nothing but write.
int signalPipe[2] = {-1, -1};
const int kLoopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};
struct sigaction previousActions[sizeof kLoopSignals / sizeof kLoopSignals[0]];

void onSignal(int signo) {
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signo);
    if (signalPipe[1] >= 0) (void)!write(signalPipe[1], &byte, 1);
    errno = saved;
}

void installSignalPipe() {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < sizeof kLoopSignals / sizeof kLoopSignals[0]; ++i)
        sigaction(kLoopSignals[i], &action, &previousActions[i]);
}

void removeSignalPipe() {
    for (size_t i = 0; i < sizeof kLoopSignals / sizeof kLoopSignals[0]; ++i)
        sigaction(kLoopSignals[i], &previousActions[i], nullptr);
    for (int& fd : signalPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace

// What an application runs on when nobody gave it a screen: no input, so it ends at once.
class NoScreen : public Backend {
  public:
    int inputFd() const override { return -1; }
    bool readInput(std::vector<InputEvent>&) override { return false; }
    void draw(const Scene&) override {}
};

QApplication::QApplication(int& argc, char** argv, std::unique_ptr<Backend> backend)
    : argCount(argc), argVector(argv) {
    qApp = this;
    installSignalPipe();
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
    removeSignalPipe();
    if (qApp == this) qApp = nullptr;
}

void QApplication::setMainWidget(QWidget* widget) {
    main = widget;
    dirty = true;
}

int QApplication::exec() {
    quitting = false;
    exitCode = 0;
    while (!quitting) turn(true);
    if (dirty) {
        Scene scene{dynamic_cast<ZKbMainWidget*>(main), menu, &popups};
        screen->draw(scene);
        dirty = false;
    }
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
    turn(false);
    return !quitting;
}

void QApplication::enterLoop() {
    nestedDone.push_back(false);
    while (!nestedDone.back() && !quitting && !terminating) turn(true);
    nestedDone.pop_back();
}

void QApplication::exitLoop() {
    if (!nestedDone.empty()) nestedDone.back() = true;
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

void QApplication::popupOpened(ZPopup* popup) {
    popups.push_back(popup);
    dirty = true;
}

void QApplication::popupClosed(ZPopup* popup) {
    for (auto it = popups.begin(); it != popups.end(); ++it) {
        if (*it == popup) {
            popups.erase(it);
            break;
        }
    }
    dirty = true;
}

void QApplication::setOpenMenu(ZOptionsMenu* m) {
    menu = m;
    dirty = true;
}

void QApplication::forget(QWidget* widget) {
    if (main == widget) main = nullptr;
    if (menu == widget) menu = nullptr;
    for (auto it = popups.begin(); it != popups.end();) {
        it = *it == widget ? popups.erase(it) : it + 1;
    }
}

// One turn: draw if needed, then handle one batch of input, signals and descriptors.
void QApplication::turn(bool mayBlock) {
    if (dirty) {
        Scene scene{dynamic_cast<ZKbMainWidget*>(main), menu, &popups};
        screen->draw(scene);
        dirty = false;
    }
    if (terminating && !nestedDone.empty()) {
        exitLoop();  // dialogs close first; the quit key runs at the outermost level
        return;
    }
    if (terminating) {
        terminating = false;
        ZKbMainWidget* window = dynamic_cast<ZKbMainWidget*>(main);
        if (!window || !window->pressQuitKey() || !quitting) quit();
        return;
    }
    if (!pending.empty()) {
        InputEvent e = pending.front();
        pending.erase(pending.begin());
        handle(e);
        return;
    }
    bool scripted = screen->inputFd() < 0;
    if (scripted) {
        serveDescriptors(0);
        if (quitting || terminating) return;
        if (pending.empty() && !inputEnded && !screen->readInput(pending)) inputEnded = true;
        if (pending.empty() && inputEnded) terminate();
        return;
    }
    // Events the display library has already read stay invisible to poll(): they are
    // taken before the loop would sleep on a descriptor with nothing left on it.
    bool queued = screen->inputQueued();
    serveDescriptors(mayBlock && !queued ? -1 : 0);
    if (queued && !inputEnded && !screen->readInput(pending)) {
        inputEnded = true;
        terminate();
    }
}

// Waits up to timeoutMs (-1: until something happens) for the input, a signal or a
// watched descriptor, and handles what arrived.
void QApplication::serveDescriptors(int timeoutMs) {
    std::vector<pollfd> fds;
    int inputFd = screen->inputFd();
    if (inputFd >= 0 && !inputEnded) fds.push_back({inputFd, POLLIN, 0});
    if (signalPipe[0] >= 0) fds.push_back({signalPipe[0], POLLIN, 0});
    for (const auto& w : watched) fds.push_back({w.first, POLLIN, 0});
    if (fds.empty()) return;
    int n = poll(fds.data(), fds.size(), timeoutMs);
    if (n <= 0) return;
    for (const pollfd& p : fds) {
        if (!p.revents) continue;
        if (p.fd == signalPipe[0]) {
            unsigned char byte;
            while (read(signalPipe[0], &byte, 1) == 1) {
                if (byte == SIGWINCH) {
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
}

void QApplication::terminate() {
    if (quitting) return;
    terminating = true;
}

void QApplication::handle(const InputEvent& e) {
    ZKbMainWidget* window = dynamic_cast<ZKbMainWidget*>(main);
    switch (e.kind) {
        case InputEvent::Key:
            dispatchKey(e.code, e.value);
            break;
        case InputEvent::Activate:
        case InputEvent::Deactivate: {
            QEvent event(e.kind == InputEvent::Activate ? QEvent::WindowActivate
                                                        : QEvent::WindowDeactivate);
            sendEvent(main, &event);
            break;
        }
        case InputEvent::Terminate:
            terminate();
            break;
        case InputEvent::ChooseRow:
            if (popups.empty() && !menu && window) {
                if (auto* list = dynamic_cast<ZListBox*>(window->contentWidget()))
                    if (list->isVisible()) list->chooseRow(e.value);
            }
            break;
        case InputEvent::HighlightRow:
        case InputEvent::Scroll:
            if (popups.empty() && !menu && window) {
                if (auto* list = dynamic_cast<ZListBox*>(window->contentWidget())) {
                    if (!list->isVisible()) break;
                    if (e.kind == InputEvent::HighlightRow)
                        list->setCurrentItem(e.value);
                    else
                        list->scrollBy(e.value);
                }
            }
            break;
        case InputEvent::Answer:
            if (!popups.empty())
                popups.back()->answer(e.value);
            else if (menu)
                menu->activateId(e.value);
            break;
        case InputEvent::Wait: {
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(e.value);
            for (;;) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                until - std::chrono::steady_clock::now())
                                .count();
                if (left <= 0 || quitting || terminating) break;
                serveDescriptors(static_cast<int>(left));
            }
            break;
        }
    }
    dirty = true;
}

void QApplication::dispatchKey(int code, int ascii) {
    QKeyEvent e(QEvent::KeyPress, code, ascii, 0);
    if (!popups.empty()) {
        sendEvent(popups.back(), &e);
    } else if (menu) {
        sendEvent(menu, &e);
    } else if (ZKbMainWidget* window = dynamic_cast<ZKbMainWidget*>(main)) {
        window->deliverKey(&e);
    } else {
        sendEvent(main, &e);
    }
}
