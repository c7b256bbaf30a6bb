// Raising and restoring the processor's operating point through the power interface.
#include "CpuBoost.h"

#include <cstdlib>

#include "QString.h"

namespace device {

namespace {

constexpr int kReadLimit = 10;  // bytes of the first line read; more than is ever used
constexpr size_t kDigitsThatCount = 3;

}  // namespace

// "e": the file is open while the power tool runs, which must not inherit it.
DeviceIo& deviceIo() {
    static DeviceIo io{[](const char* command) {
                           // The tool's status is not looked at; a cast to void would not
                           // quiet a checked C library's warning.
                           if (std::system(command) != 0) {
                           }
                       },
                       [](const char* path) { return std::fopen(path, "re"); }};
    return io;
}

int parseOperatingPoint(const std::string& text) {
    return QString::fromLatin1(text.substr(0, kDigitsThatCount).c_str()).toInt();
}

int raiseOperatingPoint() {
    DeviceIo& io = deviceIo();
    FILE* file = io.open(kOperatingPointFile);
    char buffer[kReadLimit + 1] = {};
    if (file && !std::fgets(buffer, sizeof buffer, file)) buffer[0] = 0;
    int saved = parseOperatingPoint(buffer);
    io.run(kPowerToolCommand);
    io.run(kRaiseCommand);
    if (file) std::fclose(file);
    return saved;
}

void restoreOperatingPoint(int saved) {
    DeviceIo& io = deviceIo();
    io.run(kPowerToolCommand);
    io.run(QString(kRestoreTemplate).arg(saved).latin1().c_str());
}

}  // namespace device
