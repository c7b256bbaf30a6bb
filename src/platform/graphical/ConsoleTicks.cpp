// The console's stand-in for a display connection.
#include "ConsoleTicks.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace graphical {

ConsoleTicks::~ConsoleTicks() {
    if (fd >= 0) close(fd);
}

int ConsoleTicks::open(int ms) {
    if (fd < 0) fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return -1;
    // Each tick ends the loop's sleep; the loop then asks SDL what its devices said.
    ticks.start(ms);
    return fd;
}

}  // namespace graphical
