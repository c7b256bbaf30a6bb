// The graphical backend as the program loads it: a module of its own beside the executable,
// so that a terminal start never maps SDL2 and the some fifty libraries it brings along.
// Everything else the backend calls (widgets, text, key names) is the executable's own.
#include <string>

#include "GraphicalBackend.h"

extern "C" __attribute__((visibility("default"))) Backend* ombrivane_make_graphical_backend(
    std::string* error) {
    return makeGraphicalBackend(*error).release();
}
