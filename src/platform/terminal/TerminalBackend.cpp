// The ncurses backend: the terminal's modes, its input, its screen and its restore.
#include "TerminalBackend.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Environment.h"
#include "InputDecoder.h"
#include "KeyMap.h"
#include "Signals.h"
#include "TerminalDraw.h"
#include "TerminalLog.h"

namespace {

using terminal::DecodedKey;
using terminal::PhysicalKey;

const char kFocusOn[] = "\033[?1004h";
const char kFocusOff[] = "\033[?1004l";

// How long the rest of an escape sequence may take to arrive before what came is taken
// as it stands (a lone ESC then is the Escape key).
constexpr int kSequenceWaitMs = 30;

// Focus reports drive activation unless a display server runs: there the player's own
// video window takes the focus, and the player would pause the moment it starts.
bool focusReportsWanted() {
    if (const char* choice = std::getenv("OMBRIVANE_FOCUS_EVENTS"))
        if (*choice) return std::strcmp(choice, "0") != 0;
    return !platform::displayNamed();
}

// A terminfo string without its padding ("$<5>"), which only a slow terminal needs.
std::string withoutPadding(const char* cap) {
    std::string out;
    if (!cap || cap == reinterpret_cast<const char*>(-1)) return out;
    for (const char* p = cap; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

std::string capability(const char* name) {
    return withoutPadding(tigetstr(name));
}

// Terminfo names of the keys the map uses.
struct KeyCap {
    const char* name;
    PhysicalKey key;
};
const KeyCap kKeyCaps[] = {
    {"kcuu1", PhysicalKey::Up},       {"kcud1", PhysicalKey::Down},
    {"kcub1", PhysicalKey::Left},     {"kcuf1", PhysicalKey::Right},
    {"kLFT", PhysicalKey::ShiftLeft}, {"kRIT", PhysicalKey::ShiftRight},
    {"kpp", PhysicalKey::PageUp},     {"knp", PhysicalKey::PageDown},
    {"khome", PhysicalKey::Home},     {"kend", PhysicalKey::End},
    {"kent", PhysicalKey::Enter},     {"kf1", PhysicalKey::F1},
    {"kf2", PhysicalKey::F2},         {"kf3", PhysicalKey::F3},
    {"kf4", PhysicalKey::F4},         {"kf5", PhysicalKey::F5},
    {"kf6", PhysicalKey::F6},         {"kf7", PhysicalKey::F7},
    {"kf8", PhysicalKey::F8},         {"kf9", PhysicalKey::F9},
    {"kf10", PhysicalKey::F10},       {"kf11", PhysicalKey::F11},
    {"kf12", PhysicalKey::F12},
};

class TerminalBackend;
TerminalBackend* active = nullptr;  // the backend whose screen is up, for exit and crashes

class TerminalBackend : public Backend {
  public:
    ~TerminalBackend() override {
        stop();
        if (screen) delscreen(screen);
        if (tty)
            std::fclose(tty);
        else if (ttyFd >= 0)
            close(ttyFd);
    }

    // Opens the controlling terminal and its description; false, with what is missing in
    // problem, when the program cannot run on it.
    bool open(std::string& problem) {
        const char* type = std::getenv("TERM");
        if (!isatty(STDIN_FILENO)) {
            problem = "standard input is not a terminal";
            return false;
        }
        if (!type || !*type) {
            problem = "TERM is not set";
            return false;
        }
        ttyFd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (ttyFd < 0) {
            problem = "no controlling terminal";
            return false;
        }
        if (!describable(type, problem)) return false;
        tty = fdopen(ttyFd, "r+");
        if (!tty) {
            problem = std::string("cannot use the terminal: ") + std::strerror(errno);
            return false;
        }
        tcgetattr(ttyFd, &shellModes);
        // Nothing may reach the screen from here on: the log takes standard error before
        // ncurses can complain there.
        logs.begin(terminal::logFilePath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
                   ttyFd);
        screen = newterm(nullptr, tty, tty);
        if (!screen) {
            logs.end();
            problem = "cannot set up the terminal";
            return false;
        }
        crashRestore =
            capability("rmkx") + capability("sgr0") + capability("cnorm") + capability("rmcup");
        // Without an alternate screen the list would stay behind on exit, with the shell's
        // prompt on the soft-key bar.
        alternateScreen = !capability("smcup").empty() && !capability("rmcup").empty();
        up = true;
        active = this;
        installCrashHandlers();
        return true;
    }

    void start() override {
        if (started || !up) return;
        started = true;
        set_term(screen);
        cbreak();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        curs_set(0);
        for (const KeyCap& k : kKeyCaps) decoder.addSequence(capability(k.name), k.key);
        focusReports = focusReportsWanted();
        if (focusReports) {
            crashRestore.insert(0, kFocusOff);
            writeTty(kFocusOn);
            platform::setSuspendHooks(onSuspend, onResume);
        }
        resize();
    }

    void stop() override {
        if (!up) return;
        up = false;
        if (active == this) active = nullptr;
        if (focusReports) {
            platform::setSuspendHooks(nullptr, nullptr);
            writeTty(kFocusOff);
        }
        set_term(screen);
        if (!alternateScreen) {
            // A blank screen, and endwin leaves the cursor on its last line.
            wclear(stdscr);
            wrefresh(stdscr);
        }
        endwin();
        logs.end();
    }

    int inputFd() const override { return ttyFd; }

    bool readInput(std::vector<InputEvent>& out) override {
        std::vector<DecodedKey> keys;
        if (!readBytes(keys)) return false;
        // The rest of a sequence the terminal sent in two pieces comes at once.
        for (int tries = 0; decoder.waiting() && tries < 4; ++tries) {
            pollfd p{ttyFd, POLLIN, 0};
            if (poll(&p, 1, kSequenceWaitMs) <= 0) break;
            if (!readBytes(keys)) return false;
        }
        if (decoder.waiting()) decoder.flush(keys);
        for (const DecodedKey& k : keys) {
            if (k.key == PhysicalKey::FocusIn || k.key == PhysicalKey::FocusOut) {
                if (focusReports)
                    out.push_back({k.key == PhysicalKey::FocusIn ? InputEvent::Activate
                                                                 : InputEvent::Deactivate});
                continue;
            }
            int code = platform::keyCode(k);
            if (code < 0) continue;
            out.push_back({InputEvent::Key, code, characterOf(k)});
        }
        return true;
    }

    void draw(const Scene& scene) override {
        if (!up) return;
        set_term(screen);
        terminal::drawScene(scene);
    }

    void resize() override {
        if (!up) return;
        winsize size{};
        if (ioctl(ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
            resizeterm(size.ws_row, size.ws_col);
        clearok(curscr, TRUE);
    }

    // Puts the terminal back without ncurses, from a fatal-signal handler or exit.
    void restoreFromSignal() const {
        (void)!write(ttyFd, crashRestore.data(), crashRestore.size());
        tcsetattr(ttyFd, TCSANOW, &shellModes);
        logs.endFromSignal();
    }

  private:
    // Whether the terminal type is known and can move the cursor; checked before ncurses
    // starts, which on its own would draw nonsense on a terminal that cannot.
    bool describable(const char* type, std::string& problem) const {
        int status = 0;
        if (setupterm(type, ttyFd, &status) != OK) {
            problem = status == 0 ? std::string("the terminal type \"") + type +
                                        "\" is not known to terminfo"
                                  : std::string("no terminfo database");
            return false;
        }
        bool addressable = !capability("cup").empty();
        del_curterm(cur_term);
        if (!addressable) {
            problem = std::string("the terminal type \"") + type + "\" cannot move the cursor";
            return false;
        }
        return true;
    }

    // Ctrl-Z: ncurses gives the shell its modes back and takes them again on resume; focus
    // reports go off and on around that too, or the shell would read them as typing.
    static void onSuspend() {
        if (active) active->writeTty(kFocusOff);
    }
    static void onResume() {
        if (active) active->writeTty(kFocusOn);
    }

    // Reads what is waiting; false at end of file or when the terminal has gone.
    bool readBytes(std::vector<DecodedKey>& keys) {
        char buf[1024];
        ssize_t n = read(ttyFd, buf, sizeof buf);
        if (n == 0) return false;
        if (n < 0) return errno == EINTR || errno == EAGAIN;
        decoder.feed(buf, static_cast<size_t>(n), keys);
        return true;
    }

    static int characterOf(const DecodedKey& k) {
        if (k.key == PhysicalKey::Char) return static_cast<int>(k.ch);
        if (k.key == PhysicalKey::Enter) return '\r';
        if (k.key == PhysicalKey::Escape) return 27;
        return 0;
    }

    void writeTty(const std::string& s) const { (void)!write(ttyFd, s.data(), s.size()); }

    // A crash puts the terminal back before the signal takes its course.
    static void onFatalSignal() {
        if (active) active->restoreFromSignal();
    }

    static void onExit() {
        if (active) active->stop();
    }

    static void installCrashHandlers() {
        static bool installed = false;
        if (installed) return;
        installed = true;
        std::atexit(onExit);
        platform::setFatalSignalHook(onFatalSignal);
    }

    int ttyFd = -1;
    FILE* tty = nullptr;
    SCREEN* screen = nullptr;
    termios shellModes{};
    bool up = false;  // ncurses has the terminal
    bool started = false;
    bool focusReports = false;
    bool alternateScreen = true;
    std::string crashRestore;
    terminal::InputDecoder decoder;
    terminal::OutputRedirect logs;
};

}  // namespace

std::unique_ptr<Backend> makeTerminalBackend(std::string& problem) {
    auto backend = std::make_unique<TerminalBackend>();
    if (!backend->open(problem)) return nullptr;
    return backend;
}
