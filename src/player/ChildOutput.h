// The whole output of a command that runs beside the program (a probe of the file that plays,
// a tool asked about it): started at once, read as it comes without blocking, and collected
// once its output ends. It runs in a child process of its own, behind the duplex pipe (its
// input at its end, its error output to the program's), so that whatever it parses cannot
// harm the program. Not thread-safe.
#ifndef OMBRIVANE_PLAYER_CHILDOUTPUT_H
#define OMBRIVANE_PLAYER_CHILDOUTPUT_H

#include <string>

#include "DuplexStream.h"

class ChildOutput {
  public:
    ChildOutput() = default;
    // Ends a command still running (bounded, as the duplex pipe's close is).
    ~ChildOutput() { close(); }

    // Starts command through the shell: true, or false with errno set.
    bool start(const std::string& command);
    // Reads what the command has written, without blocking, and copies its error output to
    // the program's: true once its output has ended, the command then collected (ended
    // after 200 ms should it linger).
    bool read();
    // Copies what waits on its error output to the program's: true once that has ended.
    bool readErrors();
    // Ends the command at once (SIGTERM, then SIGKILL to its group) and forgets it; what it
    // wrote stays.
    void close();

    bool running() const { return static_cast<bool>(stream); }
    // The descriptors to watch while it runs: its output, and its error output (-1 where it
    // has the program's own).
    int fd() const;
    int errorFd() const;
    // What it wrote so far, up to a megabyte.
    const std::string& output() const { return text; }

  private:
    DuplexStream stream;
    std::string text;
};

#endif
