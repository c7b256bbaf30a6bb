// The processor's operating point, raised for playback and put back afterwards.
//
// On the phone the point is read from its sysfs file and set through the power tool
// and a shell echo. Elsewhere neither exists: the shell's complaint goes to standard
// error (the log) and nothing else happens.
#ifndef OMBRIVANE_DEVICE_CPUBOOST_H
#define OMBRIVANE_DEVICE_CPUBOOST_H

#include <cstdio>
#include <functional>
#include <string>

namespace device {

inline const char kOperatingPointFile[] = "/sys/mpm/op";
inline const char kPowerToolCommand[] = "pmtool -d 0";
inline const char kRaiseCommand[] = "echo 532 >/sys/mpm/op";
inline const char kRestoreTemplate[] = "echo %1 >/sys/mpm/op";

// How the device is reached; tests put fakes in place of the shell and the file.
struct DeviceIo {
    // Runs a shell command and waits for it to end; the status is not looked at.
    std::function<void(const char* command)> run;
    // Opens a file for reading; null when it cannot be opened. The caller closes it.
    std::function<FILE*(const char* path)> open;
};

// The process-wide seam; by default system() and fopen() (close-on-exec).
DeviceIo& deviceIo();

// The first three characters of text read as a decimal number, blanks and one sign
// allowed; anything else, and empty text, gives 0.
int parseOperatingPoint(const std::string& text);

// Reads the point in force, runs the power tool and raises the point to 532.
// Returns the point read, 0 when the file could not be read.
int raiseOperatingPoint();

// Runs the power tool and writes saved back as the operating point.
void restoreOperatingPoint(int saved);

}  // namespace device

#endif
