// A build without the graphical backend (a static one, say): asked for, or chosen because
// a display is named, it says it is not there.
#include <cstdlib>

#include "GraphicalBackend.h"

std::unique_ptr<Backend> makeGraphicalBackend(std::string& error) {
    error = "this build has no graphical edition";
    return nullptr;
}

bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}
