// Fixtures of the browser and start-up tests: fixture trees, an application directory with
// a fake player, the program on the headless backend, and work done in a child process
// (as an unprivileged user, or inside a chroot).
#ifndef OMBRIVANE_TESTS_APP_BROWSERFIXTURE_H
#define OMBRIVANE_TESTS_APP_BROWSERFIXTURE_H

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QEvent.h"
#include "ZApplication.h"
#include "ZConfig.h"
#include "app/ZFileSelectDialog.h"
#include "ZListBox.h"
#include "headless/HeadlessBackend.h"
#include "support/Files.h"
#include "support/Scoped.h"

namespace browsertest {

using testsupport::readFile;
using testsupport::TempDir;

// A tree of entries under a temporary directory, made by path relative to it.
class Tree {
  public:
    const std::string& root() const { return dir.path(); }
    std::string path(const std::string& rel) const {
        return rel.empty() ? root() : root() + "/" + rel;
    }

    std::string folder(const std::string& rel, mode_t mode = 0755) const {
        std::string p = path(rel);
        EXPECT_EQ(::mkdir(p.c_str(), mode), 0) << p;
        ::chmod(p.c_str(), mode);
        return p;
    }
    std::string file(const std::string& rel, const std::string& bytes = "") const {
        return dir.write(rel, bytes);
    }
    std::string link(const std::string& target, const std::string& rel) const {
        std::string p = path(rel);
        EXPECT_EQ(::symlink(target.c_str(), p.c_str()), 0) << p;
        return p;
    }
    std::string fifo(const std::string& rel) const {
        std::string p = path(rel);
        EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0) << p;
        return p;
    }
    // A socket bound to the path; the descriptor is closed again, the entry stays.
    std::string socket(const std::string& rel) const {
        std::string p = path(rel);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        EXPECT_LT(p.size(), sizeof addr.sun_path) << p;
        std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << p;
        ::close(fd);
        return p;
    }
    // Opens the temporary directory to every user (mkdtemp makes it private).
    void openToAll() const { ::chmod(root().c_str(), 0755); }

  private:
    TempDir dir;
};

// A player stand-in: the probe ("-identify FILE") and the playback run each add a line to
// player.log beside it, the playback run then one line per command until "quit".
inline const char kFakePlayer[] = R"(#!/bin/sh
log="${0%/*}/player.log"
if [ "$1" = "-identify" ]; then
    printf 'probe %s\n' "$2" >>"$log"
    exit 0
fi
for a; do last=$a; done
printf 'play %s\n' "$last" >>"$log"
while IFS= read -r line; do
    printf 'command %s\n' "$line" >>"$log"
    [ "$line" = quit ] && exit 0
done
)";

// An application directory: the settings file (when given) and the fake player.
class AppDir {
  public:
    explicit AppDir(const std::string& ini = std::string(), bool withIni = true) {
        if (withIni) dir.file("ombrivane.ini", ini);
        dir.file("mplayer", kFakePlayer);
        ::chmod(dir.path("mplayer").c_str(), 0755);
    }
    // The directory with its trailing "/", as the program computes it from argv[0].
    std::string path() const { return dir.root() + "/"; }
    std::string program() const { return path() + "ombrivane"; }
    std::string ini() const { return dir.path("ombrivane.ini"); }
    std::string playerLog() const { return readFile(dir.path("player.log")); }
    // What the settings file holds for a key, or "<absent>".
    std::string stored(const char* group, const char* key) const {
        ZConfig config(QString::fromLocal8Bit(ini().c_str()), false);
        QString v = config.readEntry(QString(group), QString(key), QString("<absent>"));
        return v.local8Bit();
    }
    const Tree& tree() const { return dir; }

  private:
    Tree dir;
};

// Windows are never deleted, as in the program; they are kept reachable here so that the
// settings store that each of them keeps for good is not reported as a leak.
inline std::vector<ZFileSelectDialog*>& keptWindows() {
    static auto* windows = new std::vector<ZFileSelectDialog*>;  // never destroyed
    return *windows;
}

// The program as main builds it, on the headless backend, with argv[0] naming a program in
// appDir: the window is constructed (and so lists its first directory) before this returns.
class Program {
  public:
    explicit Program(const std::string& program) : arg0(program) {
        argv[0] = arg0.data();
        auto headless = std::make_unique<HeadlessBackend>();
        screen = headless.get();
        platform::setNextBackend(std::move(headless));
        app = std::make_unique<ZApplication>(argc, argv, ZApplication::GuiClient);
        win = new ZFileSelectDialog(nullptr);
        keptWindows().push_back(win);
        app->showMainWidget(win);
    }

    HeadlessBackend& backend() { return *screen; }
    ZFileSelectDialog& window() { return *win; }
    ZListBox& list() { return *static_cast<ZListBox*>(win->contentWidget()); }

    // Each row as "back ..", "folder NAME" or "file NAME" (other icons by their file name).
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int i = 0; i < list().count(); ++i) {
            ZListBoxItem* row = list().item(i);
            std::string icon = row->pixmap().iconName().utf8();
            if (icon == "gen_back_to_arrw_small.bmp") icon = "back";
            if (icon == "fm_folder_small.bmp") icon = "folder";
            if (icon == "msg_unsupport_file_type_small.bmp") icon = "file";
            out.push_back(icon + " " + row->getSubItemText(1, 0, false).local8Bit());
        }
        return out;
    }
    void list(const std::string& path) {
        window().listDirectory(QString::fromLocal8Bit(path.c_str()));
    }
    // Chooses a row as the user would; the window's slot runs before this returns.
    void choose(int row) { list().chooseRow(row); }
    // Runs the event loop over the queued input to its end, then the orderly quit.
    int run() { return app->exec(); }
    // Quits through the right soft key, which stores the directory on show.
    void quit() { win->pressQuitKey(); }

  private:
    std::string arg0;
    int argc = 1;
    char* argv[2] = {nullptr, nullptr};
    HeadlessBackend* screen = nullptr;
    std::unique_ptr<ZApplication> app;
    ZFileSelectDialog* win = nullptr;
};

// Quits prog and returns the directory that the quit stored.
inline std::string storedDirAfterQuit(Program& prog, const AppDir& appDir) {
    prog.quit();
    return appDir.stored("FILESELECT", "LASTDIR");
}

// Runs body in a child process after prepare (both in the child); returns what body
// returned, or a text that starts with "child:" when the child failed.
inline std::string inChild(const std::function<bool()>& prepare,
                           const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "child: no pipe";
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return "child: no fork";
    if (pid == 0) {
        ::close(fds[0]);
        std::string out =
            prepare() ? body() : std::string("child: preparation failed: ") + std::strerror(errno);
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child: ended abnormally";
    return out;
}

// The unprivileged user and group that permission cases run as.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// In a child: drops to the unprivileged user, so that permission bits count (they stop
// nothing for root). Already unprivileged: nothing to do.
inline bool dropPrivileges() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNoGroup, kNoGroup, kNoGroup) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

// Rows joined by line feeds, for one text out of a child.
inline std::string joined(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

}  // namespace browsertest

#endif
