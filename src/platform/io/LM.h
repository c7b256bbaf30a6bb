// The display-light library: the display time-out.
#ifndef OMBRIVANE_PLATFORM_LM_H
#define OMBRIVANE_PLATFORM_LM_H

#include <utility>
#include <vector>

// Sets the display time-out (seconds; 0: never dim). On a desktop it holds the screen saver
// off while the time-out is 0, through the handler below; each call is kept, and noted for
// the recording backend.
int LM_setDisplayTimer(int display, int timeout);

namespace platform {
// Where each time-out also goes (the application sends it on to the screen saver of its
// backend); null for none.
void setDisplayTimerHandler(void (*handler)(int timeout));
// Every call made so far, oldest first (for tests).
std::vector<std::pair<int, int>>& displayTimerCalls();
}  // namespace platform

#endif
