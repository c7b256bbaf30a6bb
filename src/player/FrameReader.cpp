// Reading the player's frames off their pipe without blocking, keeping the newest.
#include "FrameReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// A header line names a few parameters; a frame line usually none. Longer ones are no
// stream of this kind.
constexpr size_t kLongestHeader = 1024;
constexpr size_t kLongestFrameLine = 256;
// What one read takes at most while a line is read, and the part of a picture below which a
// read goes through this buffer rather than straight into the picture.
constexpr size_t kStaging = 64 * 1024;

const char kMagic[] = "YUV4MPEG2";

// A decimal number of at most nine digits filling text: false for anything else.
bool parseCount(const std::string& text, int* value) {
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// "N:D" with both parts numbers; false for anything else.
bool parseRatio(const std::string& text, int* numerator, int* denominator) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    return parseCount(text.substr(0, colon), numerator) &&
           parseCount(text.substr(colon + 1), denominator);
}

}  // namespace

void FrameReader::fail(const std::string& why) {
    if (finished()) return;
    state_ = Failed;
    failure_ = why;
    filling_.reset();
}

bool FrameReader::readWaiting() {
    if (fd_ < 0 || finished()) return false;
    bool fresh = false;
    // About two frames, so that a writer that never pauses still lets the loop turn.
    const size_t budget = 2 * (frameBytes_ + kLongestFrameLine) + kStaging;
    if (staging_.empty()) staging_.resize(kStaging);
    std::vector<uint8_t>& staging = staging_;
    for (size_t read_ = 0; read_ < budget && !finished();) {
        ssize_t got;
        // A large rest of a picture goes straight into it: one copy fewer per frame.
        if (part_ == Picture && frameBytes_ - filled_ >= kStaging) {
            got = ::read(fd_, filling_->pixels.data() + filled_, frameBytes_ - filled_);
            if (got > 0) {
                filled_ += static_cast<size_t>(got);
                if (filled_ == frameBytes_) fresh |= finishFrame();
            }
        } else {
            got = ::read(fd_, staging.data(), staging.size());
            if (got > 0) fresh |= feed(staging.data(), static_cast<size_t>(got));
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got < 0) {
            fail(std::string("the picture could not be read: ") + std::strerror(errno));
            break;
        }
        if (got == 0) {
            endOfStream();
            break;
        }
        read_ += static_cast<size_t>(got);
    }
    return fresh;
}

void FrameReader::endOfStream() {
    if (finished()) return;
    if (part_ == Picture || !line_.empty())
        fail("the picture broke off in the middle of a frame");
    else
        state_ = Ended;
    filling_.reset();
}

bool FrameReader::takeLine(const uint8_t* bytes, size_t size, size_t* used, size_t limit) {
    const void* end = std::memchr(bytes, '\n', size);
    size_t n = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes) : size;
    if (line_.size() + n > limit) {
        fail("the picture stream is not one the player writes (a line too long)");
        return false;
    }
    line_.append(reinterpret_cast<const char*>(bytes), n);
    *used = end ? n + 1 : n;
    return end != nullptr;
}

bool FrameReader::parseHeader() {
    std::vector<std::string> words;
    for (size_t start = 0; start <= line_.size();) {
        size_t stop = std::min(line_.find(' ', start), line_.size());
        if (stop > start) words.push_back(line_.substr(start, stop - start));
        start = stop + 1;
    }
    if (words.empty() || words[0] != kMagic) {
        fail("the picture stream is not one the player writes");
        return false;
    }
    int w = -1, h = -1;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        const std::string value = word.substr(1);
        switch (word[0]) {
            case 'W':
                if (!parseCount(value, &w)) w = -1;
                break;
            case 'H':
                if (!parseCount(value, &h)) h = -1;
                break;
            case 'A': {
                int n = 0, d = 0;
                // 0:0 is "unknown"; a shape beyond 1:100 either way is no picture's.
                if (parseRatio(value, &n, &d) && n > 0 && d > 0 && n <= 100 * d && d <= 100 * n) {
                    aspectNumerator_ = n;
                    aspectDenominator_ = d;
                }
                break;
            }
            case 'C':
                // Only the 4:2:0 layouts: their planes are laid out alike.
                if (value.compare(0, 3, "420") != 0) {
                    fail("the picture's colour format " + value + " cannot be shown");
                    return false;
                }
                break;
            default:
                break;  // frame rate, interlacing, extensions: not needed to show it
        }
    }
    if (w <= 0 || h <= 0 || w > kLargestFrameSide || h > kLargestFrameSide ||
        static_cast<int64_t>(w) * h > kLargestFramePixels) {
        fail("the picture's size is beyond what can be shown");
        return false;
    }
    width_ = w;
    height_ = h;
    frameBytes_ = VideoFrame::bytesFor(w, h);
    state_ = Reading;
    return true;
}

void FrameReader::startFrame() {
    // A frame nobody holds any more (the screen has shown a newer one) is filled again
    // rather than a new one made: a picture is megabytes, fresh pages each time.
    filling_.reset();
    for (const std::shared_ptr<VideoFrame>& f : pool_)
        if (f.use_count() == 1) filling_ = f;
    if (!filling_) {
        filling_ = std::make_shared<VideoFrame>();
        if (pool_.size() < kPooledFrames)
            pool_.push_back(filling_);
        else
            pool_[frames_ % kPooledFrames] = filling_;
    }
    filling_->width = width_;
    filling_->height = height_;
    filling_->aspectNumerator = aspectNumerator_;
    filling_->aspectDenominator = aspectDenominator_;
    filling_->pixels.resize(frameBytes_);
    filled_ = 0;
    part_ = Picture;
}

bool FrameReader::finishFrame() {
    filling_->sequence = ++frames_;
    if (newest_ && !taken_) ++dropped_;
    newest_ = std::move(filling_);
    taken_ = false;
    part_ = FrameLine;
    return true;
}

bool FrameReader::feed(const uint8_t* bytes, size_t size) {
    bool fresh = false;
    while (size > 0 && !finished()) {
        size_t used = 0;
        if (part_ == Header) {
            // Without its line end the rest of the line comes later.
            if (!takeLine(bytes, size, &used, kLongestHeader)) return fresh;
            if (!parseHeader()) return fresh;
            line_.clear();
            part_ = FrameLine;
        } else if (part_ == FrameLine) {
            bool whole = takeLine(bytes, size, &used, kLongestFrameLine);
            if (finished()) return fresh;
            if (whole) {
                if (line_.compare(0, 5, "FRAME") != 0 || (line_.size() > 5 && line_[5] != ' ')) {
                    fail("the picture stream is not one the player writes (no frame)");
                    return fresh;
                }
                line_.clear();
                startFrame();
            }
        } else {
            used = std::min(size, frameBytes_ - filled_);
            std::memcpy(filling_->pixels.data() + filled_, bytes, used);
            filled_ += used;
            if (filled_ == frameBytes_) fresh |= finishFrame();
        }
        bytes += used;
        size -= used;
    }
    return fresh;
}

std::shared_ptr<const VideoFrame> FrameReader::takeNewest() {
    taken_ = true;
    return newest_;
}
