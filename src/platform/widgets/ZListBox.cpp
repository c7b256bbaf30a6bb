// The list box: its rows, current row, paging, scrolling and selected(int).
#include "ZListBox.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "EffectLog.h"
#include "Unicode.h"

namespace {

const char* const kSignals[] = {"selected(int)"};

}  // namespace

Q_META_IMPLEMENT(ZListBox, QWidget, nullptr, 0, kSignals, 1)

namespace {

// The memory of the row object disposed of last, for the next one made on this thread.
struct Spare {
    void* memory = nullptr;
    ~Spare() { ::operator delete(memory); }
};
thread_local Spare spare;

constexpr size_t kBlockSize = 1 << 16;  // a stored text's place in its block has 16 bits
constexpr size_t kFirstBlockSize = 256;
constexpr size_t kMostBlocks = 1 << 16;
// A row's source byte: the shared block's number (1 up to 31; 0: the list's own text) in the
// low bits, the text's form (three bits) above.
constexpr unsigned kSourceBits = 5;
constexpr unsigned kSourceMask = (1u << kSourceBits) - 1;
constexpr size_t kMostSources = kSourceMask;

// A stored text begins with its length and kind as a variable-length number, seven bits a
// byte: the length in bytes (shifted left by 2), bit 1 for a text kept as UTF-16 code units,
// bit 0 for the null text.
constexpr uint64_t kUnits = 2;
constexpr uint64_t kNull = 1;

// Writes head as that variable-length number; returns the bytes it took (at most 10).
size_t encodeHead(uint64_t head, unsigned char* lead) {
    size_t n = 0;
    do {
        lead[n] = static_cast<unsigned char>(head & 0x7F);
        head >>= 7;
        if (head) lead[n] |= 0x80;
        ++n;
    } while (head);
    return n;
}

}  // namespace

ZListBoxItem::ZListBoxItem(ZListBox*, const QString&) {}

void* ZListBoxItem::operator new(size_t size) {
    if (size <= sizeof(ZListBoxItem) && spare.memory) {
        void* p = spare.memory;
        spare.memory = nullptr;
        return p;
    }
    return ::operator new(std::max(size, sizeof(ZListBoxItem)));
}

void ZListBoxItem::operator delete(void* p) noexcept {
    if (p && !spare.memory) {
        spare.memory = p;
        return;
    }
    ::operator delete(p);
}

void ZListBoxItem::setPixmap(int column, const QPixmap& pixmap, bool, bool) {
    if (column != 0) return;
    if (shown)
        shown->setRowIcon(row, pixmap);
    else
        icon = pixmap;
}

const QPixmap& ZListBoxItem::pixmap() const {
    return shown ? shown->pixmap(row) : icon;
}

void ZListBoxItem::appendSubItem(int column, const QString& text, bool, const QPixmap*) {
    if (column != 1) return;
    if (shown)
        shown->setRowText(row, text);
    else
        label = text;
}

QString ZListBoxItem::getSubItemText(int column, int, bool) const {
    if (column != 1) return QString();
    return shown ? shown->text(row) : label;
}

ZListBox::ZListBox(const QString&, QWidget* parent, WFlags f, int)
    : QWidget(parent, nullptr, f), rows(new Rows) {}

ZListBox::~ZListBox() = default;

int ZListBox::count() const {
    return static_cast<int>(rows->rows.size());
}

int ZListBox::currentItem() const {
    return rows->current;
}

int ZListBox::topItem() const {
    return rows->top;
}

void ZListBox::clear() {
    views.clear();
    rows.reset(new Rows);
    if (platform::recording()) platform::note("list clear");
    update();
}

std::unique_ptr<ZListBox::Rows> ZListBox::takeRows() {
    views.clear();
    std::unique_ptr<Rows> taken(new Rows);
    taken.swap(rows);
    if (platform::recording()) platform::note("list take " + std::to_string(taken->rows.size()));
    update();
    return taken;
}

void ZListBox::putRows(std::unique_ptr<Rows> put) {
    views.clear();
    rows.swap(put);
    if (!rows) rows.reset(new Rows);
    scrollToCurrent();
    if (platform::recording()) platform::note("list put " + std::to_string(rows->rows.size()));
    update();
}

uint8_t ZListBox::iconNumber(const QPixmap& icon) {
    // Rows come in runs of one icon, and the icon reader hands out one shared handle per
    // name: the last icon, compared by its handle, is nearly always the one.
    const QString& name = icon.iconName();
    auto same = [&name](const QPixmap& p) {
        const QString& other = p.iconName();
        return other.unicode() == name.unicode() ||
               (other.isNull() == name.isNull() && other == name);
    };
    std::deque<QPixmap>& icons = rows->icons;
    if (!rows->rows.empty() && same(icons[rows->rows.back().icon])) return rows->rows.back().icon;
    for (size_t k = 0; k < icons.size(); ++k)
        if (same(icons[k])) return static_cast<uint8_t>(k);
    if (icons.size() > UINT8_MAX) throw std::length_error("ZListBox: too many icons");
    icons.push_back(icon);
    return static_cast<uint8_t>(icons.size() - 1);
}

char* ZListBox::reserveText(size_t bytes, uint32_t* at) {
    std::vector<Rows::TextBlock>& blocks = rows->blocks;
    size_t& blockUsed = rows->blockUsed;
    if (blocks.empty() || blockUsed + bytes > blocks.back().size) {
        if (blocks.size() >= kMostBlocks) throw std::length_error("ZListBox: too much text");
        // Most lists hold a few texts of their own (back rows): a small first block.
        const size_t size = std::max(bytes, blocks.empty() ? kFirstBlockSize : kBlockSize);
        blocks.push_back({std::unique_ptr<char[]>(new char[size]), size});
        blockUsed = 0;
    }
    *at = static_cast<uint32_t>((blocks.size() - 1) << 16 | blockUsed);
    char* out = blocks.back().bytes.get() + blockUsed;
    // A text longer than a block has a block of its own, and nothing may follow it there.
    blockUsed = bytes > kBlockSize ? blocks.back().size : blockUsed + bytes;
    return out;
}

const unsigned char* ZListBox::storedText(uint32_t at) const {
    return reinterpret_cast<const unsigned char*>(rows->blocks[at >> 16].bytes.get() +
                                                  (at & 0xFFFF));
}

ZListBox::Row ZListBox::store(const QString& text) {
    Row row{0, 0, 0, 0};
    // A text that stands for shared bytes (a name from a directory listing) is kept as a
    // place in its block, never copied: nearly always the block of the row before.
    const void* block = nullptr;
    TextBytes::Piece piece;
    if (TextBytes::pieceOf(text, &block, &piece) && piece.length <= UINT16_MAX) {
        std::vector<TextBytes>& sources = rows->sources;
        size_t k = sources.size();
        if (k && sources.back().holds(block)) {
            k -= 1;
        } else {
            for (k = 0; k < sources.size() && !sources[k].holds(block);) ++k;
            if (k == sources.size() && k < kMostSources)
                sources.push_back(TextBytes::sharing(text));
        }
        if (k < sources.size()) {
            row.at = piece.offset;
            row.length = static_cast<uint16_t>(piece.length);
            row.source = static_cast<uint8_t>((k + 1) | piece.form << kSourceBits);
            return row;
        }
    }
    const char16_t* u = text.unicode();
    const size_t n = static_cast<size_t>(text.length());
    // Text turns into UTF-8 and back unchanged unless it holds a lone surrogate (such as a
    // byte kept from a name that did not decode): that rare text keeps its code units.
    size_t bytes = 0;
    bool units = false;
    for (size_t i = 0; i < n && !units; ++i) {
        const char16_t c = u[i];
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (unicode::pairAt(u, i, n)) {
            bytes += 4;
            ++i;
        } else if (unicode::isSurrogate(c)) {
            units = true;
        } else {
            bytes += 3;
        }
    }
    const size_t payload = units ? n * sizeof(char16_t) : bytes;
    uint64_t head =
        static_cast<uint64_t>(payload) << 2 | (units ? kUnits : 0) | (text.isNull() ? kNull : 0);
    unsigned char lead[10];
    const size_t leadSize = encodeHead(head, lead);

    char* out = reserveText(leadSize + payload, &row.at);
    std::memcpy(out, lead, leadSize);
    out += leadSize;
    if (units) {
        std::memcpy(out, u, payload);
        return row;
    }
    for (size_t i = 0; i < n; ++i) {
        char32_t c = u[i];
        if (unicode::pairAt(u, i, n)) c = unicode::fromSurrogates(c, u[++i]);
        out = unicode::encodeUtf8(c, out);
    }
    return row;
}

QString ZListBox::text(int index) const {
    if (index < 0 || index >= count()) return QString();
    const Row& row = rows->rows[static_cast<size_t>(index)];
    if (row.source) {
        const TextBytes& block = rows->sources[(row.source & kSourceMask) - 1u];
        return block.piece({row.at, row.length, static_cast<uint8_t>(row.source >> kSourceBits)});
    }
    const unsigned char* p = storedText(row.at);
    uint64_t head = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = *p++;
        head |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    if (head & kNull) return QString();
    const size_t payload = static_cast<size_t>(head >> 2);
    if (head & kUnits) {
        std::u16string units(payload / sizeof(char16_t), u'\0');
        std::memcpy(&units[0], p, payload);
        return QString::fromUtf16(units.data(), units.size());
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(p), static_cast<int>(payload));
}

const QPixmap& ZListBox::pixmap(int index) const {
    static const QPixmap none;
    if (index < 0 || index >= count()) return none;
    return rows->icons[rows->rows[static_cast<size_t>(index)].icon];
}

void ZListBox::setRowIcon(int index, const QPixmap& icon) {
    const uint8_t number = iconNumber(icon);
    rows->rows[static_cast<size_t>(index)].icon = number;
}

void ZListBox::setRowText(int index, const QString& t) {
    Row row = store(t);
    Row& old = rows->rows[static_cast<size_t>(index)];
    row.icon = old.icon;
    old = row;
}

void ZListBox::insertItem(const ZListItem* item, int index, bool) {
    // Rows are always made as ZListBoxItem for this list.
    auto* made = static_cast<ZListBoxItem*>(const_cast<ZListItem*>(item));
    if (!made) return;
    const QString label = made->getSubItemText(1, 0, false);
    const uint8_t icon = iconNumber(made->pixmap());
    Row row = store(label);
    row.icon = icon;
    const int asked = index;
    std::deque<Row>& all = rows->rows;
    if (index < 0 || index >= count()) {
        all.push_back(row);
    } else {
        all.insert(all.begin() + index, row);
        // The objects item() gave keep standing for their rows, which moved down by one.
        std::unordered_map<int, std::unique_ptr<ZListBoxItem>> moved;
        for (auto& view : views) {
            if (view.second->row >= index) ++view.second->row;
            const int key = view.second->row;
            moved.emplace(key, std::move(view.second));
        }
        views.swap(moved);
    }
    if (platform::recording())
        platform::note("list insert " + std::to_string(asked) + " " +
                       rows->icons[icon].iconName().utf8() + " " + label.utf8());
    // An object from item() stays with the list it came from; a new row is done with.
    if (!made->shown) delete made;
    update();
}

void ZListBox::appendRows(const QPixmap& icon, const QString* texts, size_t count) {
    if (count == 0) return;
    const uint8_t number = iconNumber(icon);
    const bool noting = platform::recording();
    std::deque<Row>& all = rows->rows;
    for (size_t i = 0; i < count; ++i) {
        Row row = store(texts[i]);
        row.icon = number;
        all.push_back(row);
        if (noting)
            platform::note("list insert -1 " + rows->icons[number].iconName().utf8() + " " +
                           texts[i].utf8());
    }
    update();
}

void ZListBox::appendRows(const QPixmap& icon, const TextBytes& block,
                          const TextBytes::Piece* pieces, size_t count) {
    if (count == 0) return;
    std::vector<TextBytes>& sources = rows->sources;
    size_t k = sources.size();
    while (k > 0 && !sources[k - 1].sameBlock(block)) --k;
    if (k == 0 && sources.size() < kMostSources && block.size() > 0) {
        sources.push_back(block);
        k = sources.size();
    }
    if (k == 0) {
        // No room to name one more block: each row keeps its own text.
        for (size_t i = 0; i < count; ++i) {
            const QString text = block.piece(pieces[i]);
            appendRows(icon, &text, 1);
        }
        return;
    }
    const uint8_t number = iconNumber(icon);
    const bool noting = platform::recording();
    std::deque<Row>& all = rows->rows;
    for (size_t i = 0; i < count; ++i) {
        const TextBytes::Piece& p = pieces[i];
        if (p.length > UINT16_MAX) {
            const QString text = block.piece(p);
            appendRows(icon, &text, 1);
            continue;
        }
        all.push_back({p.offset, static_cast<uint16_t>(p.length), number,
                       static_cast<uint8_t>(k | p.form << kSourceBits)});
        if (noting)
            platform::note("list insert -1 " + rows->icons[number].iconName().utf8() + " " +
                           block.piece(p).utf8());
    }
    update();
}

ZListBoxItem* ZListBox::item(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    std::unique_ptr<ZListBoxItem>& view = views[index];
    if (!view) {
        view.reset(new ZListBoxItem(const_cast<ZListBox*>(this), QString()));
        view->shown = const_cast<ZListBox*>(this);
        view->row = index;
    }
    return view.get();
}

void ZListBox::setCurrentItem(int index) {
    if (rows->rows.empty()) {
        rows->current = -1;
        return;
    }
    rows->current = std::clamp(index, 0, count() - 1);
    scrollToCurrent();
    if (platform::recording()) platform::note("list current " + std::to_string(rows->current));
    update();
}

void ZListBox::setVisibleRows(int n) {
    pageRows = n > 0 ? n : 1;
    scrollToCurrent();
}

void ZListBox::scrollToCurrent() {
    if (rows->current < rows->top) rows->top = rows->current;
    if (rows->current >= rows->top + pageRows) rows->top = rows->current - pageRows + 1;
    rows->top = std::max(0, std::min(rows->top, std::max(0, count() - pageRows)));
}

void ZListBox::scrollBy(int by) {
    if (rows->rows.empty()) return;
    rows->top = std::clamp(rows->top + by, 0, std::max(0, count() - pageRows));
    rows->current =
        std::clamp(rows->current, rows->top, std::min(count() - 1, rows->top + pageRows - 1));
    update();
}

void ZListBox::chooseRow(int index) {
    if (index < 0 || index >= count()) return;
    rows->current = index;
    scrollToCurrent();
    update();
    void* args[] = {&index};
    activateSignal("selected(int)", args);
}

bool ZListBox::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::ChooseRow:
            chooseRow(static_cast<QChoiceEvent*>(e)->value());
            return true;
        case QEvent::HighlightRow:
            setCurrentItem(static_cast<QChoiceEvent*>(e)->value());
            return true;
        case QEvent::ScrollRows:
            scrollBy(static_cast<QChoiceEvent*>(e)->value());
            return true;
        default:
            return QWidget::event(e);
    }
}

void ZListBox::keyPressEvent(QKeyEvent* e) {
    int n = count();
    int to = rows->current;
    switch (e->key()) {
        case Qt::Key_Up:
            to = rows->current - 1;
            break;
        case Qt::Key_Down:
            to = rows->current + 1;
            break;
        case Qt::Key_Prior:
            to = rows->current - pageRows;
            break;
        case Qt::Key_Next:
            to = rows->current + pageRows;
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = n - 1;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (rows->current >= 0 && rows->current < n) chooseRow(rows->current);
            return;
        default:
            e->ignore();
            return;
    }
    if (n == 0) return;
    rows->current = std::clamp(to, 0, n - 1);
    scrollToCurrent();
    update();
}
