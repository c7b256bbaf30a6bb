// What the environment says about where the program runs: one reading of it for every
// backend and the choice between them.
#ifndef OMBRIVANE_PLATFORM_IO_ENVIRONMENT_H
#define OMBRIVANE_PLATFORM_IO_ENVIRONMENT_H

namespace platform {

// Whether the variable is set to something: set but empty counts as unset, as shells and
// display clients take it.
bool environmentSet(const char* name);

// Whether a display server is named in the environment (DISPLAY or WAYLAND_DISPLAY set).
bool displayNamed();

}  // namespace platform

#endif
