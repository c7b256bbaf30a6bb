// The SDL2 backend: the phone's window on an X11 or Wayland display, with mouse and touch.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALBACKEND_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALBACKEND_H

#include <memory>
#include <string>

#include "Backend.h"

// A backend with its window on the display, or null with what is missing (the display,
// a font) in error, as one line.
std::unique_ptr<Backend> makeGraphicalBackend(std::string& error);

#endif
