// What the window's input means in the framework's terms: keys by the key map (KeyMap.h),
// clicks by what the last frame showed under them, the wheel, focus and the close button.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALINPUT_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALINPUT_H

#include <SDL.h>

#include <vector>

#include "Backend.h"
#include "GraphicalDraw.h"

namespace graphical {

// What the meaning of input depends on.
struct InputState {
    const Layout* layout;  // the last frame
    bool embedded;         // the window has a native id, so the player draws into it
    bool fullScreen;       // the window is full screen: a file plays
};

// Appends the events one SDL event stands for; true when the screen must be drawn again
// (it was resized or uncovered).
bool translateEvent(const SDL_Event& e, const InputState& state, std::vector<InputEvent>& out);

}  // namespace graphical

#endif
