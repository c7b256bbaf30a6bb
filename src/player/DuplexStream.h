// The owner of one stream from openDuplexPipe: it gives the stream back through
// closeDuplexPipe, at close(), before it opens another, and when it goes, so that no handle
// outlives its stream. Empty (a null stream) before the first open and after every close.
// Not thread-safe, as the pipe's functions are not.
#ifndef OMBRIVANE_PLAYER_DUPLEXSTREAM_H
#define OMBRIVANE_PLAYER_DUPLEXSTREAM_H

#include <cstdio>

#include "DuplexPipe.h"

class DuplexStream {
  public:
    DuplexStream() = default;
    // Closes the stream it holds, waiting for its command (bounded, as closeDuplexPipe is).
    ~DuplexStream();
    DuplexStream(const DuplexStream&) = delete;
    DuplexStream& operator=(const DuplexStream&) = delete;

    // Closes what it holds, then starts command through openDuplexPipe: true, or false and
    // empty with errno as the failing call left it.
    bool open(const char* command);
    // Gives the stream to closeDuplexPipe (with its grace period) and is empty afterwards:
    // the command's status word, or -1 with errno (EBADF when it held nothing).
    int close(int graceMs = kDuplexPipeCloseGraceMs);

    // The stream, null when empty; it stays this object's, and is valid until close().
    FILE* get() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }

  private:
    FILE* stream_ = nullptr;
};

#endif
