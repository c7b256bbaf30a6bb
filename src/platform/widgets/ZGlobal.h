// Screen geometry of the framework.
#ifndef OMBRIVANE_PLATFORM_ZGLOBAL_H
#define OMBRIVANE_PLATFORM_ZGLOBAL_H

#include "QRect.h"

class ZGlobal {
  public:
    // The content area of the screen (below the header, above the soft key bar);
    // with fullScreen, the whole screen.
    static QRect getContentR(bool fullScreen);
};

#endif
