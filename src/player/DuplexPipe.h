// A two-way pipe to a shell command: popen with one stream for reading and writing.
//
// The stream is connected through a socket pair to both the command's standard input
// and its standard output; the command's standard error goes to a pipe of its own, which
// the caller drains (drainDuplexPipeErrors) into the program's standard error, keeping its
// last line. Where that pipe cannot be made, the command has the program's standard error. The
// caller owns the stream between open and close, and gives it back only through
// closeDuplexPipe (never fclose). Not thread-safe: one thread opens and closes.
#ifndef OMBRIVANE_PLAYER_DUPLEXPIPE_H
#define OMBRIVANE_PLAYER_DUPLEXPIPE_H

#include <cstdio>
#include <string>

// Starts "/bin/sh -c command" and returns a stream open "r+" on it, or null with errno
// as the failing call left it. A command the shell cannot run shows as exit code 127
// in the status closeDuplexPipe returns. The kernel kills the command (SIGKILL on the
// process the shell execs into) when the program ends without closing the pipe.
FILE* openDuplexPipe(const char* command);

// How long closeDuplexPipe lets a command end by itself once its input is closed, by default.
constexpr int kDuplexPipeCloseGraceMs = 3000;

// Closes a stream from openDuplexPipe and waits for its command: the status word as
// waitpid stores it, or -1 (errno EBADF for a null or unknown stream; a failed last
// flush also gives -1, the command still reaped). The command runs in a process group of
// its own, which is continued should it be stopped: still running after graceMs, the group
// is sent SIGTERM, and SIGKILL after as long again (a second at most); whatever is left in
// it once the command has ended is killed.
int closeDuplexPipe(FILE* stream, int graceMs = kDuplexPipeCloseGraceMs);

// Whether the command's process is stopped (SIGSTOP, a terminal stop, a tracer), so that it
// can take no command until it is continued; false for a null or unknown stream.
bool duplexPipeCommandStopped(FILE* stream);

// Flushes the stream and ends its writing direction, so the command sees end of input
// while its answer can still be read: 0, or -1 with errno set.
int shutdownDuplexPipeWrite(FILE* stream);

// Writes text (at most 256 bytes) to the command's input, past the stream's buffer, and
// blocks the caller for at most timeoutMs: 1 when it was written, or begun with the rest
// held to go first on the next write, so that commands are never cut into each other; 0 when
// the command took nothing of it in time (it is not reading): the text is dropped, said on
// standard error with the count of drops, and the next writes are not waited for until the
// command takes one; -1 with errno (EPIPE: the command's end is gone; EBADF: a null or
// unknown stream). Never raises SIGPIPE.
int writeDuplexPipe(FILE* stream, const char* text, int timeoutMs);

// Reads what the command has written and is waiting on the stream, without blocking, and
// appends it to *read (thrown away when read is null): true once the command's end has
// closed (end of file, or a broken socket), false while more may come. Reads the
// descriptor past the stream's buffer, so the stream must not also be read through stdio.
// A null stream gives true, errno EBADF.
bool drainDuplexPipe(FILE* stream, std::string* read = nullptr);

// Reads and throws away the command's output until its end closes (true) or timeoutMs
// have passed (false); the caller blocks for at most that long. Null: true, errno EBADF.
bool drainDuplexPipeUntilEnd(FILE* stream, int timeoutMs);

// A descriptor that becomes readable once the command's process has ended, for the
// caller's poll (its pipes may stay open after it, held by what it started); -1 on kernels
// without one (or for an unknown stream, errno EBADF). The stream owns it.
int duplexPipeEndFd(FILE* stream);

// Whether the command's process has ended (it is reaped only by closeDuplexPipe); once it
// has, everything left in its process group is killed, so that its pipes close.
bool duplexPipeCommandEnded(FILE* stream);

// The reading end of the command's standard error (non-blocking), for the caller's poll;
// -1 when the command has the program's own (or the stream is unknown, errno EBADF).
int duplexPipeErrorFd(FILE* stream);

// Copies what the command has written to its standard error and is waiting, without
// blocking, to the program's own standard error, keeping the last of it: true once the
// command's end has closed (or there is no such pipe), false while more may come.
bool drainDuplexPipeErrors(FILE* stream);

// The last line with something in it that the command wrote to its standard error, control
// bytes escaped; empty when it wrote nothing (or the stream is unknown).
std::string duplexPipeLastErrorLine(FILE* stream);

#endif
