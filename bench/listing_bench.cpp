// The browser's listing against the least work a listing needs, against ls and nnn.
//
// Four kinds of names, at 10,000, 100,000 and 1,000,000 entries. A phone's camera folder:
// "IMG_20190101_090034.jpg", a video in ten, bursts, created in the order taken, beside one
// folder of thumbnails. The names a music collection has: about 60 bytes ("Artist - Album 12
// - 03 Title.flac"), nearly half of them with accents or other non-ASCII letters, one entry
// in twenty a folder, created in shuffled order. And, when asked for, the benchmark's plain
// ones (half folders, half files, a few links), in one case or mixed case. On tmpfs and on
// disk, it times in one run, round by round and in turn: the program itself as a whole
// process on a pseudo-terminal (start, first screen, quit with F10); listing_floor (beside
// this program), which reads the names with getdents64 into one arena and sorts them into
// two lists by an 8-byte prefix; the same floor with ncurses started and one screen drawn,
// on a pseudo-terminal too; "LC_ALL=C ls -1A -p --group-directories-first"; and nnn -H,
// where it is installed, on a pseudo-terminal up to its first screen. Each folder is timed
// in both orders of the rows: by the names' bytes, and natural (the settings' SORT =
// natural; the floor's --natural; ls with -v; nnn only in the first). It prints the medians
// and the ratios, and the peak memory of one listing per entry, the program's against the
// floor's, each in a fresh process from its peak resident size. Last, the time the window
// takes to enter a subfolder of a 100,000-entry folder and to go back to the unchanged
// folder.
//
// Every child runs with HOME and the XDG folders in the benchmark's own temporary folder.
//
// Usage: listing_bench [ROUNDS [LARGEST [KINDS [ORDERS [SMALLEST]]]]]   (default 5 rounds,
//            10,000 up to 1,000,000 entries, KINDS "camera,collection" (also "one", "mixed"),
//            ORDERS "bytes,natural"); LISTING_BENCH_PROGRAM names another build to time
//            (the peak is always this build's)
//        listing_bench --peak DIR [natural]   (used by the former: one listing's peak)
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
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HeadlessBackend.h"
#include "ZApplication.h"
#include "ZFileSelectDialog.h"
#include "ZListBox.h"
#include "medians.h"

namespace {

using bench::Clock;

double msSince(Clock::time_point start) {
    return bench::ms(Clock::now() - start);
}

// A contender that gave no sample shows as -1.
double median(std::vector<double> v) {
    return bench::median(std::move(v), -1);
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

// Words of a music collection's names: those of the first list are ASCII, those of the
// second hold accents or other scripts.
const char* const kPlainWords[] = {
    "The Midnight Owls", "Blue Harbour",    "Silver Lake", "Kate Wilson Band", "Paper Moon",
    "Northern Lights",   "Desert Rose",     "Night Drive", "Greatest Hits",    "Second Wind",
    "Live in Berlin",    "Electric Garden", "Slow Motion", "Summer Rain",      "Empty Rooms",
    "Old Friends",       "Radio Static",    "Golden Hour", "Long Way Home",    "Echoes"};
const char* const kAccentedWords[] = {
    "Björk Åström",  "Zoë Lefèvre",    "Jürgen Weiß", "Łukasz Żółw",
    "Peña y Mañana", "Søren Kjærgård", "Été indien",  "Café Müller",
    "Noční můra",    "Ça ira",         "Белые ночи",  "Ελένη",
    "東京 Strings",  "Färjan",         "Déjà vu",     "Über den Wolken"};
const char* const kExtensions[] = {"mp3", "flac", "ogg", "m4a"};

// One collection name: "Artist - Album N - TT Title.ext" (some titles of two words) for a file,
// "Artist - Album N (Year)" for a folder. Serial and track make every name distinct; accented puts
// words of the second list in.
std::string collectionName(std::mt19937& random, int serial, int track, bool folder,
                           bool accented) {
    auto word = [&random](bool fromAccented) {
        if (fromAccented)
            return kAccentedWords[random() % (sizeof kAccentedWords / sizeof *kAccentedWords)];
        return kPlainWords[random() % (sizeof kPlainWords / sizeof *kPlainWords)];
    };
    // An accented name has one or two words of the second list.
    const bool accentArtist = accented && random() % 2;
    const bool accentTitle = accented && (!accentArtist || random() % 2);
    std::string name = word(accentArtist);
    name += " - ";
    name += word(false);
    name += " " + std::to_string(serial);
    char tail[64];
    if (folder) {
        std::snprintf(tail, sizeof tail, " (%u)", 1960 + static_cast<unsigned>(random() % 64));
        return name + tail;
    }
    std::snprintf(tail, sizeof tail, " - %02d ", track);
    name += tail;
    name += word(accentTitle);
    // Every other title runs to two words.
    if (random() % 2) {
        name += " ";
        name += word(false);
    }
    name += ".";
    name += kExtensions[random() % 4];
    return name;
}

// n entries as a phone's camera folder holds them: "IMG_20240101_123456.jpg", one in ten a
// video ("VID_..._123456.mp4"), a few taken in the same second ("IMG_..._123456_1.jpg"), the
// times rising by a few seconds to a few hours, created in the order they were taken, and one
// folder of thumbnails beside them. Returns the sum of the names' lengths in bytes.
size_t makeCamera(const std::string& dir, int n) {
    ::mkdir(dir.c_str(), 0755);
    std::mt19937 random(20240101);
    std::tm when{};
    when.tm_year = 2019 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 1;
    when.tm_hour = 9;
    time_t t = ::timegm(&when);
    size_t bytes = 0;
    const std::string thumbnails = ".thumbnails";
    ::mkdir((dir + "/" + thumbnails).c_str(), 0755);
    bytes += thumbnails.size();
    char name[64];
    int burst = 0;
    bool burstJustEnded = false;
    for (int i = 1; i < n; ++i) {
        // A burst follows a single shot, so that each picture's name is its own.
        if (burst == 0 && !burstJustEnded && random() % 20 == 0) burst = 1;
        burstJustEnded = false;
        const bool video = burst == 0 && random() % 10 == 0;
        if (burst == 0) {
            const unsigned step = random() % 4 == 0 ? 600 + random() % 14400 : 2 + random() % 90;
            t += static_cast<time_t>(step);
        }
        std::tm parts{};
        ::gmtime_r(&t, &parts);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &parts);
        if (burst > 0 && !video)
            std::snprintf(name, sizeof name, "IMG_%s_%d.jpg", stamp, burst);
        else
            std::snprintf(name, sizeof name, video ? "VID_%s.mp4" : "IMG_%s.jpg", stamp);
        // A burst runs to three pictures at most, each taken in the same second.
        const int next = burst > 0 && burst < 3 && random() % 2 ? burst + 1 : 0;
        burstJustEnded = burst > 0 && next == 0;
        burst = next;
        int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        bytes += std::strlen(name);
    }
    return bytes;
}

// n entries with a collection's names (see collectionName), 45 % of them accented, one in
// twenty a folder, created in shuffled order; *folder gets one folder's name. Returns the sum
// of the names' lengths in bytes.
size_t makeCollection(const std::string& dir, int n, std::string* folder) {
    ::mkdir(dir.c_str(), 0755);
    std::mt19937 random(20261218);
    std::vector<std::pair<std::string, bool>> names;
    names.reserve(static_cast<size_t>(n));
    const int folders = std::max(1, n / 20);
    for (int i = 0; i < n; ++i) {
        const bool isFolder = i < folders;
        const bool accented = random() % 100 < 45;
        const int serial = isFolder ? i : (i - folders) / 12;
        names.emplace_back(
            collectionName(random, serial, (i - folders) % 12 + 1, isFolder, accented), isFolder);
    }
    *folder = names.front().first;
    std::shuffle(names.begin(), names.end(), random);
    size_t bytes = 0;
    for (const auto& [name, isFolder] : names) {
        const std::string path = dir + "/" + name;
        if (isFolder) {
            ::mkdir(path.c_str(), 0755);
        } else {
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        bytes += name.size();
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

// The entries of dir as its listing reports them, "." and ".." left out.
int entriesOf(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return -1;
    int n = 0;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
    ::closedir(d);
    return n;
}

const char* fileSystemOf(const std::string& path) {
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) != 0) return "?";
    return fs.f_type == 0x01021994 ? "tmpfs" : "disk";
}

// Peak memory of one listing beyond what the process held just before it, in bytes, as the
// program (this one, --peak) or the floor prints it: each runs afresh, so no heap left over
// from earlier listings hides what this one needs. -1 when it could not be measured.
long listingPeakBytes(const std::string& program, const std::vector<std::string>& args) {
    std::vector<const char*> argv = {program.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    std::string out;
    if (runTimed(argv.data(), false, &out) < 0) return -1;
    return std::atol(out.c_str());
}

// The --peak mode: lists dir once, naturally sorted when natural, and prints the growth of
// the peak resident size.
int peakMode(const std::string& dir, bool natural) {
    // The order comes from a settings file of its own, which names no folder to start in.
    std::string appDir = "/nonexistent";
    std::string made = "/tmp/listing-bench-peak-XXXXXX";
    if (natural) {
        if (!::mkdtemp(made.data())) return 1;
        appDir = made;
        writeFile(appDir + "/ombrivane.ini", "[FILESELECT]\nSORT = natural\n");
    }
    Browser b(appDir);
    const QString path = QString::fromLocal8Bit(dir.c_str());
    int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    bool reset = fd >= 0 && ::write(fd, "5", 1) == 1;  // the peak starts again from here
    if (fd >= 0) ::close(fd);
    long before = statusKb("VmRSS");
    b.window->listDirectory(path);
    long peak = statusKb("VmHWM");
    if (natural) {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    }
    if (!reset || before <= 0 || peak <= 0) return 1;
    std::printf("%ld\n", (peak - before) * 1024);
    return 0;
}

// Enters the subfolder sub of dir through its row, as a chosen row does, and goes back to dir
// through the back row; adds the times of both and of a plain listing of dir and of the
// subfolder, in milliseconds.
void enterAndLeave(Browser& b, const std::string& dir, const std::string& sub,
                   std::vector<double>* enter, std::vector<double>* leave,
                   std::vector<double>* listing, std::vector<double>* subListing) {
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
    if (list->currentItem() != row)
        std::fprintf(stderr, "listing_bench: cursor not on %s\n", sub.c_str());
    start = Clock::now();
    b.window->listDirectory(QString::fromLocal8Bit((dir + "/" + sub).c_str()));
    subListing->push_back(msSince(start));
}

// A private HOME and XDG folders for every child (and for this process), so that nothing
// lands in the user's own; the path, to be removed at the end.
std::string privateHome() {
    std::string home = "/tmp/listing-bench-home-XXXXXX";
    if (!::mkdtemp(home.data())) return std::string();
    const char* const vars[][2] = {{"XDG_CONFIG_HOME", "/config"},
                                   {"XDG_STATE_HOME", "/state"},
                                   {"XDG_DATA_HOME", "/data"},
                                   {"XDG_CACHE_HOME", "/cache"},
                                   {"XDG_RUNTIME_DIR", "/run"}};
    ::setenv("HOME", home.c_str(), 1);
    for (const auto& v : vars) {
        const std::string p = home + v[1];
        ::mkdir(p.c_str(), 0700);
        ::setenv(v[0], p.c_str(), 1);
    }
    return home;
}

enum class Names { One, Mixed, Camera, Collection };

const char* nameOf(Names k) {
    switch (k) {
        case Names::One:
            return "one";
        case Names::Mixed:
            return "mixed";
        case Names::Camera:
            return "cam";
        case Names::Collection:
            break;
    }
    return "coll";
}

// The word that asks for a kind on the command line.
const char* wordOf(Names k) {
    return k == Names::Camera ? "camera" : k == Names::Collection ? "collection" : nameOf(k);
}

}  // namespace

int main(int argc, char** argv) {
    std::string self = argv[0];
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--peak") == 0)
        return peakMode(argv[2], argc == 4 && std::strcmp(argv[3], "natural") == 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int largest = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const std::string kinds = argc > 3 ? argv[3] : "camera,collection";
    const std::string orders = argc > 4 ? argv[4] : "bytes,natural";
    const int smallest = argc > 5 ? std::atoi(argv[5]) : 0;
    // Another build of the program (an earlier one, to compare with) where the environment
    // names one.
    const char* named = std::getenv("LISTING_BENCH_PROGRAM");
    const std::string programBuilt = named && *named ? named : OMBRIVANE_PROGRAM;
    std::string floorProgram = self.substr(0, self.rfind('/') + 1) + "listing_floor";
    if (::access(floorProgram.c_str(), X_OK) != 0 || ::access(programBuilt.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "listing_bench: %s or %s is missing\n", floorProgram.c_str(),
                     programBuilt.c_str());
        return 1;
    }
    const std::string nnn = "/usr/bin/nnn";
    const bool haveNnn = ::access(nnn.c_str(), X_OK) == 0;
    const std::string home = privateHome();
    if (home.empty()) return 1;
    // tmpfs where the system has one at /dev/shm, the disk under /var/tmp.
    std::vector<std::string> roots;
    for (const char* parent : {"/dev/shm", "/var/tmp"}) {
        std::string base = std::string(parent) + "/listing-bench-XXXXXX";
        if (::mkdtemp(base.data())) roots.push_back(base);
    }
    int status = 0;
    std::printf("%-6s %-5s %-5s %8s %9s %9s %9s %9s %9s %7s %7s %7s %7s %6s %7s %7s %6s\n", "fs",
                "names", "order", "entries", "program", "floor", "+ncurses", "ls", "nnn", "/floor",
                "/+curs", "/ls", "/nnn", "name", "peak", "floor", "/floor");
    std::printf("%-6s %-5s %-5s %8s %9s %9s %9s %9s %9s %7s %7s %7s %7s %6s %7s %7s %6s\n", "", "",
                "", "", "ms", "ms", "ms", "ms", "ms", "", "", "", "", "B", "B/entry", "B/entry",
                "peak");
    // A folder of 100,000 entries of each kind and one of its folders, for entering and leaving.
    std::vector<std::pair<std::string, std::string>> hundredThousand;
    for (const std::string& root : roots) {
        const char* fs = fileSystemOf(root);
        // The program runs from a copy beside its own settings file, which names the folder.
        const std::string appDir = root + "/app";
        ::mkdir(appDir.c_str(), 0755);
        const std::string program = appDir + "/ombrivane";
        if (!copyFile(programBuilt, program)) {
            std::fprintf(stderr, "listing_bench: cannot copy the program\n");
            return 1;
        }
        for (Names kind : {Names::One, Names::Mixed, Names::Camera, Names::Collection}) {
            if (kinds.find(wordOf(kind)) == std::string::npos) continue;
            for (int n : {10000, 100000, 1000000}) {
                if (n > largest || n < smallest) continue;
                std::string dir = root + "/dir" + std::to_string(n) + nameOf(kind);
                std::string sub = kind == Names::Camera ? ".thumbnails" : "Folder 1";
                size_t nameBytes = kind == Names::Collection ? makeCollection(dir, n, &sub)
                                   : kind == Names::Camera
                                       ? makeCamera(dir, n)
                                       : makeFixture(dir, n, kind == Names::Mixed);
                if (n == 100000 && kind != Names::Mixed) hundredThousand.emplace_back(dir, sub);
                for (const bool natural : {false, true}) {
                    if (orders.find(natural ? "natural" : "bytes") == std::string::npos) continue;
                    writeFile(appDir + "/ombrivane.ini", "[FILESELECT]\nLASTDIR = " + dir + "\n" +
                                                             (natural ? "SORT = natural\n" : ""));
                    const char* programArgv[] = {program.c_str(), nullptr};
                    // The floor's arguments in either order.
                    const char* floorArgv[] = {floorProgram.c_str(), dir.c_str(), nullptr};
                    const char* screenArgv[] = {floorProgram.c_str(), "--screen", dir.c_str(),
                                                nullptr};
                    const char* floorNatural[] = {floorProgram.c_str(), "--natural", dir.c_str(),
                                                  nullptr};
                    const char* screenNatural[] = {floorProgram.c_str(), "--natural", "--screen",
                                                   dir.c_str(), nullptr};
                    const char* lsArgv[] = {"/bin/ls",   natural ? "-1Av" : "-1A",
                                            "-p",        "--group-directories-first",
                                            dir.c_str(), nullptr};
                    // -H: hidden names too, as every other contender lists them.
                    const char* nnnArgv[] = {nnn.c_str(), "-H", dir.c_str(), nullptr};
                    // nnn's status line counts the entries: "1/N" once its first screen is up.
                    const std::string nnnMarker = "1/" + std::to_string(entriesOf(dir));
                    const char* f10 = "\033[21~";
                    const int contenders = haveNnn && !natural ? 5 : 4;
                    std::vector<double> times[5];
                    // They take turns round by round, each round starting with another, so that a
                    // busy moment of the machine does not fall on one of them alone.
                    for (int r = 0; r < rounds; ++r) {
                        for (int k = 0; k < contenders; ++k) {
                            const int which = (r + k) % contenders;
                            double ms = -1;
                            switch (which) {
                                case 0:
                                    ms = runOnTerminal(programArgv, "F10", f10);
                                    break;
                                case 1:
                                    ms = runTimed(natural ? floorNatural : floorArgv, false);
                                    break;
                                case 2:
                                    ms = runOnTerminal(natural ? screenNatural : screenArgv, "F10",
                                                       "q");
                                    break;
                                case 3:
                                    ms = runTimed(lsArgv, true);
                                    break;
                                default:
                                    ms = runOnTerminal(nnnArgv, nnnMarker.c_str(), "q");
                                    break;
                            }
                            if (ms >= 0)
                                times[which].push_back(ms);
                            else
                                status = 1;
                        }
                    }
                    const double o = median(times[0]), f = median(times[1]), c = median(times[2]),
                                 l = median(times[3]), v = contenders == 5 ? median(times[4]) : -1;
                    const long peak =
                        listingPeakBytes(self, {"--peak", dir, natural ? "natural" : "bytes"});
                    const long floorPeak = listingPeakBytes(
                        floorProgram, natural ? std::vector<std::string>{"--natural", "--peak", dir}
                                              : std::vector<std::string>{"--peak", dir});
                    if (peak < 0 || floorPeak < 0) status = 1;
                    auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
                    std::printf(
                        "%-6s %-5s %-5s %8d %9.2f %9.2f %9.2f %9.2f %9.2f %6.2fx %6.2fx %6.2fx "
                        "%6.2fx "
                        "%6.1f %7.1f %7.1f %5.2fx\n",
                        fs, nameOf(kind), natural ? "nat" : "bytes", n, o, f, c, l, v, ratio(o, f),
                        ratio(o, c), ratio(o, l), ratio(o, v), static_cast<double>(nameBytes) / n,
                        static_cast<double>(peak) / n, static_cast<double>(floorPeak) / n,
                        ratio(static_cast<double>(peak), static_cast<double>(floorPeak)));
                    std::fflush(stdout);
                }
            }
        }
    }

    // Entering a subfolder of a 100,000-entry folder and going back to it, unchanged.
    for (const auto& [dir, sub] : hundredThousand) {
        std::vector<double> enter, leave, listing, subListing;
        {
            Browser b("/nonexistent");
            for (int r = 0; r < std::max(rounds, 5); ++r)
                enterAndLeave(b, dir, sub, &enter, &leave, &listing, &subListing);
        }
        const double e = median(enter), lv = median(leave), li = median(listing),
                     sl = median(subListing);
        std::printf(
            "%s, %s, 100,000 entries: enter a subfolder %.3f ms (its own listing %.3f ms), "
            "back to the folder %.3f ms (its own listing %.2f ms)\n",
            fileSystemOf(dir),
            dir.find("coll") != std::string::npos  ? "collection"
            : dir.find("cam") != std::string::npos ? "camera"
                                                   : "one case",
            e, sl, lv, li);
        std::fflush(stdout);
        if (enter.empty() || leave.empty()) status = 1;
    }
    for (const std::string& root : roots) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
