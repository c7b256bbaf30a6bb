// The framework's screen rectangles, from the backend's screen size.
#include "ZGlobal.h"

// The phone's screen in character cells of the terminal backend's layout; the menu
// only keeps the rectangle, the backends place pop-ups themselves.
QRect ZGlobal::getContentR(bool fullScreen) {
    return fullScreen ? QRect(0, 0, 80, 24) : QRect(0, 1, 80, 22);
}
