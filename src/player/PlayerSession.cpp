// The player session: its player, state, clock and queue (see the header).
#include "PlayerSession.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "DuplexPipe.h"
#include "StandardStreams.h"

namespace {

// The stop sequence ends within a second whatever the player does: it lets the player end
// by itself after "quit" this long, then closes the pipe and allows this much again before
// SIGTERM, and as much after it before the kill. A player told to quit ends in a fraction of
// the first.
constexpr int kQuitGraceMs = 400;
constexpr int kCloseGraceMs = 150;
// Reads of the player's error output at its end, each of what is waiting, at most.
constexpr int kErrorReadsAtEnd = 16;
// How long a command may wait for the player to take it.
constexpr int kCommandWriteBoundMs = 100;
// An answer is only ever looked at from its start; the rest of a long line can go.
constexpr size_t kKeptLineBytes = 256;

// The prefix keeps a pause as it is: without it, any command would make the player run again.
const char kAskPosition[] = "pausing_keep_force get_time_pos\n";
const char kAskLength[] = "pausing_keep_force get_time_length\n";
const char kAskVolume[] = "pausing_keep_force get_property volume\n";
const char kAskMute[] = "pausing_keep_force get_property mute\n";

// The number after prefix at the start of line, or false when line is no such answer.
bool answer(const std::string& line, const char* prefix, std::string* value) {
    size_t n = std::strlen(prefix);
    if (line.compare(0, n, prefix) != 0) return false;
    *value = line.substr(n);
    return true;
}

}  // namespace

bool PlayerSession::start(const PlayerStart& how, std::string* why) {
    stop();
    why->clear();
    std::string command = how.options;
    if (how.frames) {
        auto pipe = std::make_unique<FramePipe>();
        if (!pipe->open(why)) return false;
        frames_ = std::move(pipe);
        command += frameOutputOption(frames_->path());
    }
    command += how.file;
    if (!stream_.open(command.c_str())) {
        const int error = errno;
        closeFrames();
        errno = error;
        return false;
    }
    fileEnd_ = PlayerEnd();
    line_.clear();
    outputEnded_ = false;
    paused_ = false;
    pausedByFocus_ = false;
    position_ = how.startAt > 0 ? how.startAt : -1;
    length_ = how.length > 0 ? how.length : -1;
    lengthAnswered_ = false;
    volume_ = -1;
    muted_ = false;
    return true;
}

bool PlayerSession::start(const char* command, double startAt, double length) {
    PlayerStart how;
    how.options = command;
    how.startAt = startAt;
    how.length = length;
    std::string why;
    return start(how, &why);
}

void PlayerSession::stop() {
    if (stream_) {
        // A stopped player takes nothing until the close continues it: not waited for.
        const bool stopped = duplexPipeCommandStopped(stream_.get());
        send("quit\n");
        // The player says goodbye on its output as it quits: closing the socket before it has
        // ended would kill it with SIGPIPE instead of letting it exit cleanly.
        if (!stopped) drainDuplexPipeUntilEnd(stream_.get(), kQuitGraceMs);
        // Waits for the player's shell, and ends it if it does not end by itself.
        stream_.close(kCloseGraceMs);
    }
    // The player has ended: nothing writes into its frame pipe any more.
    closeFrames();
    frame_.reset();
    frameFailure_.clear();
    paused_ = false;
    pausedByFocus_ = false;
}

int PlayerSession::readFrames() {
    if (!frames_) return Nothing;
    FrameReader& reader = frames_->reader();
    int heard = Nothing;
    // Only the newest frame is kept; one replaced before it was taken counts as dropped.
    if (reader.readWaiting()) {
        frame_ = reader.takeNewest();
        heard |= FrameCame;
    }
    if (!reader.finished()) return heard;
    if (reader.state() == FrameReader::Failed) {
        // Frames that cannot be read are the end of this file: the player is told to quit,
        // and a player that goes on writing meets a closed pipe.
        frameFailure_ = reader.failure();
        send("quit\n");
    }
    closeFrames();
    return heard | StateChanged;
}

void PlayerSession::closeFrames() {
    if (!frames_) return;
    // How the screen kept up, for the log (and the benchmark that reads it).
    const FrameReader& reader = frames_->reader();
    if (reader.frames() > 0)
        platform::writeStandardStream(
            2, "ombrivane: " + std::to_string(reader.frames()) + " frames of " +
                   std::to_string(reader.width()) + "x" + std::to_string(reader.height()) +
                   " came, " + std::to_string(reader.dropped()) + " of them dropped\n");
    frames_.reset();
}

void PlayerSession::send(const char* text) {
    if (!stream_) return;
    // A player that has ended makes this fail; one that stopped reading its input must not
    // hold the window: a command it does not take in time is dropped (and logged).
    writeDuplexPipe(stream_.get(), text, kCommandWriteBoundMs);
}

PlayerSession::State PlayerSession::state() const {
    if (!stream_) return Idle;
    if (fileEnd_.state() == PlayerEnd::Finished && !outputEnded_) return Ended;
    if (outputEnded_ || fileEnd_.state() == PlayerEnd::Failed || !frameFailure_.empty())
        return Failed;
    if (paused_) return Paused;
    return fileEnd_.state() == PlayerEnd::Opening ? Starting : Playing;
}

void PlayerSession::pauseKey(const char* pauseCommand) {
    send(pauseCommand);
    paused_ = !paused_;
    // From here on the pause, if any, is the user's own.
    pausedByFocus_ = false;
}

bool PlayerSession::command(const char* text) {
    send(text);
    // Any command but pause makes the player run again.
    bool was = paused_;
    paused_ = false;
    pausedByFocus_ = false;
    return was;
}

bool PlayerSession::deactivate(const char* pauseCommand) {
    if (paused_) return false;
    send(pauseCommand);
    paused_ = true;
    pausedByFocus_ = true;
    return true;
}

bool PlayerSession::activate(const char* pauseCommand) {
    if (!pausedByFocus_ || !stream_) return false;
    send(pauseCommand);
    paused_ = false;
    pausedByFocus_ = false;
    return true;
}

void PlayerSession::askTime() {
    send(kAskPosition);
    if (!lengthAnswered_) send(kAskLength);
}

void PlayerSession::askVolume() {
    send(kAskVolume);
    send(kAskMute);
}

int PlayerSession::outputFd() const {
    return stream_ ? fileno(stream_.get()) : -1;
}

int PlayerSession::errorFd() const {
    return stream_ ? duplexPipeErrorFd(stream_.get()) : -1;
}

int PlayerSession::endFd() const {
    return stream_ ? duplexPipeEndFd(stream_.get()) : -1;
}

int PlayerSession::readOutput() {
    if (!stream_ || outputEnded_) return Nothing;
    const State before = state();
    std::string said;
    bool closed = drainDuplexPipe(stream_.get(), &said);
    int heard = Nothing;
    for (char c : said) {
        if (c == '\n') {
            heard |= takeAnswer(line_);
            line_.clear();
        } else if (line_.size() < kKeptLineBytes) {
            line_ += c;
        }
    }
    fileEnd_.feed(said.data(), said.size());
    if (!closed && before != Ended && before != Failed && ended()) {
        // The player writes why a file failed before it says the file is over.
        drainDuplexPipeErrors(stream_.get());
    }
    if (closed) {
        outputEnded_ = true;
        // Its last words are written before its end: taken now, the screen does not show
        // the end without them first.
        for (int i = 0; i < kErrorReadsAtEnd && !drainDuplexPipeErrors(stream_.get()); ++i) {
        }
    }
    // A file played to its end is all played, whatever the last answer said.
    if (state() == Ended && length_ > 0 && position_ != length_) {
        position_ = length_;
        heard |= ClockChanged;
    }
    if (state() != before) heard |= StateChanged;
    return heard;
}

int PlayerSession::takeAnswer(const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    std::string value;
    double v = 0;
    if (answer(line, "ANS_TIME_POSITION=", &value) && parseSeconds(value, &v)) {
        if (v == position_) return Nothing;
        position_ = v;
        return ClockChanged;
    }
    if (answer(line, "ANS_LENGTH=", &value) && parseSeconds(value, &v)) {
        lengthAnswered_ = true;
        if (v == length_) return Nothing;
        length_ = v;
        return ClockChanged;
    }
    if (answer(line, "ANS_volume=", &value) && parseSeconds(value, &v)) {
        volume_ = static_cast<int>(v + 0.5);
        return VolumeChanged;
    }
    if (answer(line, "ANS_mute=", &value)) {
        muted_ = value == "yes";
        return VolumeChanged;
    }
    return Nothing;
}

bool PlayerSession::readErrors() {
    if (!stream_) return true;
    return drainDuplexPipeErrors(stream_.get());
}

bool PlayerSession::checkEnded() {
    return stream_ && duplexPipeCommandEnded(stream_.get());
}

QString PlayerSession::lastErrorLine() const {
    return QString::fromUtf8(duplexPipeLastErrorLine(stream_.get()).c_str());
}

void PlayerSession::setQueue(std::vector<QString> files, size_t current) {
    queue_ = std::move(files);
    index_ = current;
}

const QString& PlayerSession::current() const {
    static const QString none;
    return index_ < queue_.size() ? queue_[index_] : none;
}

bool PlayerSession::next() {
    if (!hasNext()) return false;
    ++index_;
    return true;
}

bool PlayerSession::previous() {
    if (!hasPrevious()) return false;
    --index_;
    return true;
}

std::string clockText(double seconds) {
    if (!(seconds >= 0)) return "-:--";
    long long s = static_cast<long long>(seconds);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

bool parseSeconds(const std::string& text, double* seconds) {
    // By hand: the player writes a full stop whatever the program's locale says.
    double whole = 0, part = 0, scale = 1;
    size_t i = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true)
        whole = whole * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true)
            part += (text[i] - '0') * (scale /= 10);
    if (!digits || i != text.size() || whole > 1e9) return false;
    *seconds = whole + part;
    return true;
}
