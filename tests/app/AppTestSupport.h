// Fixtures shared by the app tests: an application directory made for the test, a fake
// player script that records what it is given, and the real window on the headless
// backend, driven one input at a time.
#ifndef OMBRIVANE_TESTS_APP_APPTESTSUPPORT_H
#define OMBRIVANE_TESTS_APP_APPTESTSUPPORT_H

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QApplication.h"
#include "ZApplication.h"
#include "app/ZFileSelectDialog.h"
#include "headless/HeadlessBackend.h"
#include "support/Files.h"
#include "support/HygieneTest.h"
#include "support/Scoped.h"

namespace apptest {

using testsupport::CapturedOutput;
using testsupport::ProcessHygieneTest;
using testsupport::readFile;
using testsupport::TempDir;

// Splits text at every occurrence of sep; a trailing separator ends the last piece.
inline std::vector<std::string> splitAt(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// The fake player. Probe mode (an argument "-identify"): prints the frame size taken from
// FAKE_PLAYER_SIZE ("WxH"; nothing when unset, as for a sound-only file). Slave mode: ends
// on "quit" and, like the real player with -idle, not at the end of its input.
// Under $OMBRIVANE_FAKE_PLAYER_LOG it writes "probe-argv" and "play-argv" ($0 and every
// argument, each ended by a zero byte), "play-pid" (its process id), "stdin" (every line read) and
// "runs" (one word a line: probe, play, chatted, quit, eof). FAKE_PLAYER_MODE: "ignore-quit" never
// ends by itself and, once its input has ended, ignores SIGTERM; "chatty" first writes
// FAKE_PLAYER_CHATTER bytes (100 MB by default) to its output. FAKE_PLAYER_ECHO names a FIFO that
// gets every line read, too.
inline std::string fakePlayerScript() {
    return R"(#!/bin/sh
log=${OMBRIVANE_FAKE_PLAYER_LOG:?}
for a in "$@"; do
    if [ "$a" = -identify ]; then
        printf '%s\0' "$0" "$@" > "$log/probe-argv"
        echo probe >> "$log/runs"
        case ${FAKE_PLAYER_SIZE-} in
            *x*) echo "ID_VIDEO_WIDTH=${FAKE_PLAYER_SIZE%%x*}"
                 echo "ID_VIDEO_HEIGHT=${FAKE_PLAYER_SIZE#*x}" ;;
        esac
        exit 0
    fi
done
printf '%s\0' "$0" "$@" > "$log/play-argv"
echo $$ > "$log/play-pid"
echo play >> "$log/runs"
mode=${FAKE_PLAYER_MODE-}
if [ "$mode" = chatty ]; then
    head -c "${FAKE_PLAYER_CHATTER:-104857600}" /dev/zero
    echo chatted >> "$log/runs"
fi
[ -n "${FAKE_PLAYER_ECHO-}" ] && exec 3>"$FAKE_PLAYER_ECHO"
while IFS= read -r line; do
    printf '%s\n' "$line" >> "$log/stdin"
    [ -n "${FAKE_PLAYER_ECHO-}" ] && printf '%s\n' "$line" >&3
    if [ "$line" = quit ] && [ "$mode" != ignore-quit ]; then
        echo quit >> "$log/runs"
        exit 0
    fi
done
echo eof >> "$log/runs"
# A shell's trap does not survive exec, so the ignoring one stays deaf to SIGTERM in perl.
[ "$mode" = ignore-quit ] && exec perl -e '$SIG{TERM} = "IGNORE"; sleep 600'
exec sleep 600
)";
}

// Where the fake player records, for the life of the object (sets the variable it reads).
class FakePlayerLog {
  public:
    FakePlayerLog() : env_("OMBRIVANE_FAKE_PLAYER_LOG", dir_.path()) {}

    const std::string& path() const { return dir_.path(); }
    std::vector<std::string> probeArgv() const { return splitAt(read("probe-argv"), '\0'); }
    std::vector<std::string> playArgv() const { return splitAt(read("play-argv"), '\0'); }
    std::vector<std::string> stdinLines() const { return splitAt(read("stdin"), '\n'); }
    std::vector<std::string> runs() const { return splitAt(read("runs"), '\n'); }
    // Whether the last slave-mode player still exists (running or not yet reaped).
    bool playerExists() const {
        int pid = std::atoi(read("play-pid").c_str());
        return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
    }
    std::string read(const std::string& name) const { return readFile(dir_.path() + "/" + name); }

  private:
    TempDir dir_;
    ScopedEnv env_;
};

// An application directory: a temporary folder, or a subfolder of one with any name
// (blanks, quotes, "$" ...). Removed with everything in it.
class AppDir {
  public:
    explicit AppDir(const std::string& subdir = "") {
        path_ = root_.path() + "/";
        if (!subdir.empty()) {
            path_ += subdir + "/";
            mkdir(path_.c_str(), 0755);
        }
    }

    // The directory with its trailing "/", as applicationDir() gives it.
    const std::string& path() const { return path_; }
    // An argv[0] that makes this the application directory.
    std::string program() const { return path_ + "ombrivane"; }
    std::string settingsFile() const { return path_ + "ombrivane.ini"; }
    // A folder beside the application directory for media files and listings.
    std::string scratch() const { return root_.path(); }

    void writeSettings(const std::string& text) const { write("ombrivane.ini", text); }
    void installFakePlayer() const { write("mplayer", fakePlayerScript(), 0755); }
    // "mplayer" as a symbolic link to target (the real player).
    void linkPlayer(const std::string& target) const {
        symlink(target.c_str(), (path_ + "mplayer").c_str());
    }
    std::string write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        std::string full = path_ + name;
        if (FILE* f = std::fopen(full.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        chmod(full.c_str(), mode);
        return full;
    }

  private:
    TempDir root_;
    std::string path_;
};

// Every window a HeadlessApp made, never destroyed.
inline std::vector<ZFileSelectDialog*>& keptWindows() {
    static auto* windows = new std::vector<ZFileSelectDialog*>;
    return *windows;
}

// The real window on the headless backend with a given argv[0]. Inputs are handled one
// at a time: each takes exactly one turn to read it and one to handle it, so a test never
// runs the script dry (which would end the program).
class HeadlessApp {
  public:
    explicit HeadlessApp(const std::string& program) : arg0_(program) {
        argv_[0] = arg0_.data();
        auto backend = std::make_unique<HeadlessBackend>();
        backend_ = backend.get();
        platform::setNextBackend(std::move(backend));
        app_ = std::make_unique<ZApplication>(argc_, argv_, ZApplication::GuiClient);
        window_ = new ZFileSelectDialog(nullptr);
        app_->showMainWidget(window_);
    }
    // The window is not deleted, as in the program: it keeps its settings store for good,
    // and holding it reachable keeps the leak checker quiet about that store.
    ~HeadlessApp() {
        keptWindows().push_back(window_);
        app_.reset();
    }
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    HeadlessBackend& backend() { return *backend_; }
    ZFileSelectDialog& window() { return *window_; }
    ZApplication& app() { return *app_; }

    // Queues one input and handles it.
    void feed(const InputEvent& e) {
        backend_->push(e);
        app_->processEvents();
        app_->processEvents();
    }
    void key(int code) { feed({InputEvent::Key, code, 0}); }
    // Handles the lines of a headless script one by one.
    void feedScript(const std::string& text) {
        for (const std::string& line : splitAt(text, '\n')) {
            if (line.empty() || line[0] == '#') continue;
            ASSERT_TRUE(backend_->loadScript(line)) << line;
            app_->processEvents();
            app_->processEvents();
        }
    }
    // Serves watched descriptors (the player's output) for ms milliseconds.
    void serveFor(int ms) { feed({InputEvent::Wait, 0, ms}); }
    // Serves descriptors until done() holds or timeoutMs have passed; returns done().
    bool serveUntil(const std::function<bool()>& done, int timeoutMs) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return done();
            serveFor(10);
        }
        return true;
    }

  private:
    std::string arg0_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    HeadlessBackend* backend_ = nullptr;
    std::unique_ptr<ZApplication> app_;
    ZFileSelectDialog* window_ = nullptr;
};

// The processes whose parent is pid, read from /proc.
inline std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> out;
    DIR* dir = opendir("/proc");
    if (!dir) return out;
    while (dirent* e = readdir(dir)) {
        pid_t candidate = std::atoi(e->d_name);
        if (candidate <= 0) continue;
        std::string stat = readFile("/proc/" + std::string(e->d_name) + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
            out.push_back(candidate);
    }
    closedir(dir);
    return out;
}

// Every process below this one whose command name is name.
inline std::vector<pid_t> descendantsNamed(const std::string& name) {
    std::vector<pid_t> found;
    std::vector<pid_t> todo = childrenOf(getpid());
    while (!todo.empty()) {
        pid_t p = todo.back();
        todo.pop_back();
        std::string comm = readFile("/proc/" + std::to_string(p) + "/comm");
        if (comm == name + "\n") found.push_back(p);
        for (pid_t c : childrenOf(p)) todo.push_back(c);
    }
    return found;
}

}  // namespace apptest

#endif
