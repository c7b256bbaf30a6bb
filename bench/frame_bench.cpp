// Frames of both screens, in one run, interleaved round by round:
//
//   key to frame   a Down or Up key until the frame it causes is finished (the terminal:
//                  ncurses has written it to the terminal; the window: the picture is on
//                  the X server), with 10, 100,000 and 1,000,000 rows in the list
//   start-up       the application object built (the backend opens its screen) until
//                  its first frame is finished
//
// The window's floor is a bare SDL window (bench/bare_window), opened the same way and
// turning the same keys into frames of one flat colour: what any window costs before text.
//
// The terminal backend runs on a pseudo-terminal whose output is read and thrown away; the
// graphical one on a private Xvfb display. Keys come the way a user's do: as bytes on the
// terminal, and as key events the X server sends to the window. The loop is driven without
// sleeping, so the figures leave out the scheduler's wake-up. Prints medians in ms.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GraphicalBackend.h"
#include "QString.h"
#include "RES_ICON_Reader.h"
#include "TerminalBackend.h"
#include "ZApplication.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZSoftKey.h"
#include "bare_window.h"
#include "medians.h"
#include "x11_keys.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

constexpr int kRounds = 5;
constexpr int kKeysPerRound = 60;
const int kRowCounts[] = {10, 100000, 1000000};

// The real backend, with the moment each frame was finished.
class Timed : public Backend {
  public:
    explicit Timed(std::unique_ptr<Backend> b) : inner(std::move(b)) {}
    void start() override { inner->start(); }
    void stop() override { inner->stop(); }
    int inputFd() const override { return inner->inputFd(); }
    bool readInput(std::vector<InputEvent>& out) override { return inner->readInput(out); }
    void draw(const Scene& scene) override {
        auto begun = Clock::now();
        inner->draw(scene);
        finished = Clock::now();
        drawing = finished - begun;
        ++frames;
    }
    void resize() override { inner->resize(); }
    bool inputQueued() override { return inner->inputQueued(); }
    unsigned long nativeWindowId() const override { return inner->nativeWindowId(); }

    std::unique_ptr<Backend> inner;
    Clock::time_point finished;
    Clock::duration drawing{};
    long frames = 0;
};

// The window as the program has it: a title, a list of rows and the two soft keys.
struct Window {
    explicit Window(int rows) {
        main = std::make_unique<ZKbMainWidget>(3, nullptr, nullptr, 0);
        main->setMainWidgetTitle(QString("Ombrivane"));
        list = new ZListBox(QString("%I%M"), main.get(), 0, 40);
        RES_ICON_Reader icons;
        for (int i = 0; i < rows; ++i) {
            auto* row = new ZListBoxItem(list, QString("%I%M"));
            row->setPixmap(0,
                           icons.getIcon(i == 0 ? "gen_back_to_arrw_small.bmp"
                                                : "msg_unsupport_file_type_small.bmp",
                                         true),
                           false, false);
            std::string name = "Track " + std::to_string(i) + " of a long evening.mp3";
            row->appendSubItem(1, QString::fromUtf8(name.c_str()), false, nullptr);
            list->insertItem(row, -1, true);
        }
        list->setCurrentItem(rows / 2);
        main->setContentWidget(list);
        keys = new ZSoftKey("CST_2", main.get(), nullptr);
        keys->setText(ZSoftKey::LEFT, QString("Options"));
        keys->setText(ZSoftKey::RIGHT, QString("Exit"));
        main->setCSTWidget(keys);
    }
    std::unique_ptr<ZKbMainWidget> main;
    ZListBox* list;
    ZSoftKey* keys;
};

enum class Screen { Terminal, Graphical, Bare };

struct Context {
    int ptyMaster = -1;  // keys for the terminal are written here
};

// The bench's own standard error, kept before the measuring child puts its standard error on
// the pseudo-terminal (whose output is read and dropped): why a run stopped must be seen.
FILE* complaints = stderr;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(complaints, "frame_bench: %s\n", why.c_str());
    std::fflush(complaints);
    std::exit(1);
}

void sendKey(Screen screen, Context& c, Timed& timed, bool down) {
    if (screen == Screen::Terminal) {
        const char* bytes = down ? "\033[B" : "\033[A";
        (void)!write(c.ptyMaster, bytes, 3);
        return;
    }
    x11keys::sendArrow(timed.nativeWindowId(), down);
}

std::unique_ptr<Backend> open(Screen screen) {
    std::string problem;
    auto b = screen == Screen::Terminal    ? makeTerminalBackend(problem)
             : screen == Screen::Graphical ? makeGraphicalBackend(problem)
                                           : makeBareWindow();
    if (b) return b;
    const char* which = screen == Screen::Terminal    ? "the terminal does not open"
                        : screen == Screen::Graphical ? "the window does not open"
                                                      : "no bare SDL window opens";
    fail(problem.empty() ? std::string(which) : std::string(which) + ": " + problem);
}

// Turns the loop until the frame after what it was given has been finished.
void untilFrame(Timed& timed, long frames) {
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (timed.frames <= frames && Clock::now() < deadline) qApp->processEvents();
}

struct Samples {
    std::vector<double> startup;
    std::map<int, std::vector<double>> keys;
    std::map<int, std::vector<double>> drawing;
};

void round(Screen screen, Context& c, Samples& s) {
    int argc = 1;
    char arg0[] = "frame_bench";
    char* argv[] = {arg0, nullptr};
    for (int rows : kRowCounts) {
        Window window(rows);
        auto start = Clock::now();
        auto timed = std::make_unique<Timed>(open(screen));
        Timed* t = timed.get();
        platform::setNextBackend(std::move(timed));
        auto app = std::make_unique<ZApplication>(argc, argv, ZApplication::GuiClient);
        app->showMainWidget(window.main.get());
        untilFrame(*t, 0);
        if (rows == kRowCounts[0]) s.startup.push_back(ms(t->finished - start));
        // Frames the window system asks for as the window appears come first.
        for (int settle = 0; settle < 20; ++settle) app->processEvents();
        for (int k = 0; k < kKeysPerRound; ++k) {
            bool down = k % 2 == 0;
            int before = window.list->currentItem();
            long frames = t->frames;
            auto pressed = Clock::now();
            sendKey(screen, c, *t, down);
            auto deadline = pressed + std::chrono::seconds(5);
            while ((window.list->currentItem() == before || t->frames <= frames) &&
                   Clock::now() < deadline)
                app->processEvents();
            if (window.list->currentItem() == before) fail("a key was lost");
            s.keys[rows].push_back(ms(t->finished - pressed));
            s.drawing[rows].push_back(ms(t->drawing));
        }
        app.reset();
    }
}

// Runs on the pseudo-terminal: every round, both screens; the figures go to out.
int measure(int master, FILE* out) {
    Context c;
    c.ptyMaster = master;
    if (!x11keys::open()) fail("no X display");
    Samples terminal, graphical, bare;
    for (int r = 0; r < kRounds; ++r) {
        round(Screen::Terminal, c, terminal);
        round(Screen::Graphical, c, graphical);
        round(Screen::Bare, c, bare);
    }
    std::fprintf(out,
                 "| | terminal | graphical | bare SDL window | graphical / bare |\n"
                 "|---|---|---|---|---|\n");
    auto row = [&](const char* what, double t, double g, double b) {
        std::fprintf(out, "| %s | %.3f ms | %.3f ms | %.3f ms | %.2fx |\n", what, t, g, b,
                     b > 0 ? g / b : 0);
    };
    for (int rows : kRowCounts) {
        std::string what = "key to finished frame, " + std::to_string(rows) + " rows";
        row(what.c_str(), median(terminal.keys[rows]), median(graphical.keys[rows]),
            median(bare.keys[rows]));
    }
    for (int rows : kRowCounts) {
        std::string what = "of which drawing the frame, " + std::to_string(rows) + " rows";
        row(what.c_str(), median(terminal.drawing[rows]), median(graphical.drawing[rows]),
            median(bare.drawing[rows]));
    }
    row("start-up to first frame", median(terminal.startup), median(graphical.startup),
        median(bare.startup));
    std::fprintf(out, "(medians of %d key presses and %d start-ups per cell)\n",
                 kRounds * kKeysPerRound, kRounds);
    x11keys::close();
    return 0;
}

// A private X server on the first free display, which it names in a file; its process,
// or -1.
pid_t startXvfb(const std::string& dir, std::string& display) {
    std::string file = dir + "/display";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        std::string number = std::to_string(fd);
        int log = ::open((dir + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) dup2(log, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", number.c_str(), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fd);
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        FILE* f = std::fopen(file.c_str(), "r");
        int n = -1;
        if (f) {
            if (std::fscanf(f, "%d", &n) != 1) n = -1;
            std::fclose(f);
        }
        if (n >= 0) {
            display = ":" + std::to_string(n);
            return pid;
        }
        pollfd none = {-1, 0, 0};
        poll(&none, 1, 20);  // Xvfb writes the number once it listens
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

int main() {
    char state[] = "/tmp/frame-bench-XXXXXX";
    if (!mkdtemp(state)) return 1;
    std::string display;
    pid_t xvfb = startXvfb(state, display);
    if (xvfb < 0) {
        std::fprintf(stderr, "frame_bench: Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("TERM", "xterm-256color", 1);
    setenv("XDG_STATE_HOME", state, 1);

    int master = -1, slave = -1;
    winsize size = {};
    size.ws_row = 40;
    size.ws_col = 100;
    int results[2];
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0 || pipe(results) != 0) return 1;
    pid_t child = fork();
    if (child == 0) {
        close(results[0]);
        int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved >= 0) complaints = fdopen(saved, "w");
        if (!complaints) complaints = stderr;
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(slave);
        FILE* out = fdopen(results[1], "w");
        int code = measure(master, out);
        std::fclose(out);
        _exit(code);
    }
    close(slave);
    close(results[1]);
    // What the terminal is sent is read and dropped; the figures are passed on.
    std::string figures;
    int terminal = master;
    for (bool open = true; open;) {
        pollfd p[2] = {{terminal, POLLIN, 0}, {results[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) continue;
        char buf[65536];
        if (p[0].revents && read(master, buf, sizeof buf) <= 0) terminal = -1;
        if (p[1].revents) {
            ssize_t n = read(results[0], buf, sizeof buf);
            if (n <= 0)
                open = false;
            else
                figures.append(buf, static_cast<size_t>(n));
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    std::string cleanup = std::string("rm -rf ") + state;
    (void)!std::system(cleanup.c_str());
    std::fputs(figures.c_str(), stdout);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
