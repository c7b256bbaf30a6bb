// The framework's system icon reader.
#ifndef OMBRIVANE_PLATFORM_RES_ICON_READER_H
#define OMBRIVANE_PLATFORM_RES_ICON_READER_H

#include "QPixmap.h"

class RES_ICON_Reader {
  public:
    RES_ICON_Reader();
    ~RES_ICON_Reader();
    // The icon of that file name, with the id a backend draws it by (IconId::None for a name
    // it does not know). Handles are shared, so asking again costs no allocation.
    QPixmap getIcon(const char* name, bool cached);
};

#endif
