// The owner of the player's stream, which gives it back through closeDuplexPipe.
#include "DuplexStream.h"

#include <utility>

#include "DuplexPipe.h"

DuplexStream::~DuplexStream() {
    if (stream_) closeDuplexPipe(stream_);
}

bool DuplexStream::open(const char* command) {
    if (stream_) close();
    stream_ = openDuplexPipe(command);
    return stream_ != nullptr;
}

int DuplexStream::close(int graceMs) {
    // Emptied first: whatever the close returns, the stream is not to be used again.
    return closeDuplexPipe(std::exchange(stream_, nullptr), graceMs);
}
