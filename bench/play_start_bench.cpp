// From the key that chooses a file to the player's start and to its first sound buffer, and
// from the stop key back to the list, against the floor: the one probe the program makes
// (run to its end) followed by the player started directly with the program's options.
// Then, where the window shows the player's frames (the probes run beside the player), from
// the key to the first frame in the window and to the first sound, against mplayer started
// directly on the file, writing its frames and sound for this program to read.
//
//   build/bench/play_start_bench [ROUNDS] [MEDIA_DIR]
//
// The files: the build's 60 s clip and its sound file, and a 1 GB clip (uncompressed
// pictures and sound) written into /tmp for the run and removed after it. Both sides run
// the installed player with the same private settings: no picture, and the sound into a
// FIFO that this program reads, so that "first sound buffer" is the first byte the player's
// sound output writes. Rounds alternate which side goes first; the table shows medians.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FrameReader.h"
#include "ShellQuote.h"
#include "medians.h"
#include "support/HeadlessApp.h"
#include "support/MediaFiles.h"
#include "support/Scoped.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms;
using testsupport::AppDir;
using testsupport::HeadlessApp;
using testsupport::ScopedEnv;

const char kPlayer[] = "/usr/bin/mplayer";
// What the program gives the player before the file (it adds no scale without a window).
const char kPlayerOptions[] =
    "-af channels=2,resample=44100:0:0 -autosync 0 -mc 0 -slave -quiet -idle -framedrop "
    "-subcp utf-8 -msglevel global=6";

// Reads a player's output FIFO on a thread of its own: notes when the first chunk that
// `arrived` accepts came (the sound's first byte, the first whole frame), then reads on until
// the player closes it, so that the player never blocks.
class FifoTap {
  public:
    template <class Arrived>
    FifoTap(const std::string& fifo, Arrived arrived) : fifo_(fifo) {
        reader = std::thread([this, fifo, arrived = std::move(arrived)]() mutable {
            int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
            uint8_t buffer[65536];
            ssize_t got;
            while ((got = read(fd, buffer, sizeof buffer)) > 0) {
                opened = true;
                if (arrived(buffer, static_cast<size_t>(got)) && !first.load()) {
                    firstAt = Clock::now();
                    first = true;
                }
            }
            opened = true;
            close(fd);
        });
    }
    // A player that never opened its output leaves the reader waiting in open: it is let go
    // by a writer of this program's own.
    ~FifoTap() {
        if (!opened.load()) close(open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        reader.join();
    }
    bool started() const { return first.load(); }
    // The milliseconds from T0 to the first chunk, or -1 when none came.
    double after(Clock::time_point t0) const { return started() ? ms(firstAt - t0) : -1; }

  private:
    std::string fifo_;
    std::thread reader;
    std::atomic<bool> first{false};
    std::atomic<bool> opened{false};
    Clock::time_point firstAt;
};

// The sound's first byte.
FifoTap soundTap(const std::string& fifo) {
    return FifoTap(fifo, [](const uint8_t*, size_t) { return true; });
}

// The first whole frame.
FifoTap frameTap(const std::string& fifo) {
    return FifoTap(fifo, [frames = FrameReader()](const uint8_t* bytes, size_t size) mutable {
        return frames.feed(bytes, size);
    });
}

struct Sample {
    double start, sound, stop;  // sound -1: none came
};

struct FrameSample {
    double frame, sound;  // -1: none came
};

// The player started directly: SHELL_LINE under /bin/sh, its input a pipe whose writing end
// is left in *INPUT (-1 without one). -1 when it could not be started.
pid_t startPlayer(const std::string& shellLine, int* input) {
    int ends[2];
    *input = -1;
    if (pipe(ends) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    const char* argv[] = {"sh", "-c", shellLine.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    *input = ends[1];
    return pid;
}

// Tells the player started by startPlayer WORDS on its input, closes it and waits for its end.
void endPlayer(pid_t pid, int input, const char* words, bool terminate) {
    if (input >= 0) {
        (void)!write(input, words, std::strlen(words));
        close(input);
    }
    if (pid < 0) return;
    if (terminate) kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
}

std::string quoted(const std::string& file) {
    return shellQuote(QString::fromLocal8Bit(file.c_str())).local8Bit();
}

// The program where the window shows frames: Enter on the file's row, until the first frame
// is the window's and the first sound has come (or a second has passed without a frame).
FrameSample programFrameRound(HeadlessApp& app, const std::string& fifo) {
    FrameSample s{-1, -1};
    FifoTap tap = soundTap(fifo);
    auto t0 = Clock::now();
    app.key(Qt::Key_Return);
    while (ms(Clock::now() - t0) < 30000) {
        if (s.frame < 0 && app.window().pictureFrame()) s.frame = ms(Clock::now() - t0);
        if (tap.started() && (s.frame >= 0 || ms(Clock::now() - t0) > 1000)) break;
        app.serveFor(1);
    }
    s.sound = tap.after(t0);
    app.serveFor(200);
    app.key(Qt::Key_F2);
    return s;
}

// The floor: mplayer started directly on the file, nothing before it.
FrameSample floorFrameRound(const std::string& file, const std::string& fifo,
                            const std::string& frames) {
    FifoTap tap = soundTap(fifo);
    FifoTap picture = frameTap(frames);
    int input;
    auto t0 = Clock::now();
    pid_t pid = startPlayer(std::string("exec ") + kPlayer + " -vo yuv4mpeg:file=" + frames + " " +
                                quoted(file) + " >/dev/null 2>&1",
                            &input);
    while (ms(Clock::now() - t0) < 30000) {
        if (tap.started() && (picture.started() || ms(Clock::now() - t0) > 1000)) break;
        usleep(200);
    }
    FrameSample s{picture.after(t0), tap.after(t0)};
    usleep(200000);
    endPlayer(pid, input, "q", true);
    return s;
}

// The program on the headless backend: the Enter key on the file's row.
Sample programRound(HeadlessApp& app, const std::string& fifo) {
    Sample s{};
    FifoTap tap = soundTap(fifo);
    auto t0 = Clock::now();
    app.key(Qt::Key_Return);
    s.start = ms(Clock::now() - t0);
    while (!tap.started() && ms(Clock::now() - t0) < 30000) app.serveFor(1);
    s.sound = tap.after(t0);
    app.serveFor(200);
    auto t1 = Clock::now();
    app.key(Qt::Key_F2);
    s.stop = ms(Clock::now() - t1);
    return s;
}

// The floor: the probe to its end, then the player started directly, told "quit" at the end.
Sample floorRound(const std::string& file, const std::string& fifo) {
    Sample s{};
    FifoTap tap = soundTap(fifo);
    std::string probe = std::string(kPlayer) + " -identify " + quoted(file) +
                        " -nosound -vc null -vo null -frames 0 </dev/null 2>/dev/null";
    auto t0 = Clock::now();
    if (FILE* p = popen(probe.c_str(), "r")) {
        char line[256];
        while (fgets(line, sizeof line, p)) {
        }
        pclose(p);
    }
    int input;
    pid_t pid = startPlayer(std::string("exec ") + kPlayer + " " + kPlayerOptions + " " +
                                quoted(file) + " >/dev/null 2>&1",
                            &input);
    s.start = ms(Clock::now() - t0);
    while (!tap.started() && ms(Clock::now() - t0) < 30000) usleep(200);
    s.sound = tap.after(t0);
    usleep(200000);
    auto t1 = Clock::now();
    endPlayer(pid, input, "quit\n", false);
    s.stop = ms(Clock::now() - t1);
    return s;
}

// The median of one field over the rounds that measured it (-1 when none did).
template <class S>
double medianOf(const std::vector<S>& samples, double S::*field) {
    std::vector<double> x;
    for (const S& s : samples)
        if (s.*field >= 0) x.push_back(s.*field);
    return x.empty() ? -1.0 : median(x);
}

double ratio(double a, double b) {
    return a > 0 && b > 0 ? a / b : 0.0;
}

struct File {
    const char* what;
    std::string path;
};

// ROUNDS rounds of the program against the floor on one file, alternating which side goes
// first: the program (on the headless backend, showing frames when SHOWS_FRAMES) lists the
// folder MEDIA, where the file is linked alone, the list's second row after the back row.
template <class S, class ProgramRound, class FloorRound>
void interleaved(AppDir& dir, const std::string& media, const File& f, int rounds, bool showsFrames,
                 ProgramRound programRound, FloorRound floorRound, std::vector<S>& program,
                 std::vector<S>& floor) {
    std::string linked = media + "/" + f.path.substr(f.path.rfind('/') + 1);
    unlink(linked.c_str());
    symlink(f.path.c_str(), linked.c_str());
    dir.writeSettings("[FILESELECT]\nLASTDIR = " + media + "\n");
    {
        testsupport::CapturedOutput trace(1, dir.scratch() + "/trace");
        testsupport::CapturedOutput errors(2, dir.scratch() + "/errors");
        HeadlessApp app(dir.program());
        app.backend().setRecording(false);
        app.backend().setShowsFrames(showsFrames);
        testsupport::listOf(app.window()).setCurrentItem(1);
        for (int r = 0; r < rounds; ++r) {
            if (r % 2) floor.push_back(floorRound());
            program.push_back(programRound(app));
            if (!(r % 2)) floor.push_back(floorRound());
        }
    }
    unlink(linked.c_str());
}

// An uncompressed clip of about a gigabyte: the probe must not read it through.
std::string bigClip(const std::string& dir) {
    std::string path = dir + "/1GB.avi";
    std::string make =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x480:rate=25 "
        "-f lavfi -i sine=sample_rate=44100 -t 87 -c:v rawvideo -pix_fmt yuv420p "
        "-c:a pcm_s16le '" +
        path + "'";
    return std::system(make.c_str()) == 0 ? path : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    // A player that has ended before it is told to quit must not end the benchmark.
    signal(SIGPIPE, SIG_IGN);
    std::string mediaDir = argc > 2 ? argv[2] : testsupport::realMediaPath("");
    if (access(kPlayer, X_OK) != 0) {
        std::fprintf(stderr, "%s is not installed\n", kPlayer);
        return 1;
    }
    AppDir dir;
    dir.linkPlayer(kPlayer);
    std::string fifo = dir.scratch() + "/sound";
    mkfifo(fifo.c_str(), 0600);
    mkdir((dir.scratch() + "/.mplayer").c_str(), 0700);
    {
        FILE* config = std::fopen((dir.scratch() + "/.mplayer/config").c_str(), "w");
        std::fprintf(config, "vo=null\nao=pcm:file=%s\n", fifo.c_str());
        std::fclose(config);
    }
    ScopedEnv home("HOME", dir.scratch());
    std::string media = dir.scratch() + "/media";
    mkdir(media.c_str(), 0755);
    std::string big = bigClip("/tmp");
    std::vector<File> files = {{"60 s clip", mediaDir + "/60s.mp4"},
                               {"1 GB clip", big},
                               {"sound file", mediaDir + "/tone.mp3"}};
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("%-11s %10s %10s %10s %10s %8s %10s %10s\n", "file", "start ms", "floor",
                "sound ms", "floor", "/floor", "stop ms", "floor");
    for (const File& f : files) {
        if (f.path.empty() || access(f.path.c_str(), R_OK) != 0) {
            std::printf("%-11s (missing: %s)\n", f.what, f.path.c_str());
            continue;
        }
        std::vector<Sample> program, floor;
        interleaved(
            dir, media, f, rounds, false, [&](HeadlessApp& app) { return programRound(app, fifo); },
            [&] { return floorRound(f.path, fifo); }, program, floor);
        double sound = medianOf(program, &Sample::sound);
        double soundFloor = medianOf(floor, &Sample::sound);
        std::printf("%-11s %10.1f %10.1f %10.1f %10.1f %7.2fx %10.1f %10.1f\n", f.what,
                    medianOf(program, &Sample::start), medianOf(floor, &Sample::start), sound,
                    soundFloor, ratio(sound, soundFloor), medianOf(program, &Sample::stop),
                    medianOf(floor, &Sample::stop));
    }

    // Where the window shows frames.
    std::string frameFifo = dir.scratch() + "/frames";
    mkfifo(frameFifo.c_str(), 0600);
    std::printf("\n%-11s %10s %10s %8s %10s %10s %8s\n", "file", "frame ms", "mplayer", "/mplayer",
                "sound ms", "mplayer", "/mplayer");
    for (const File& f : files) {
        if (f.path.empty() || access(f.path.c_str(), R_OK) != 0) continue;
        std::vector<FrameSample> program, floor;
        interleaved(
            dir, media, f, rounds, true,
            [&](HeadlessApp& app) { return programFrameRound(app, fifo); },
            [&] { return floorFrameRound(f.path, fifo, frameFifo); }, program, floor);
        double frame = medianOf(program, &FrameSample::frame);
        double frameFloor = medianOf(floor, &FrameSample::frame);
        double sound = medianOf(program, &FrameSample::sound);
        double soundFloor = medianOf(floor, &FrameSample::sound);
        std::printf("%-11s %10.1f %10.1f %7.2fx %10.1f %10.1f %7.2fx\n", f.what, frame, frameFloor,
                    ratio(frame, frameFloor), sound, soundFloor, ratio(sound, soundFloor));
    }
    if (!big.empty()) unlink(big.c_str());
    return 0;
}
