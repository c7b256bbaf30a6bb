// For tests: where the last frame put what a finger can touch, written to the file that
// OMBRIVANE_LAYOUT_FILE names, so that a test taps a control where it is drawn instead of
// where it guesses, and learns when a control is added.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_LAYOUTFILE_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_LAYOUTFILE_H

#include <string>

#include "GraphicalDraw.h"

namespace graphical {

// The layout as text, in the window's own coordinates (the drawable's divided by ratio),
// one thing a line: "control KEY X Y W H" for each control of the playing screen (KEY the
// name of the key code it presses), "softkey left|right X Y W H", "list X Y W H ROW TOP
// COUNT CURRENT OFFSET" (OFFSET: the pixels of row TOP scrolled out of sight above the list),
// "menu ID X Y W H" for each menu entry, "choice INDEX X Y W H",
// "seekbar X Y W H" and "seekknob X Y W H" while the playing screen has its seek bar.
std::string layoutText(const Layout& layout, double ratio);

// Replaces the file OMBRIVANE_LAYOUT_FILE names with layoutText (whole: written beside it,
// then renamed over it); nothing when the variable is unset or empty.
void writeLayoutFileIfAsked(const Layout& layout, double ratio);

}  // namespace graphical

#endif
