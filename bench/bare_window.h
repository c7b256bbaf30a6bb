// The floor of the window's figures: a bare SDL window, opened as the graphical backend opens
// its own (the same hints, size and software renderer), that turns the arrow keys into key
// events and draws each frame as one flat colour, with no text and no widgets.
#ifndef OMBRIVANE_BENCH_BARE_WINDOW_H
#define OMBRIVANE_BENCH_BARE_WINDOW_H

#include <memory>

#include "Backend.h"

// The bare window, open but not yet shown (start shows it); null when no window opens.
std::unique_ptr<Backend> makeBareWindow();

#endif
