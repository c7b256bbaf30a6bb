// Where the window opens: phone-shaped inside the screen's work area, or over all of that
// area on a screen no wider than a phone-shaped window would be (a phone's own).
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_WINDOWPLACE_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_WINDOWPLACE_H

#include <SDL.h>

namespace graphical {

struct WindowPlace {
    SDL_Rect rect = {0, 0, 0, 0};  // in the window system's units (Wayland: points)
    bool maximised = false;
    bool placed = false;  // false: the work area is unknown, rect's x and y say nothing
};

// The place of a window that wants w by h inside usable, the display's work area (empty when
// unknown): the whole area, maximised, when it is no wider than w; else w wide, at most as
// tall as the area, centred in it. Never beyond the area.
WindowPlace openingPlace(int w, int h, const SDL_Rect& usable);

}  // namespace graphical

#endif
