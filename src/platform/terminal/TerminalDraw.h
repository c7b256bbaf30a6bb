// Draws a Scene on the current ncurses screen.
#ifndef OMBRIVANE_PLATFORM_TERMINAL_TERMINALDRAW_H
#define OMBRIVANE_PLATFORM_TERMINAL_TERMINALDRAW_H

#include "Scene.h"

namespace terminal {

// Paints scene into the ncurses screen that is current (set_term) and refreshes it.
// Tells the list box how many rows fit, so that its page keys move by a screenful.
void drawScene(const Scene& scene);

}  // namespace terminal

#endif
