#include "DuplexStream.h"

#include <utility>

#include "DuplexPipe.h"

DuplexStream::~DuplexStream() {
    if (stream_) closeDuplexPipe(stream_);
}

DuplexStream::DuplexStream(DuplexStream&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)) {}

DuplexStream& DuplexStream::operator=(DuplexStream&& other) noexcept {
    if (this != &other) {
        if (stream_) closeDuplexPipe(stream_);
        stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
}

bool DuplexStream::open(const char* command) {
    if (stream_) close();
    stream_ = openDuplexPipe(command);
    return stream_ != nullptr;
}

int DuplexStream::close() {
    // Emptied first: whatever the close returns, the stream is not to be used again.
    return closeDuplexPipe(std::exchange(stream_, nullptr));
}
