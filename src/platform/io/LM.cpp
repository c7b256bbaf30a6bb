// The display-light library's display time-out: recorded, and handed to its listener.
#include "LM.h"

#include <string>

#include "EffectLog.h"

namespace platform {

// Built on first use; callers get the one shared list itself, which grows until one of them clears
// it.
std::vector<std::pair<int, int>>& displayTimerCalls() {
    static std::vector<std::pair<int, int>> calls;
    return calls;
}

namespace {
void (*timerHandler)(int) = nullptr;
}  // namespace

// Holds one handler at a time: a second call replaces the first.
void setDisplayTimerHandler(void (*handler)(int timeout)) {
    timerHandler = handler;
}

}  // namespace platform

int LM_setDisplayTimer(int display, int timeout) {
    platform::displayTimerCalls().emplace_back(display, timeout);
    if (platform::recording())
        platform::note("display-timer " + std::to_string(display) + " " + std::to_string(timeout));
    // Comes last, so the handler already finds this call in displayTimerCalls(); it is not told
    // which display.
    if (platform::timerHandler) platform::timerHandler(timeout);
    return 0;
}
