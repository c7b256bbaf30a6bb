// Where the window opens on the screen, from the work area the window system reports.
#include "WindowPlace.h"

#include <algorithm>

namespace graphical {

WindowPlace openingPlace(int w, int h, const SDL_Rect& usable) {
    WindowPlace place;
    if (usable.w <= 0 || usable.h <= 0) {
        place.rect = {0, 0, w, h};
        return place;
    }
    place.placed = true;
    // A phone's screen: the window would fill its width anyway, and a phone's shell shows
    // every window over the whole of it.
    if (usable.w <= w) {
        place.rect = usable;
        place.maximised = true;
        return place;
    }
    const int height = std::min(h, usable.h);
    place.rect = {usable.x + (usable.w - w) / 2, usable.y + (usable.h - height) / 2, w, height};
    return place;
}

}  // namespace graphical
