// The soft key bar: two labelled keys; the left one opens a menu, the right one calls a slot.
#ifndef OMBRIVANE_PLATFORM_ZSOFTKEY_H
#define OMBRIVANE_PLATFORM_ZSOFTKEY_H

#include <string>

#include "QString.h"
#include "QWidget.h"

class ZOptionsMenu;

class ZSoftKey : public QWidget {
    Q_OBJECT
  public:
    enum { LEFT = 0, RIGHT = 1 };
    ZSoftKey(const char* layout, QWidget* parent, QObject* second);

    void setText(int key, const QString& text, int priority = 0);
    QString text(int key) const;
    // The key opens menu when pressed; the bar does not own it.
    void setOptMenu(int key, ZOptionsMenu* menu);
    // The key calls receiver's slot (a signature, bare or as SLOT()) when pressed.
    void setClickedSlot(int key, QObject* receiver, const char* slot);
    // A press of the key: opens its menu or calls its slot; false when it has neither.
    bool press(int key);

  private:
    struct Key {
        QString text;
        ZOptionsMenu* menu = nullptr;
        QObject* receiver = nullptr;
        std::string slot;
    };
    Key keys[2];
};

#endif
