// An icon handle: the system icon it was read from, by name and by what it shows. Only the
// icon reader turns names into icons; past it, the backends draw an icon by its id.
#ifndef OMBRIVANE_PLATFORM_QPIXMAP_H
#define OMBRIVANE_PLATFORM_QPIXMAP_H

#include "QString.h"

// The icons a backend can draw; None for an icon name the framework does not know.
enum class IconId : unsigned char { None, Folder, Back, File };

class QPixmap {
  public:
    QPixmap() = default;
    QPixmap(const QString& iconName, IconId id) : icon(iconName), which(id) {}
    bool isNull() const { return icon.isNull(); }
    const QString& iconName() const { return icon; }
    IconId id() const { return which; }

  private:
    QString icon;
    IconId which = IconId::None;
};

#endif
