// The probe: the player's identify mode run through the shell, its ID_ lines read.
#include "MediaInfo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "Deadline.h"
#include "ShellQuote.h"
#include "Signals.h"
#include "StandardStreams.h"
#include "VisibleText.h"

namespace {

enum class ProbeEnd { Done, Failed, TimedOut, Interrupted };

// Player options after the file. "-vc null" rather than "-vc dummy": newer players
// answer "dummy" with "Cannot find codec matching selected -vo and video format" and
// stop before they print the frame size; the codec that decodes nothing gives every
// ID_ line on old and new builds alike. "-frames 0" ends the run once the file is
// opened: without it the player plays the whole file at its own pace, decoding nothing.
const char kProbeOptions[] = " -nosound -vc null -vo null -frames 0";

// A piece of output is read into this many bytes, its zero terminator included.
const int kPieceBytes = 80;

// How long a probe may take. A player identifies a file in well under a second; one that
// opened a FIFO, or a file on a share that stopped answering, would hang the program.
constexpr int kProbeDeadlineMs = 10000;
// Output beyond this is read, so that the probe is not stalled, but not kept: a player
// prints a few kilobytes.
constexpr size_t kKeptOutputBytes = 1 << 20;
// The probe's error output goes to the log in one piece, at most this much of it: a
// damaged file can make the player complain about every frame it reads.
constexpr size_t kKeptErrorBytes = 4096;

// Appends what fd has waiting to *kept, up to cap bytes, counting what is read beyond.
// False once fd has reached its end (or failed).
bool readInto(int fd, std::string* kept, size_t cap, size_t* dropped) {
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got <= 0) return false;
    size_t room = cap - std::min(cap, kept->size());
    size_t taken = std::min(room, static_cast<size_t>(got));
    kept->append(buffer, taken);
    *dropped += static_cast<size_t>(got) - taken;
    return true;
}

// Writes the probe's error output to the program's standard error (the log) at once, within
// the bound of a write there: nobody may be reading it.
void logProbeErrors(const std::string& errors, size_t dropped) {
    if (errors.empty()) return;
    std::string text = errors;
    if (text.back() != '\n') text += '\n';
    if (dropped > 0)
        text += "ombrivane: the probe wrote " + std::to_string(dropped) +
                " more bytes of errors, not kept\n";
    platform::writeStandardStream(STDERR_FILENO, text);
}

// Runs command through the shell with its standard output into *output and its error
// output into *errors (capped), its input /dev/null, for at most kProbeDeadlineMs; a probe
// still running then, or when a termination request arrives, is killed. The child is
// always reaped.
ProbeEnd runProbe(const std::string& command, std::string* output, std::string* errors,
                  size_t* droppedErrors) {
    // The terminal's keys are the program's: a key typed during the probe must not go to it.
    int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input == -1) return ProbeEnd::Failed;
    int out[2];
    int err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) == -1) {
        close(input);
        return ProbeEnd::Failed;
    }
    // Without a pipe for it the probe keeps the program's error output.
    if (pipe2(err, O_CLOEXEC) == -1) err[0] = err[1] = -1;
    // "exec": the shell becomes the player, so the kill at the deadline reaches it.
    const std::string line = "exec " + command;
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == -1) {
        for (int fd : {input, out[0], out[1], err[0], err[1]})
            if (fd >= 0) close(fd);
        return ProbeEnd::Failed;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to the exec. The probe goes with the
        // program: a killed program leaves no player behind. Each descriptor is moved to
        // its place, or, where it already stands there, kept across the exec.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) == -1 || getppid() != parent) _exit(127);
        const int moves[][2] = {
            {input, STDIN_FILENO}, {out[1], STDOUT_FILENO}, {err[1], STDERR_FILENO}};
        for (const auto& move : moves) {
            if (move[0] < 0) continue;
            if (move[0] != move[1] ? dup2(move[0], move[1]) == -1
                                   : fcntl(move[1], F_SETFD, 0) == -1)
                _exit(127);
        }
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input);
    close(out[1]);
    if (err[1] >= 0) close(err[1]);

    const Deadline deadline(kProbeDeadlineMs);
    ProbeEnd end = ProbeEnd::TimedOut;
    bool outputOpen = true;
    bool errorsOpen = err[0] >= 0;
    size_t droppedOutput = 0;
    while (outputOpen || errorsOpen) {
        const int left = deadline.msLeft();
        if (left == 0) break;
        // A descriptor of -1 is left out by poll: the signal pipe where none is installed,
        // an output already at its end.
        pollfd ready[] = {{outputOpen ? out[0] : -1, POLLIN, 0},
                          {errorsOpen ? err[0] : -1, POLLIN, 0},
                          {platform::pendingSignalFd(), POLLIN, 0}};
        int n = poll(ready, 3, left);
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        if (ready[2].revents && platform::takeTerminationRequest()) {
            end = ProbeEnd::Interrupted;
            break;
        }
        if (ready[0].revents)
            outputOpen = readInto(out[0], output, kKeptOutputBytes, &droppedOutput);
        if (ready[1].revents) errorsOpen = readInto(err[0], errors, kKeptErrorBytes, droppedErrors);
    }
    close(out[0]);
    if (err[0] >= 0) close(err[0]);
    // What the probe held back is the loop's to act on.
    platform::giveBackHeldSignals();

    // A player that closed its output ends at once; one that has not ended by the
    // deadline is ended like one that never answered.
    int status = 0;
    while (!outputOpen && !errorsOpen && end == ProbeEnd::TimedOut) {
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid || (got == -1 && errno != EINTR)) return ProbeEnd::Done;
        if (deadline.passed()) break;
        poll(nullptr, 0, 5);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    return end;
}

// Reads an optionally signed decimal number after prefix at the start of text, as
// sscanf's "%d" does (leading white space skipped), but saturating to the int range
// instead of overflowing. False, *value unchanged, when no digit follows.
bool scanNumber(const char* text, const char* prefix, int* value) {
    size_t n = std::strlen(prefix);
    if (std::strncmp(text, prefix, n) != 0) return false;
    const char* p = text + n;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    // Counted up to the limit of the sign's side: INT_MIN has no positive counterpart.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        magnitude = std::min(limit, magnitude * 10 + (*p - '0'));
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// Frames larger than this (12-bit pixels, in bytes) are too big for the screen's decoder
// budget and get scaled down.
constexpr int32_t kScaleThreshold = 0x8F000;

// The bits of u read as a signed 32-bit number, without relying on how the compiler
// converts an out-of-range value.
int32_t asSigned(uint32_t u) {
    return u <= INT32_MAX ? static_cast<int32_t>(u)
                          : static_cast<int32_t>(u - 0x80000000u) - INT32_MAX - 1;
}

// A right shift by one that keeps the sign, spelled out for negative numbers.
int32_t shiftRightKeepingSign(int32_t s) {
    return s >= 0 ? s >> 1 : ~(~s >> 1);
}

}  // namespace

MediaInfo::MediaInfo()
    : width_(0),
      height_(0),
      length_("0.0"),
      bitrate_(0),
      fps_("0.0"),
      demuxer_("unknow"),
      aspect_("0.0"),
      interrupted_(false) {}

std::string MediaInfo::probeCommand(const QString& filePath, const QString& playerPath,
                                    bool trace) {
    // The player path comes from the argument vector, so it is quoted like the file.
    QString command = shellQuote(playerPath) + QString(" -identify ") + shellQuote(filePath) +
                      QString(kProbeOptions);
    // The trace: plain text, never a format, one line; a name's control bytes are escaped
    // so that they cannot drive the terminal that shows it.
    if (trace)
        platform::writeStandardStream(STDOUT_FILENO,
                                      platform::escapeControls(command.utf8()) + "\n");
    // The locale's encoding, so that a path the file system gave us reaches the
    // player byte for byte.
    return command.local8Bit();
}

MediaInfo MediaInfo::fromOutput(const std::string& output) {
    MediaInfo info;
    if (output.empty()) return info;  // fmemopen refuses an empty buffer
    std::string copy = output;
    if (FILE* stream = fmemopen(&copy[0], copy.size(), "r")) {
        info.readOutput(stream);
        std::fclose(stream);
    }
    return info;
}

MediaInfo::MediaInfo(QString filePath, QString playerPath) : MediaInfo() {
    std::string command = probeCommand(filePath, playerPath, true);
    std::string output;
    std::string errors;
    size_t droppedErrors = 0;
    ProbeEnd end = runProbe(command, &output, &errors, &droppedErrors);
    logProbeErrors(errors, droppedErrors);
    if (end == ProbeEnd::TimedOut)
        platform::writeStandardStream(
            STDERR_FILENO, "ombrivane: the probe of " + platform::escapeControls(filePath.utf8()) +
                               " gave no answer within " + std::to_string(kProbeDeadlineMs / 1000) +
                               " s and was ended\n");
    // Cut short by a request to end the program: nothing it printed is worth acting on.
    interrupted_ = end == ProbeEnd::Interrupted;
    if (interrupted_) return;
    MediaInfo read = fromOutput(output);
    *this = read;
}

void MediaInfo::readOutput(FILE* output) {
    char piece[kPieceBytes] = {};
    while (std::fgets(piece, sizeof piece, output)) parseLine(QString::fromLatin1(piece));
}

void MediaInfo::parseLine(QString line) {
    // A text value is taken into an 80-byte buffer; the width in each text format keeps
    // a longer word, which a caller of parseLine may hand in, from running past it.
    struct Key {
        const char* key;
        const char* format;
        int MediaInfo::*number;
        QString MediaInfo::*text;
    };
    static const Key keys[] = {
        {"ID_DEMUXER", "ID_DEMUXER=%79s", nullptr, &MediaInfo::demuxer_},
        {"ID_VIDEO_BITRATE", "ID_VIDEO_BITRATE=", &MediaInfo::bitrate_, nullptr},
        {"ID_VIDEO_WIDTH", "ID_VIDEO_WIDTH=", &MediaInfo::width_, nullptr},
        {"ID_VIDEO_HEIGHT", "ID_VIDEO_HEIGHT=", &MediaInfo::height_, nullptr},
        {"ID_LENGTH", "ID_LENGTH=%79s", nullptr, &MediaInfo::length_},
        {"ID_VIDEO_FPS", "ID_VIDEO_FPS=%79s", nullptr, &MediaInfo::fps_},
        {"ID_VIDEO_ASPECT", "ID_VIDEO_ASPECT=%79s", nullptr, &MediaInfo::aspect_},
    };

    char buffer[kPieceBytes] = {};
    for (const Key& key : keys) {
        if (!line.contains(QString(key.key))) continue;
        std::string bytes = line.latin1();
        if (key.number) {
            // A number that does not scan leaves the field as it was.
            // one beyond the int range is the nearest int.
            scanNumber(bytes.c_str(), key.format, &(this->*key.number));
        } else {
            // A text field follows the buffer even when nothing scanned: it becomes empty.
            std::sscanf(bytes.c_str(), key.format, buffer);
            this->*key.text = QString::fromLatin1(buffer);
        }
        return;
    }
}

// Computed as the decoder that sets the threshold computes it; unsigned steps keep the
// wrap defined.
int32_t frameSize(int width, int height) {
    uint32_t w = (static_cast<uint32_t>(width) + 7u) & ~7u;
    uint32_t h = (static_cast<uint32_t>(height) + 7u) & ~7u;
    int32_t s = shiftRightKeepingSign(asSigned(w * h * 3u));
    return asSigned((static_cast<uint32_t>(s) + 63u) & ~63u);
}

bool frameNeedsScaling(int width, int height) {
    return frameSize(width, height) > kScaleThreshold;
}

bool fitPicture(int width, int height, int boxWidth, int boxHeight, int* fittedWidth,
                int* fittedHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return false;
    // Compared as products, in 64 bits: which side of the box the picture meets first.
    const int64_t w = width, h = height, bw = boxWidth, bh = boxHeight;
    int64_t fw = bw, fh = bh;
    if (w * bh > h * bw)
        fh = (bw * h + w / 2) / w;
    else
        fw = (bh * w + h / 2) / h;
    // Even sides, rounded down so that the picture stays inside the box.
    *fittedWidth = static_cast<int>(std::max<int64_t>(2, fw & ~int64_t{1}));
    *fittedHeight = static_cast<int>(std::max<int64_t>(2, fh & ~int64_t{1}));
    return true;
}

bool shownPictureSize(int width, int height, double aspect, int quarterTurns, int* shownWidth,
                      int* shownHeight) {
    if (width <= 0 || height <= 0) return false;
    // Samples of another shape than square make the picture wider or narrower, never taller.
    int64_t w = width;
    if (aspect > 0 && aspect * height < INT_MAX)
        w = std::max<int64_t>(1, std::llround(aspect * height));
    const bool across = ((quarterTurns % 4) + 4) % 4 % 2 == 1;
    *shownWidth = across ? height : static_cast<int>(w);
    *shownHeight = across ? static_cast<int>(w) : height;
    return true;
}
