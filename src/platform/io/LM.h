// The display-light library: the display time-out.
#ifndef OMBRIVANE_PLATFORM_LM_H
#define OMBRIVANE_PLATFORM_LM_H

#include <utility>
#include <vector>

// Sets the display time-out (seconds; 0: never dim). On a desktop it changes nothing;
// each call is kept, and noted for the recording backend.
int LM_setDisplayTimer(int display, int timeout);

namespace platform {
// Every call made so far, oldest first (for tests).
std::vector<std::pair<int, int>>& displayTimerCalls();
}  // namespace platform

#endif
