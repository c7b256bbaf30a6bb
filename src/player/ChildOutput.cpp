// A command run beside the program, its whole output collected without blocking.
#include "ChildOutput.h"

#include <algorithm>
#include <cstdio>

#include "DuplexPipe.h"

namespace {

// A probe or tool writes a few kilobytes; more is read, so that it never stalls, but not kept.
constexpr size_t kKeptBytes = 1 << 20;

}  // namespace

bool ChildOutput::start(const std::string& command) {
    close();
    text.clear();
    if (!stream.open(command.c_str())) return false;
    // It reads nothing: its input ends at once.
    shutdownDuplexPipeWrite(stream.get());
    return true;
}

int ChildOutput::fd() const {
    return stream ? fileno(stream.get()) : -1;
}

int ChildOutput::errorFd() const {
    return stream ? duplexPipeErrorFd(stream.get()) : -1;
}

bool ChildOutput::read() {
    if (!stream) return true;
    drainDuplexPipeErrors(stream.get());
    std::string got;
    bool ended = drainDuplexPipe(stream.get(), &got);
    text.append(got, 0, kKeptBytes - std::min(kKeptBytes, text.size()));
    if (ended) stream.close();
    return ended;
}

bool ChildOutput::readErrors() {
    return !stream || drainDuplexPipeErrors(stream.get());
}

void ChildOutput::close() {
    if (stream) stream.close();
}
