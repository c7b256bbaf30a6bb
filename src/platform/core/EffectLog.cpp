// The effect log's lines: written by the widgets and stand-ins, read back by tests.
#include "EffectLog.h"

namespace platform {

namespace {

// Not owned, so it must be pointed elsewhere or set to null before the log is destroyed.
EffectLog* current = nullptr;

}  // namespace

void setEffectLog(EffectLog* log) {
    current = log;
}

bool recording() {
    return current && current->recording();
}

void note(const std::string& line) {
    if (current && current->recording()) current->note(line);
}

}  // namespace platform
