// While the screen is up, standard error (and standard output when it is the same
// terminal) goes to a log file, so that nothing written there garbles the screen.
#ifndef OMBRIVANE_PLATFORM_TERMINAL_TERMINALLOG_H
#define OMBRIVANE_PLATFORM_TERMINAL_TERMINALLOG_H

#include <string>

namespace terminal {

// The log file's path: $XDG_STATE_HOME/ombrivane/ombrivane.log, else under
// ~/.local/state; empty when neither directory is known. Arguments are the values of
// XDG_STATE_HOME and HOME (null when unset); a relative XDG_STATE_HOME is ignored.
std::string logFilePath(const char* stateHome, const char* home);

// Moves the standard streams to the log and back. Not copyable.
class OutputRedirect {
  public:
    OutputRedirect() = default;
    OutputRedirect(const OutputRedirect&) = delete;
    OutputRedirect& operator=(const OutputRedirect&) = delete;
    ~OutputRedirect() { end(); }

    // Points standard error at the log file at path (creating its directories), or at
    // /dev/null when it cannot be opened; standard output too when it is the terminal
    // open on ttyFd.
    void begin(const std::string& path, int ttyFd);
    // Puts the streams back as they were; safe to call when nothing was moved.
    void end();
    // The same from a signal handler: only async-signal-safe calls, nothing closed.
    void endFromSignal() const;

  private:
    int savedOut = -1;
    int savedErr = -1;
};

}  // namespace terminal

#endif
