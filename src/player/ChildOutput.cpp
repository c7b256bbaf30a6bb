// A command run beside the program, its whole output collected without blocking.
#include "ChildOutput.h"

#include <algorithm>
#include <cstdio>

#include "DuplexPipe.h"

namespace {

// A probe or tool writes a few kilobytes; more is read, so that it never stalls, but not kept.
constexpr size_t kKeptBytes = 1 << 20;
// How long a command that has closed its output may take to end before it is ended: it is
// on its way out, and the loop waits for it.
constexpr int kEndingGraceMs = 200;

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
    if (ended) stream.close(kEndingGraceMs);
    return ended;
}

bool ChildOutput::readErrors() {
    return !stream || drainDuplexPipeErrors(stream.get());
}

void ChildOutput::close() {
    // Nothing it would still say is wanted: it is ended at once, so that the stop key does
    // not wait for a probe stuck on a slow file.
    if (stream) stream.close(0);
}
