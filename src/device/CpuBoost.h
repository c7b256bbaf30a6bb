// The processor's operating point, raised for playback and put back afterwards.
//
// On the phone the point is read from its sysfs file and set through the power tool
// and a shell echo. The tool is run by its absolute path, never looked up on the search
// path (whose empty entries name the working folder), and only where it is: a missing one
// is said once on standard error and skipped. Each command is waited for as long as the
// probe at most (10 s, cut short by a request to end the program), then ended with what
// it started. Elsewhere the echo's complaint goes to standard error (the log).
#ifndef OMBRIVANE_DEVICE_CPUBOOST_H
#define OMBRIVANE_DEVICE_CPUBOOST_H

#include <cstdio>
#include <functional>
#include <string>

namespace device {

inline const char kOperatingPointFile[] = "/sys/mpm/op";
inline const char kPowerTool[] = "/usr/bin/pmtool";
inline const char kPowerToolCommand[] = "/usr/bin/pmtool -d 0";
inline const char kRaiseCommand[] = "echo 532 >/sys/mpm/op";
inline const char kRestoreTemplate[] = "echo %1 >/sys/mpm/op";

// How the device is reached; tests put fakes in place of the shell and the file.
struct DeviceIo {
    // Runs a shell command and waits for it to end (within its bound); the status is not
    // looked at.
    std::function<void(const char* command)> run;
    // Whether the program at an absolute path is there to be run.
    std::function<bool(const char* path)> present;
    // Opens a file for reading; null when it cannot be opened. The caller closes it.
    std::function<FILE*(const char* path)> open;
};

// The process-wide seam; by default runBounded(), a look for a regular executable file, and
// fopen() (close-on-exec).
DeviceIo& deviceIo();

// How long a device command may take, as long as the probe may.
constexpr int kCommandDeadlineMs = 10000;

// Runs command through /bin/sh in a process group of its own, its input /dev/null, and waits
// for it for timeoutMs at most, or until a request to end the program arrives (which is left
// for the loop): then the group is killed, and that said on standard error. The child is
// always reaped; it goes with the program. 0 when it ended by itself, -1 otherwise.
int runBounded(const char* command, int timeoutMs = kCommandDeadlineMs);

// The first three characters of text read as a decimal number, blanks and one sign
// allowed; anything else, and empty text, gives 0.
int parseOperatingPoint(const std::string& text);

// Reads the point in force, runs the power tool (where it is) and raises the point to 532.
// Returns the point read, 0 when the file could not be read.
int raiseOperatingPoint();

// Runs the power tool (where it is) and writes saved back as the operating point.
void restoreOperatingPoint(int saved);

}  // namespace device

#endif
