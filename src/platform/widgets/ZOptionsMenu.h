// The options menu of the left soft key: entries that call a slot when chosen.
#ifndef OMBRIVANE_PLATFORM_ZOPTIONSMENU_H
#define OMBRIVANE_PLATFORM_ZOPTIONSMENU_H

#include <string>
#include <vector>

#include "QPixmap.h"
#include "QRect.h"
#include "QString.h"
#include "QWidget.h"

class ZOptionsMenu : public QWidget {
    Q_OBJECT
  public:
    struct Entry {
        QString text;
        QObject* receiver;
        std::string slot;
        int id;
    };

    ZOptionsMenu(const QRect& rect, QWidget* parent, const char* name, WFlags f, int widgetClass);

    // Adds an entry (at the end for index -1) that calls receiver's slot; returns its id.
    int insertItem(const QString& text, const QPixmap* pixmap, QObject* receiver, const char* slot,
                   bool enabled, bool checkable, bool checked, int id, int index, bool separator);
    const std::vector<Entry>& entries() const { return items; }

    // Opens the menu with its first entry highlighted; keys then go to it.
    void popup();
    // Closes it without choosing.
    void close();
    bool isOpen() const { return open; }
    int highlighted() const { return current; }
    // Chooses the entry with this id: closes the menu, then calls the entry's slot.
    bool activateId(int id);

    // A scripted answer chooses the entry with that id; a close event closes the menu.
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    std::vector<Entry> items;
    bool open = false;
    int current = 0;
};

#endif
