// The program's own standard streams: descriptors 0, 1 and 2 that are there from the start,
// and writes to them that never hold the caller. Whoever reads them (a terminal, a pipe into
// a pager that was stopped, a launcher that reads nothing) may stop reading at any time, so
// a write waits a short bound at most; what is not taken by then is dropped and counted, and
// the count is told on standard error at the next write that goes through.
#ifndef OMBRIVANE_PLATFORM_IO_STANDARDSTREAMS_H
#define OMBRIVANE_PLATFORM_IO_STANDARDSTREAMS_H

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {

// How long one write to a standard stream may hold the caller.
constexpr int kStandardWriteBoundMs = 100;

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later becomes its standard input, output or error. First thing in main.
void reopenClosedStandardStreams();

// Writes bytes to fd, holding the caller for at most timeoutMs even where the reader has
// stopped: the number of bytes taken (fewer than length when time ran out), or -1 with
// errno (EPIPE when nobody can read them, with the SIGPIPE any such write brings: the
// program catches it). A regular file is written as usual.
ssize_t writeWithin(int fd, const char* bytes, size_t length, int timeoutMs);

// Writes bytes to standard output (fd 1) or error (fd 2) within kStandardWriteBoundMs.
// Once a write to a stream has run out of time, the next ones do not wait until one of them
// gets through. Returns whether everything was taken; the bytes dropped are counted.
bool writeStandardStream(int fd, const char* bytes, size_t length);
bool writeStandardStream(int fd, const std::string& text);

// Bytes dropped so far on fd 1 or 2 because nobody took them in time.
unsigned long droppedStandardBytes(int fd);

}  // namespace platform

#endif
