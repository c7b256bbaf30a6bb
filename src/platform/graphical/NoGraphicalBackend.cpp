// A build without the graphical backend (a static one, say): asked for, it says so.
#include "GraphicalBackend.h"

std::unique_ptr<Backend> makeGraphicalBackend(std::string& error) {
    error = "this build has no graphical edition";
    return nullptr;
}

// Without the backend a display is no reason to choose it.
bool displayNamed() {
    return false;
}
