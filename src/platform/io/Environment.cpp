// The one reading of the environment: whether a display is named, the terminal's type.
#include "Environment.h"

#include <cstdlib>

namespace platform {

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool displayNamed() {
    return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY");
}

}  // namespace platform
