// The player's decoded frames from a pipe, newest first, never blocking.
//
// The player writes a YUV4MPEG2 stream (a header line, then "FRAME" lines each followed by
// one planar 4:2:0 picture). The reader takes whatever is waiting on its descriptor, keeps
// the newest whole frame for the screen, and counts a whole frame that was replaced before
// the screen took it as dropped: the player is never left waiting on a full pipe because the
// screen is slow. A stream that breaks (a torn frame, a header with sizes no screen could
// show, bytes that are no such stream) ends it with a reason; nothing it reads can make it
// allocate more than one frame of the largest size it accepts, twice.
#ifndef OMBRIVANE_PLAYER_FRAMEREADER_H
#define OMBRIVANE_PLAYER_FRAMEREADER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VideoFrame.h"

// The largest picture taken, each side and in all: past 8K.
constexpr int kLargestFrameSide = 8192;
constexpr int64_t kLargestFramePixels = 7680LL * 4320LL;

class FrameReader {
  public:
    enum State {
        Waiting,  // nothing of the stream yet
        Reading,  // the header has come; frames follow
        Ended,    // the writer closed the stream between two frames
        Failed,   // the stream broke: failure() says how
    };

    // A reader of descriptor fd (non-blocking), which it does not own; -1 for one that
    // only takes bytes through feed.
    explicit FrameReader(int fd = -1) : fd_(fd) {}

    // Reads what is waiting on the descriptor without blocking, at most about two frames'
    // worth, so that a writer faster than the screen still lets the loop turn. True when a
    // newer whole frame is there to take. A read error or the end of the stream ends it.
    // For when poll finds the descriptor readable: a FIFO that no writer has opened yet
    // reads as at its end, though poll does not report it so.
    bool readWaiting();
    // Takes bytes of the stream as if read; true when a newer whole frame is there to take.
    bool feed(const uint8_t* bytes, size_t size);
    // The stream's end as read: between frames it has ended, inside one it has failed.
    void endOfStream();

    // The newest whole frame, null before the first; it stays the caller's as long as it
    // wants it. Once taken, a newer frame that replaces it is no drop.
    std::shared_ptr<const VideoFrame> takeNewest();
    // Whether a newer frame waits than the last one taken.
    bool hasNewFrame() const { return newest_ && !taken_; }

    State state() const { return state_; }
    bool finished() const { return state_ == Ended || state_ == Failed; }
    // Why the stream failed, in words for the screen; empty unless it failed.
    const std::string& failure() const { return failure_; }
    // The header's picture size; 0 before it has come.
    int width() const { return width_; }
    int height() const { return height_; }
    // Whole frames read, and those of them replaced before they were taken.
    uint64_t frames() const { return frames_; }
    uint64_t dropped() const { return dropped_; }

  private:
    enum Part { Header, FrameLine, Picture };
    void fail(const std::string& why);
    bool takeLine(const uint8_t* bytes, size_t size, size_t* used, size_t limit);
    bool parseHeader();
    void startFrame();
    bool finishFrame();

    int fd_;
    State state_ = Waiting;
    Part part_ = Header;
    std::string failure_;
    std::string line_;
    int width_ = 0;
    int height_ = 0;
    int aspectNumerator_ = 1;
    int aspectDenominator_ = 1;
    size_t frameBytes_ = 0;
    size_t filled_ = 0;
    // The frame being filled, the newest, and the one on screen.
    static constexpr size_t kPooledFrames = 3;
    std::vector<uint8_t> staging_;
    std::vector<std::shared_ptr<VideoFrame>> pool_;
    std::shared_ptr<VideoFrame> filling_;
    std::shared_ptr<VideoFrame> newest_;
    bool taken_ = false;
    uint64_t frames_ = 0;
    uint64_t dropped_ = 0;
};

#endif
