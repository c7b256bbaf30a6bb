// What the window's input means in the framework's terms: keys by the key map (KeyMap.h),
// taps, double taps, drags and flicks by what the last frame showed under them, the wheel,
// focus and the close button.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALINPUT_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALINPUT_H

#include <SDL.h>

#include <vector>

#include "Backend.h"
#include "GestureRecognizer.h"
#include "GraphicalDraw.h"

namespace graphical {

// What a finger has done so far: the gesture under way, where it has put the list (by
// pixels: the painter draws it so while the list's first row is list.top), whether it holds
// the position bar's thumb, and whether the playing screen's controls are shown.
struct Touch {
    explicit Touch(double scale = 1) : gestures(scale) {}
    GestureRecognizer gestures;
    ListOffset list;
    int thumbHold = -1;     // where the finger holds the thumb, from its top; -1: it does not
    bool seekHold = false;  // the finger holds the playing screen's seek bar
    bool controlsShown = false;
    // The last tap fell on the playing screen: the second tap of a double tap belongs to the
    // screen the first one was on, and is dropped once that screen has gone (a tap on Stop
    // must not move the cursor in the list it brings back).
    bool tappedPlaying = false;
};

// What the meaning of input depends on.
struct InputState {
    const Layout* layout;  // the last frame
    bool embedded;         // the player's picture is in this window, not in one of its own
    bool fullScreen;       // the window is full screen: a file plays
    // Where a finger's gestures are followed; null: a press is a click, as with a mouse
    // that has no other use for its button.
    Touch* touch = nullptr;
};

// Appends the events one SDL event stands for; true when the screen must be drawn again
// (it was resized or uncovered).
bool translateEvent(const SDL_Event& e, const InputState& state, std::vector<InputEvent>& out);

// The pointer's position in e (the window's points, as SDL gives them) in the drawable's
// pixels, which the frame was laid out in: ratio is the drawable's size over the window's.
void toDrawablePixels(SDL_Event& e, double ratio);

// A frame of a flicked list coasting at time ms: the scrolling it makes.
void coastFrame(uint32_t ms, const InputState& state, std::vector<InputEvent>& out);

}  // namespace graphical

#endif
