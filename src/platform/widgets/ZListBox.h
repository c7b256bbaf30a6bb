// The framework's list box: rows of an icon and a text, a current row, and the signal
// selected(int) when a row is chosen. The list owns its rows and disposes of them on clear().
//
// A folder can hold a million entries, so a row costs no object of its own: the list keeps
// every row flat in eight bytes, as the number of its icon in a small table of the icons it
// has seen and where its text lies. A text that stands for shared bytes (a directory's names,
// read into one buffer) is not copied: the row points into that buffer, which the list keeps
// alive while it holds the row. Any other text is copied as UTF-8 into the list's own blocks.
// A caller still builds a row as a ZListBoxItem and hands it to insertItem, which takes the
// icon and the text and disposes of the object at once; the next row built reuses its memory,
// so filling a list allocates nothing per row. item() gives an object standing for a row the
// list holds: made when first asked for, it reads and writes that row and lives until clear().
// Texts are decoded only when someone asks for them (a drawn row, a chosen one); clear() frees
// a few buffers, whatever the number of rows. takeRows() and putRows() move every row out and
// back in whole, for a listing kept aside while another is on show.
#ifndef OMBRIVANE_PLATFORM_ZLISTBOX_H
#define OMBRIVANE_PLATFORM_ZLISTBOX_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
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
    // Adds count rows at the end, each of that icon and one of the texts in order, as
    // insertItem would add a row made for each (and notes each so while recording), without
    // an object per row: a listing adds its rows a hundred thousand at a time.
    void appendRows(const QPixmap& icon, const QString* texts, size_t count);
    // The same for texts given as pieces of one block (block.piece() of each), which the
    // rows point into without a text made for each.
    void appendRows(const QPixmap& icon, const TextBytes& block, const TextBytes::Piece* pieces,
                    size_t count);
    // An object for the row at index, valid until clear(); null for no such row.
    ZListBoxItem* item(int index) const;
    int count() const;
    // The icon and the text of the row at index, as the backends draw them, without an object.
    const QPixmap& pixmap(int index) const;
    QString text(int index) const;

    // Makes index the current, highlighted row and scrolls it into view.
    virtual void setCurrentItem(int index);
    int currentItem() const;
    // The first row on screen and the number of rows that fit, kept by the backend.
    int topItem() const;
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

    // One row: where its text lies and its icon's number. Text from a shared block: source
    // is 1 + the block's number in Rows::sources, with the text's form above kSourceBits,
    // and at and length say where in the block. Text of the list's own: source 0, at is its
    // place in Rows::blocks (block at >> 16, byte at & 0xFFFF), where a length comes first.
    struct Row {
        uint32_t at;
        uint16_t length;
        uint8_t icon;
        uint8_t source;
    };
    // Every row of a list, with its current and first rows on show; callers only move it.
    struct Rows {
        struct TextBlock {
            std::unique_ptr<char[]> bytes;
            size_t size;
        };
        std::vector<TextBlock> blocks;  // filled one after another and never moved
        size_t blockUsed = 0;
        std::vector<TextBytes> sources;  // the shared blocks rows point into
        // A deque grows without copying what it holds and takes a row at the top as cheaply
        // as one at the end.
        std::deque<Row> rows;
        std::deque<QPixmap> icons;  // each icon once; a deque keeps references to them valid
        int current = -1;
        int top = 0;
    };
    // Moves every row out (the list is empty afterwards, as after clear()) for putRows later.
    std::unique_ptr<Rows> takeRows();
    // Replaces the rows with ones taken out before, the current and first rows as they were;
    // rows is left empty. Objects item() gave are disposed of as by clear().
    void putRows(std::unique_ptr<Rows> rows);

  signals:
    void selected(int index);

  private:
    friend class ZListBoxItem;
    void scrollToCurrent();
    uint8_t iconNumber(const QPixmap& icon);
    Row store(const QString& text);
    char* reserveText(size_t bytes, uint32_t* at);
    const unsigned char* storedText(uint32_t at) const;
    void setRowIcon(int index, const QPixmap& icon);
    void setRowText(int index, const QString& t);

    std::unique_ptr<Rows> rows;
    mutable std::unordered_map<int, std::unique_ptr<ZListBoxItem>> views;  // item()'s objects
    int pageRows = 10;
};

#endif
