// While the screen is up, standard error (and standard output when it is the same
// terminal) goes to a log file, so that nothing written there garbles the screen. What
// reaches the log, the children's output included, passes through a pipe that a thread of
// the log reads: control bytes are escaped there, and a log past 4 MB starts afresh.
#ifndef OMBRIVANE_PLATFORM_TERMINAL_TERMINALLOG_H
#define OMBRIVANE_PLATFORM_TERMINAL_TERMINALLOG_H

#include <memory>
#include <string>

namespace terminal {

class LogPump;

// The log file's path: $XDG_STATE_HOME/ombrivane/ombrivane.log, else under
// ~/.local/state; empty when neither directory is known. Arguments are the values of
// XDG_STATE_HOME and HOME (null when unset); a relative XDG_STATE_HOME is ignored.
std::string logFilePath(const char* stateHome, const char* home);

// Opens the log at path for appending into *fd (close-on-exec), creating its folders private
// to the user; "" then, else why it is refused, *fd -1. Refused: a folder that is a link,
// belongs to another user or can be written by others, and a log that is a link, a hard
// link, not a regular file or not the user's. A log past 4 MB is first moved to path.1.
std::string openLog(const std::string& path, int* fd);

// Moves the standard streams to the log and back. Not copyable.
class OutputRedirect {
  public:
    OutputRedirect();
    OutputRedirect(const OutputRedirect&) = delete;
    OutputRedirect& operator=(const OutputRedirect&) = delete;
    ~OutputRedirect();

    // Points standard error at the log file at path (creating its directories), or at
    // /dev/null when it cannot be opened or is refused (said on standard error first, and
    // again by end()); standard output too when it is the terminal open on ttyFd (never
    // for a ttyFd of -1: the window's start from a terminal, whose trace lines stay there).
    void begin(const std::string& path, int ttyFd);
    // Puts the streams back as they were, once what was written has reached the log; safe
    // to call when nothing was moved.
    void end();
    // The same from a signal handler: only async-signal-safe calls, nothing closed.
    void endFromSignal() const;

  private:
    int savedOut = -1;
    int savedErr = -1;
    std::string refusal;            // why nothing is logged, empty when the log is open
    std::unique_ptr<LogPump> pump;  // carries the streams into the log, while it is open
};

}  // namespace terminal

#endif
