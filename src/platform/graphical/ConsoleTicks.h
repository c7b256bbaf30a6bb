// On a console (SDL's KMSDRM driver) SDL reads the input devices itself and gives the loop no
// descriptor to sleep on: a descriptor that never wakes stands in for the display connection,
// and a repeating timer wakes the loop every few milliseconds to look for input instead.
// Nothing of it runs on X11 or Wayland.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_CONSOLETICKS_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_CONSOLETICKS_H

#include "QTimer.h"

namespace graphical {

class ConsoleTicks {
  public:
    ConsoleTicks() = default;
    ConsoleTicks(const ConsoleTicks&) = delete;
    ConsoleTicks& operator=(const ConsoleTicks&) = delete;
    ~ConsoleTicks();

    // The descriptor for the loop, owned by this object, and the loop woken every ms
    // milliseconds from now on; -1 with errno set.
    int open(int ms);

  private:
    int fd = -1;
    QTimer ticks;
};

}  // namespace graphical

#endif
