// Where the player's frames come in: a FIFO in a folder of the user's own, made afresh for
// one player run, read by a FrameReader (FrameReader.h), and removed with the folder at the
// end. The folder is the user's runtime folder's ($XDG_RUNTIME_DIR) when that is private,
// else the temporary folder's: mode 0700, so nobody else can put, swap or open anything in
// it; the FIFO is opened only when it is still the user's own FIFO there.
#ifndef OMBRIVANE_PLAYER_FRAMEPIPE_H
#define OMBRIVANE_PLAYER_FRAMEPIPE_H

#include <memory>
#include <string>

#include "FrameReader.h"

class FramePipe {
  public:
    FramePipe() = default;
    // Closes and removes what it made.
    ~FramePipe();
    FramePipe(const FramePipe&) = delete;
    FramePipe& operator=(const FramePipe&) = delete;

    // Makes the folder and the FIFO and opens it for reading, without blocking (no writer
    // yet): true, or false with why in *why (and nothing left behind).
    bool open(std::string* why);
    // Closes the FIFO and removes it and its folder; nothing when not open.
    void close();

    bool isOpen() const { return fd_ >= 0; }
    // The FIFO's path, for the player to write to; empty when not open.
    const std::string& path() const { return path_; }
    // The descriptor to watch for frames; -1 when not open.
    int fd() const { return fd_; }
    FrameReader& reader() { return *reader_; }

  private:
    std::string folder_;
    std::string path_;
    int fd_ = -1;
    std::unique_ptr<FrameReader> reader_;
};

// The folder a FramePipe makes its own folder in: $XDG_RUNTIME_DIR when it is an absolute
// path of a folder that is the user's and no one else may write, else $TMPDIR (absolute),
// else /tmp. Never a path with a comma, which the player's option syntax cannot carry.
std::string framePipeParent();

// Opens path for reading, without blocking, when it is a FIFO (not a link to one) that the
// user owns and that no one else may write, in a folder that is the user's alone: the
// descriptor (close-on-exec, non-blocking), or -1 with why in *why.
int openOwnFifo(const std::string& path, std::string* why);

// The player's option that makes it write its frames to path, with a trailing blank; the
// path is given by its length, so that a colon or blank in it is taken as it is.
std::string frameOutputOption(const std::string& path);

#endif
