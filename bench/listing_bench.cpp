// The browser's listing against the least work a listing needs and against ls.
//
// For directories of 1,000, 10,000 and 100,000 entries (half folders, half files, a few links)
// it times, in the same run: listDirectory of the window on the headless backend with
// recording off; listing_floor (beside this program), which reads the directory twice and
// sorts the names; and "LC_ALL=C ls -1 -p --group-directories-first". Each is the best of
// several rounds. It then prints the ratios, and the peak memory of one listing per row
// beyond the names' own bytes, measured in a fresh process from its peak resident size.
//
// Usage: listing_bench [ROUNDS]   (default 7)
//        listing_bench --peak APPDIR DIR   (used by the former: one listing's peak growth)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

#include "ZApplication.h"
#include "ZListBox.h"
#include "ZFileSelectDialog.h"
#include "HeadlessBackend.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    return std::fclose(f) == 0;
}

// n entries: links as make_listing_fixture.sh makes them, the rest half folders, half files.
// Returns the sum of the names' lengths in bytes.
size_t makeFixture(const std::string& dir, int n) {
    ::mkdir(dir.c_str(), 0755);
    int links = std::max(2, n / 1000);
    int folders = (n - links) / 2;
    int files = n - links - folders;
    size_t bytes = 0;
    char name[64];
    for (int i = 1; i <= folders; ++i) {
        std::snprintf(name, sizeof name, "Folder %d", i);
        ::mkdir((dir + "/" + name).c_str(), 0755);
        bytes += std::strlen(name);
    }
    for (int i = 1; i <= files; ++i) {
        std::snprintf(name, sizeof name, "track %d.mp3", i);
        int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        bytes += std::strlen(name);
    }
    for (int i = 1; i <= links; ++i) {
        char target[64];
        if (i % 2) {
            std::snprintf(name, sizeof name, "link to folder %d", i);
            std::snprintf(target, sizeof target, "Folder %d", (i + 1) / 2);
        } else {
            std::snprintf(name, sizeof name, "link to track %d.mp3", i);
            std::snprintf(target, sizeof target, "track %d.mp3", i / 2);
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

int rowCount(ZFileSelectDialog* window) {
    return static_cast<ZListBox*>(window->contentWidget())->count();
}

// Peak memory of one listing of dir beyond what the process held just before it, in bytes:
// the program runs itself afresh (--peak), so no heap left over from earlier listings hides
// what this one needs. -1 when it could not be measured.
long listingPeakBytes(const std::string& self, const std::string& appDir, const std::string& dir) {
    const char* peakArgv[] = {self.c_str(), "--peak", appDir.c_str(), dir.c_str(), nullptr};
    std::string out;
    if (runTimed(peakArgv, false, &out) < 0) return -1;
    return std::atol(out.c_str());
}

// The --peak mode: lists dir once and prints the growth of the peak resident size.
int peakMode(const std::string& appDir, const std::string& dir) {
    Browser b(appDir);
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

}  // namespace

int main(int argc, char** argv) {
    std::string self = argv[0];
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) return peakMode(argv[2], argv[3]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::string floorProgram = self.substr(0, self.rfind('/') + 1) + "listing_floor";
    if (::access(floorProgram.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "listing_bench: %s is missing\n", floorProgram.c_str());
        return 1;
    }
    char base[] = "/tmp/listing-bench-XXXXXX";
    if (!::mkdtemp(base)) return 1;
    std::string root = base;
    std::string appDir = root + "/app", empty = root + "/empty";
    ::mkdir(appDir.c_str(), 0755);
    ::mkdir(empty.c_str(), 0755);
    writeFile(appDir + "/ombrivane.ini", "[FILESELECT]\nLASTDIR = " + empty + "\n");

    std::printf("%8s %8s %10s %10s %10s %9s %9s %12s\n", "entries", "rows", "list ms", "floor ms",
                "ls ms", "/floor", "/ls", "B/row peak");
    int status = 0;
    for (int n : {1000, 10000, 100000}) {
        std::string dir = root + "/dir" + std::to_string(n);
        size_t nameBytes = makeFixture(dir, n);

        // The three take turns round by round, so that a busy moment of the machine does
        // not fall on one of them alone.
        const char* floorArgv[] = {floorProgram.c_str(), dir.c_str(), "1", nullptr};
        const char* lsArgv[] = {"/bin/ls",   "-1",   "-p", "--group-directories-first",
                                dir.c_str(), nullptr};
        double ours = -1, floorMs = -1, lsMs = -1;
        int rows = 0;
        {
            Browser b(appDir);
            const QString path = QString::fromLocal8Bit(dir.c_str());
            auto keepBest = [](double& best, double ms) {
                if (ms >= 0 && (best < 0 || ms < best)) best = ms;
            };
            for (int r = 0; r < rounds; ++r) {
                auto start = Clock::now();
                b.window->listDirectory(path);
                keepBest(ours, msSince(start));
                std::string floorOut;
                if (runTimed(floorArgv, false, &floorOut) >= 0) {
                    if (const char* at = std::strstr(floorOut.c_str(), " ms "))
                        keepBest(floorMs, std::atof(at + 4));
                }
                keepBest(lsMs, runTimed(lsArgv, true));
            }
            rows = rowCount(b.window);
            b.window->listDirectory(QString::fromLocal8Bit(empty.c_str()));
        }

        long peak = listingPeakBytes(self, appDir, dir);
        double perRow = peak >= 0 && rows > 0
                            ? (static_cast<double>(peak) - static_cast<double>(nameBytes)) / rows
                            : -1;
        std::printf("%8d %8d %10.3f %10.3f %10.3f %8.2fx %8.2fx %12.1f\n", n, rows, ours, floorMs,
                    lsMs, floorMs > 0 ? ours / floorMs : 0.0, lsMs > 0 ? ours / lsMs : 0.0, perRow);
        if (floorMs < 0 || lsMs < 0 || peak < 0) status = 1;
        std::fflush(stdout);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return status;
}
