// The framework's list box: rows of an icon and a text, a current row, and the signal
// selected(int) when a row is chosen. The list owns its rows and disposes of them on clear().
//
// A folder can hold a million entries, so a row costs no object of its own: the list keeps
// every row flat, as the number of its icon in a small table of the icons it has seen and its
// text as UTF-8 bytes in one buffer, found through one offset per row. A caller still builds a
// row as a ZListBoxItem and hands it to insertItem, which copies the icon and the text out and
// disposes of the object at once; the next row built reuses its memory, so filling a list
// allocates nothing per row. item() gives an object standing for a row the list holds: made
// when first asked for, it reads and writes that row and lives until clear(). Texts are decoded
// only when someone asks for them (a drawn row, a chosen one); clear() frees a few buffers,
// whatever the number of rows.
#ifndef OMBRIVANE_PLATFORM_ZLISTBOX_H
#define OMBRIVANE_PLATFORM_ZLISTBOX_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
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
    const QPixmap& pixmap() const;
    void appendSubItem(int column, const QString& text, bool, const QPixmap* pixmap);
    // The text of a sub-item (1 is the text column); null text for one never set.
    QString getSubItemText(int column, int line, bool) const;

    // Rows are made and disposed of one after another while a list fills: the memory of the
    // last one disposed of serves the next.
    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

  private:
    friend class ZListBox;
    // An object from item(): it stands for row `row` of `shown` instead of holding its own.
    ZListBox* shown = nullptr;
    int row = -1;
    QPixmap icon;
    QString label;
};

class ZListBox : public QWidget {
    Q_OBJECT
  public:
    ZListBox(const QString& format, QWidget* parent, WFlags f, int widgetClass);
    ~ZListBox() override;

    // Disposes of every row, and of every object item() gave.
    void clear();
    // Adds row (a ZListBoxItem) at the end (-1) or before index. The list takes the row's icon
    // and text and disposes of the object: reach the row through item() from then on.
    void insertItem(const ZListItem* row, int index, bool autoUpdate);
    // An object for the row at index, valid until clear(); null for no such row.
    ZListBoxItem* item(int index) const;
    int count() const { return static_cast<int>(textAt.size()); }
    // The icon and the text of the row at index, as the backends draw them, without an object.
    const QPixmap& pixmap(int index) const;
    QString text(int index) const;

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
    friend class ZListBoxItem;
    void scrollToCurrent();
    uint16_t iconNumber(const QPixmap& icon);
    uint32_t store(const QString& text);
    char* reserveText(size_t bytes, uint32_t* at);
    const unsigned char* storedText(uint32_t at) const;
    void setRowIcon(int index, const QPixmap& icon) { iconOf[index] = iconNumber(icon); }
    void setRowText(int index, const QString& t) { textAt[index] = store(t); }

    // Every row's text, a length and then its bytes, in blocks that are filled one after
    // another and never moved: a text is found at block (at >> 16), byte (at & 0xFFFF).
    struct TextBlock {
        std::unique_ptr<char[]> bytes;
        size_t size;
    };
    std::vector<TextBlock> blocks;
    size_t blockUsed = 0;
    // Per row, in row order. Deques grow without copying what they hold and take a row at the
    // top as cheaply as one at the end.
    std::deque<uint32_t> textAt;  // where the row's text is stored
    std::deque<uint16_t> iconOf;  // its icon's place in icons
    std::deque<QPixmap> icons;    // each icon once; a deque keeps references to them valid
    mutable std::unordered_map<int, std::unique_ptr<ZListBoxItem>> views;  // item()'s objects
    int current = -1;
    int top = 0;
    int pageRows = 10;
};

#endif
