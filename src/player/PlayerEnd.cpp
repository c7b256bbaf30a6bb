// Telling the file's end from the lines of the player's output.
#include "PlayerEnd.h"

#include <cstring>

namespace {

// A line is only ever looked at from its start; the rest of a long one can go.
constexpr size_t kKeptLineBytes = 256;

bool startsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

const char kPlayerEndOption[] = "-msglevel global=6 ";

PlayerEnd::State PlayerEnd::feed(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        char c = bytes[i];
        if (c == '\n') {
            takeLine(line_);
            line_.clear();
        } else if (line_.size() < kKeptLineBytes) {
            line_ += c;
        }
    }
    return state_;
}

void PlayerEnd::takeLine(const std::string& raw) {
    // A status line may have been drawn over with carriage returns: what counts is the last
    // piece, and a line end of "\r\n" is a line end.
    std::string line = raw;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    size_t over = line.find_last_of('\r');
    if (over != std::string::npos) line.erase(0, over + 1);
    if (startsWith(line, "Playing ")) {
        // A new file (a "loadfile", which this program never sends, would be one).
        opened_ = true;
        state_ = Opening;
    } else if (startsWith(line, "Starting playback...")) {
        state_ = Playing;
    } else if (startsWith(line, "EOF code:")) {
        state_ = Finished;
    } else if (line.empty() && opened_ && state_ == Opening) {
        // The empty line that ends a file's run, before it ever started to play.
        state_ = Failed;
    }
}
