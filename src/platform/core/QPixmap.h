// An icon handle: the name of the system icon it was read from. The backends draw the
// name as a glyph; nothing here decodes images.
#ifndef OMBRIVANE_PLATFORM_QPIXMAP_H
#define OMBRIVANE_PLATFORM_QPIXMAP_H

#include "QString.h"

class QPixmap {
  public:
    QPixmap() = default;
    explicit QPixmap(const QString& iconName) : icon(iconName) {}
    bool isNull() const { return icon.isNull(); }
    const QString& iconName() const { return icon; }

  private:
    QString icon;
};

#endif
