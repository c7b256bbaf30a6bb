// The framework's list box: rows of an icon and a text, a current row, and the signal
// selected(int) when a row is chosen. The list owns its rows and deletes them on clear().
#ifndef OMBRIVANE_PLATFORM_ZLISTBOX_H
#define OMBRIVANE_PLATFORM_ZLISTBOX_H

#include <vector>

#include "QPixmap.h"
#include "QString.h"
#include "QWidget.h"

class ZListBox;

class ZListItem {
  public:
    virtual ~ZListItem() = default;
};

class ZListBoxItem : public ZListItem {
  public:
    // A new, empty row for box, laid out by format ("%I%M": icon, then text).
    ZListBoxItem(ZListBox* box, const QString& format);

    void setPixmap(int column, const QPixmap& pixmap, bool, bool);
    const QPixmap& pixmap() const { return icon; }
    void appendSubItem(int column, const QString& text, bool, const QPixmap* pixmap);
    // The text of a sub-item (1 is the text column); null text for one never set.
    QString getSubItemText(int column, int line, bool) const;

  private:
    QPixmap icon;
    QString label;
};

class ZListBox : public QWidget {
    Q_OBJECT
  public:
    ZListBox(const QString& format, QWidget* parent, WFlags f, int widgetClass);
    ~ZListBox() override;

    // Deletes every row.
    void clear();
    // Adds row at the end (-1) or before index; the list takes ownership.
    void insertItem(const ZListItem* row, int index, bool autoUpdate);
    ZListBoxItem* item(int index) const;
    int count() const { return static_cast<int>(rows.size()); }

    // Makes index the current, highlighted row and scrolls it into view.
    virtual void setCurrentItem(int index);
    int currentItem() const { return current; }
    // The first row on screen and the number of rows that fit, kept by the backend.
    int topItem() const { return top; }
    void setVisibleRows(int n);
    int visibleRows() const { return pageRows; }

    // Moves the view by rows (down when positive) within the list; the current row is
    // dragged along where it would leave the view.
    void scrollBy(int rows);
    // Chooses a row as Enter on it would: it becomes current and selected(int) is emitted.
    void chooseRow(int index);
    // Row choices, highlights and scrolling that name their row (clicks, scripts).
    bool event(QEvent* e) override;
    // Up, Down, PgUp, PgDn, Home and End move; Enter chooses; other keys are ignored.
    void keyPressEvent(QKeyEvent* e) override;

  signals:
    void selected(int index);

  private:
    void scrollToCurrent();

    std::vector<ZListBoxItem*> rows;
    int current = -1;
    int top = 0;
    int pageRows = 10;
};

#endif
