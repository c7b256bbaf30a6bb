// The browser's listing against the least work a listing needs and against ls.
//
// For directories of 1,000 to 1,000,000 entries (half folders, half files, a few links), with
// names in one case and in mixed case, on tmpfs and on disk, it times in one run, round by
// round and in turn: the program itself as a whole process on a pseudo-terminal (start, first
// screen, quit with F10); listing_floor (beside this program), one readdir pass that sorts the
// names bytewise into two lists; the same floor with ncurses started and one screen drawn, on
// a pseudo-terminal too; and "LC_ALL=C ls -1 -p --group-directories-first". It prints the
// medians and the ratios, the peak memory of one listing per entry beyond the names' own bytes
// (in a fresh process, from its peak resident size), and the time the window takes to enter an
// empty subfolder of a 100,000-entry folder and to leave it again.
//
// Usage: listing_bench [ROUNDS [LARGEST]]   (default 5 rounds, up to 1000000 entries)
//        listing_bench --peak DIR           (used by the former: one listing's peak growth)
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessBackend.h"
#include "ZApplication.h"
#include "ZFileSelectDialog.h"
#include "ZListBox.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    return std::fclose(f) == 0;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec && ::chmod(to.c_str(), 0755) == 0;
}

// n entries: links as make_listing_fixture.sh makes them, the rest half folders, half files.
// With mixed, every other name begins with a small letter instead of a capital (folders) or
// the other way round (files). Returns the sum of the names' lengths in bytes.
size_t makeFixture(const std::string& dir, int n, bool mixed) {
    ::mkdir(dir.c_str(), 0755);
    int links = std::max(2, n / 1000);
    int folders = (n - links) / 2;
    int files = n - links - folders;
    size_t bytes = 0;
    char name[64];
    for (int i = 1; i <= folders; ++i) {
        std::snprintf(name, sizeof name, mixed && i % 2 ? "folder %d" : "Folder %d", i);
        ::mkdir((dir + "/" + name).c_str(), 0755);
        bytes += std::strlen(name);
    }
    for (int i = 1; i <= files; ++i) {
        std::snprintf(name, sizeof name, mixed && i % 2 ? "Track %d.mp3" : "track %d.mp3", i);
        int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        bytes += std::strlen(name);
    }
    for (int i = 1; i <= links; ++i) {
        char target[64];
        if (i % 2) {
            std::snprintf(name, sizeof name, "link to folder %d", i);
            int to = (i + 1) / 2;
            std::snprintf(target, sizeof target, mixed && to % 2 ? "folder %d" : "Folder %d", to);
        } else {
            std::snprintf(name, sizeof name, "link to track %d.mp3", i);
            int to = i / 2;
            std::snprintf(target, sizeof target, mixed && to % 2 ? "Track %d.mp3" : "track %d.mp3",
                          to);
        }
        if (::symlink(target, (dir + "/" + name).c_str()) == 0) bytes += std::strlen(name);
    }
    return bytes;
}

// Runs argv with standard output to /dev/null (or to out when given); returns the elapsed
// milliseconds, or -1 when it failed.
double runTimed(const char* const* argv, bool cLocale, std::string* out = nullptr) {
    int pipeFds[2] = {-1, -1};
    if (out && ::pipe(pipeFds) != 0) return -1;
    auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int fd = out ? pipeFds[1] : ::open("/dev/null", O_WRONLY);
        ::dup2(fd, 1);
        if (cLocale) ::setenv("LC_ALL", "C", 1);
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    if (out) {
        ::close(pipeFds[1]);
        char buf[512];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
            out->append(buf, static_cast<size_t>(n));
        ::close(pipeFds[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    double ms = msSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// The resident-size figures of this process, in kilobytes: VmHWM (peak) or VmRSS.
long statusKb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// The program's window on the headless backend, recording off, started in an empty folder.
struct Browser {
    explicit Browser(const std::string& appDir) : arg0(appDir + "/ombrivane") {
        argv[0] = arg0.data();
        runningExecutable = nullptr;  // the executable is the benchmark: argv[0] places it
        auto headless = std::make_unique<HeadlessBackend>();
        headless->setRecording(false);
        platform::setNextBackend(std::move(headless));
        app = std::make_unique<ZApplication>(argc, argv, ZApplication::GuiClient);
        window = new ZFileSelectDialog(nullptr);  // kept, as the program keeps it
    }
    std::string arg0;
    int argc = 1;
    char* argv[2] = {nullptr, nullptr};
    std::unique_ptr<ZApplication> app;
    ZFileSelectDialog* window = nullptr;
};

ZListBox* listOf(ZFileSelectDialog* window) {
    return static_cast<ZListBox*>(window->contentWidget());
}

// Runs argv on a new pseudo-terminal of 40 by 120 as a terminal program would run, waits
// until its output shows the marker (the first screen is on), sends the key and waits for
// the end; returns the elapsed milliseconds from the start, or -1 when it failed.
double runOnTerminal(const char* const* argv, const char* marker, const char* key) {
    struct winsize size = {40, 120, 0, 0};
    int master = -1;
    auto start = Clock::now();
    pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return -1;
    if (pid == 0) {
        ::setenv("TERM", "xterm", 1);
        ::unsetenv("OMBRIVANE_BACKEND");
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    // The marker may arrive cut in two: keep the tail of what came before.
    std::string seen;
    bool sent = false, closed = false;
    char buf[65536];
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < deadline) {
        pollfd p = {master, POLLIN, 0};
        if (::poll(&p, 1, 1000) < 0) break;
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) {
            closed = true;  // the program has ended, or is ending, and closed the terminal
            break;
        }
        if (sent) continue;
        seen.append(buf, static_cast<size_t>(n));
        if (seen.find(marker) != std::string::npos) {
            sent = ::write(master, key, std::strlen(key)) == static_cast<ssize_t>(std::strlen(key));
        } else if (seen.size() > 64) {
            seen.erase(0, seen.size() - 64);
        }
    }
    int status = 0;
    if (!closed) {  // stuck: no end within the deadline
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ::close(master);
        return -1;
    }
    ::waitpid(pid, &status, 0);
    double ms = msSince(start);
    ::close(master);
    return sent && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

const char* fileSystemOf(const std::string& path) {
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) != 0) return "?";
    return fs.f_type == 0x01021994 ? "tmpfs" : "disk";
}

// Peak memory of one listing of dir beyond what the process held just before it, in bytes:
// the program runs itself afresh (--peak), so no heap left over from earlier listings hides
// what this one needs. -1 when it could not be measured.
long listingPeakBytes(const std::string& self, const std::string& dir) {
    const char* peakArgv[] = {self.c_str(), "--peak", dir.c_str(), nullptr};
    std::string out;
    if (runTimed(peakArgv, false, &out) < 0) return -1;
    return std::atol(out.c_str());
}

// The --peak mode: lists dir once and prints the growth of the peak resident size.
int peakMode(const std::string& dir) {
    Browser b("/nonexistent");
    const QString path = QString::fromLocal8Bit(dir.c_str());
    int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    bool reset = fd >= 0 && ::write(fd, "5", 1) == 1;  // the peak starts again from here
    if (fd >= 0) ::close(fd);
    long before = statusKb("VmRSS");
    b.window->listDirectory(path);
    long peak = statusKb("VmHWM");
    if (!reset || before <= 0 || peak <= 0) return 1;
    std::printf("%ld\n", (peak - before) * 1024);
    return 0;
}

// Enters an empty subfolder of dir through its row, as a chosen row does, and leaves it
// through the back row; adds the times of both and of a plain listing of dir and of the empty
// folder, in milliseconds.
void enterAndLeave(Browser& b, const std::string& dir, const std::string& sub,
                   std::vector<double>* enter, std::vector<double>* leave,
                   std::vector<double>* listing, std::vector<double>* emptyListing) {
    const QString path = QString::fromLocal8Bit(dir.c_str());
    auto start = Clock::now();
    b.window->listDirectory(path);
    listing->push_back(msSince(start));
    ZListBox* list = listOf(b.window);
    int row = -1;
    for (int i = 0; i < list->count() && row < 0; ++i)
        if (list->text(i).local8Bit() == sub) row = i;
    if (row < 0) return;
    start = Clock::now();
    list->chooseRow(row);
    enter->push_back(msSince(start));
    if (list->count() < 1) return;
    start = Clock::now();
    list->chooseRow(0);
    leave->push_back(msSince(start));
    start = Clock::now();
    b.window->listDirectory(QString::fromLocal8Bit((dir + "/" + sub).c_str()));
    emptyListing->push_back(msSince(start));
}

}  // namespace

int main(int argc, char** argv) {
    std::string self = argv[0];
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return peakMode(argv[2]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int largest = argc > 2 ? std::atoi(argv[2]) : 1000000;
    std::string floorProgram = self.substr(0, self.rfind('/') + 1) + "listing_floor";
    if (::access(floorProgram.c_str(), X_OK) != 0 || ::access(OMBRIVANE_PROGRAM, X_OK) != 0) {
        std::fprintf(stderr, "listing_bench: %s or %s is missing\n", floorProgram.c_str(),
                     OMBRIVANE_PROGRAM);
        return 1;
    }
    // tmpfs where the system has one at /dev/shm, the disk under /var/tmp.
    std::vector<std::string> roots;
    for (const char* parent : {"/dev/shm", "/var/tmp"}) {
        std::string base = std::string(parent) + "/listing-bench-XXXXXX";
        if (::mkdtemp(base.data())) roots.push_back(base);
    }
    int status = 0;
    std::printf("%-6s %-6s %8s %10s %10s %10s %10s %8s %8s %8s %10s\n", "fs", "names", "entries",
                "program", "floor", "+ncurses", "ls", "/floor", "/+curses", "/ls", "B/entry");
    std::printf("%-6s %-6s %8s %10s %10s %10s %10s\n", "", "", "", "ms", "ms", "ms", "ms");
    for (const std::string& root : roots) {
        const char* fs = fileSystemOf(root);
        // The program runs from a copy beside its own settings file, which names the folder.
        const std::string appDir = root + "/app";
        ::mkdir(appDir.c_str(), 0755);
        const std::string program = appDir + "/ombrivane";
        if (!copyFile(OMBRIVANE_PROGRAM, program)) {
            std::fprintf(stderr, "listing_bench: cannot copy the program\n");
            return 1;
        }
        for (bool mixed : {false, true}) {
            for (int n : {1000, 10000, 100000, 1000000}) {
                if (n > largest) continue;
                std::string dir = root + "/dir" + std::to_string(n) + (mixed ? "mixed" : "");
                size_t nameBytes = makeFixture(dir, n, mixed);
                writeFile(appDir + "/ombrivane.ini", "[FILESELECT]\nLASTDIR = " + dir + "\n");
                const char* programArgv[] = {program.c_str(), nullptr};
                const char* floorArgv[] = {floorProgram.c_str(), dir.c_str(), nullptr};
                const char* screenArgv[] = {floorProgram.c_str(), "--screen", dir.c_str(), nullptr};
                const char* lsArgv[] = {"/bin/ls",   "-1",   "-p", "--group-directories-first",
                                        dir.c_str(), nullptr};
                const char* f10 = "\033[21~";
                std::vector<double> ours, floorMs, screenMs, lsMs;
                // The four take turns round by round, each round starting with another, so
                // that a busy moment of the machine does not fall on one of them alone.
                for (int r = 0; r < rounds; ++r) {
                    for (int k = 0; k < 4; ++k) {
                        double ms = -1;
                        std::vector<double>* into = nullptr;
                        switch ((r + k) % 4) {
                            case 0:
                                ms = runOnTerminal(programArgv, "F10", f10);
                                into = &ours;
                                break;
                            case 1:
                                ms = runTimed(floorArgv, false);
                                into = &floorMs;
                                break;
                            case 2:
                                ms = runOnTerminal(screenArgv, "F10", "q");
                                into = &screenMs;
                                break;
                            default:
                                ms = runTimed(lsArgv, true);
                                into = &lsMs;
                                break;
                        }
                        if (ms >= 0)
                            into->push_back(ms);
                        else
                            status = 1;
                    }
                }
                const double o = median(ours), f = median(floorMs), c = median(screenMs),
                             l = median(lsMs);
                long peak = listingPeakBytes(self, dir);
                double perEntry =
                    peak >= 0 ? (static_cast<double>(peak) - static_cast<double>(nameBytes)) / n
                              : -1;
                if (peak < 0) status = 1;
                std::printf(
                    "%-6s %-6s %8d %10.2f %10.2f %10.2f %10.2f %7.2fx %7.2fx %7.2fx %10.1f\n", fs,
                    mixed ? "mixed" : "one", n, o, f, c, l, f > 0 ? o / f : 0.0,
                    c > 0 ? o / c : 0.0, l > 0 ? o / l : 0.0, perEntry);
                std::fflush(stdout);
            }
        }
    }

    // Entering an empty subfolder of a 100,000-entry folder and leaving it again.
    for (const std::string& root : roots) {
        std::string dir = root + "/dir100000";
        if (::access(dir.c_str(), F_OK) != 0) continue;
        const std::string sub = "Folder 1";
        std::vector<double> enter, leave, listing, emptyListing;
        {
            Browser b("/nonexistent");
            for (int r = 0; r < std::max(rounds, 5); ++r)
                enterAndLeave(b, dir, sub, &enter, &leave, &listing, &emptyListing);
        }
        const double e = median(enter), lv = median(leave), li = median(listing),
                     el = median(emptyListing);
        std::printf(
            "%s, 100,000 entries: enter an empty subfolder %.3f ms (its own listing %.3f ms), "
            "leave it %.2f ms (the folder's own listing %.2f ms): %.3f ms and %.3f ms beyond\n",
            fileSystemOf(root), e, el, lv, li, e - el, lv - li);
        std::fflush(stdout);
        if (enter.empty() || leave.empty()) status = 1;
    }
    for (const std::string& root : roots) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    return status;
}
