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
constexpr size_t kMostBlocks = 1 << 16;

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

ZListBox::ZListBox(const QString&, QWidget* parent, WFlags f, int) : QWidget(parent, nullptr, f) {}

ZListBox::~ZListBox() = default;

void ZListBox::clear() {
    views.clear();
    std::deque<uint32_t>().swap(textAt);
    std::deque<uint16_t>().swap(iconOf);
    std::deque<QPixmap>().swap(icons);
    std::vector<TextBlock>().swap(blocks);
    blockUsed = 0;
    current = -1;
    top = 0;
    if (platform::recording()) platform::note("list clear");
    update();
}

uint16_t ZListBox::iconNumber(const QPixmap& icon) {
    // Rows come in runs of one icon, and the icon reader hands out one shared handle per
    // name: the last icon, compared by its handle, is nearly always the one.
    const QString& name = icon.iconName();
    auto same = [&name](const QPixmap& p) {
        const QString& other = p.iconName();
        return other.unicode() == name.unicode() ||
               (other.isNull() == name.isNull() && other == name);
    };
    if (!iconOf.empty() && same(icons[iconOf.back()])) return iconOf.back();
    for (size_t k = 0; k < icons.size(); ++k)
        if (same(icons[k])) return static_cast<uint16_t>(k);
    if (icons.size() > UINT16_MAX) throw std::length_error("ZListBox: too many icons");
    icons.push_back(icon);
    return static_cast<uint16_t>(icons.size() - 1);
}

char* ZListBox::reserveText(size_t bytes, uint32_t* at) {
    if (blocks.empty() || blockUsed + bytes > blocks.back().size) {
        if (blocks.size() >= kMostBlocks) throw std::length_error("ZListBox: too much text");
        const size_t size = std::max(bytes, kBlockSize);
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
    return reinterpret_cast<const unsigned char*>(blocks[at >> 16].bytes.get() + (at & 0xFFFF));
}

uint32_t ZListBox::store(const QString& text) {
    // A text that stands for proper UTF-8 bytes (a name from a directory listing) is stored
    // as those bytes, never decoded.
    size_t proper = 0;
    if (const char* utf8 = text.properUtf8(&proper)) {
        unsigned char lead[10];
        const size_t leadSize = encodeHead(static_cast<uint64_t>(proper) << 2, lead);
        uint32_t at;
        char* out = reserveText(leadSize + proper, &at);
        std::memcpy(out, lead, leadSize);
        std::memcpy(out + leadSize, utf8, proper);
        return at;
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

    uint32_t at;
    char* out = reserveText(leadSize + payload, &at);
    std::memcpy(out, lead, leadSize);
    out += leadSize;
    if (units) {
        std::memcpy(out, u, payload);
        return at;
    }
    for (size_t i = 0; i < n; ++i) {
        char32_t c = u[i];
        if (unicode::pairAt(u, i, n)) c = unicode::fromSurrogates(c, u[++i]);
        out = unicode::encodeUtf8(c, out);
    }
    return at;
}

QString ZListBox::text(int index) const {
    if (index < 0 || index >= count()) return QString();
    const unsigned char* p = storedText(textAt[static_cast<size_t>(index)]);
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
    return icons[iconOf[static_cast<size_t>(index)]];
}

void ZListBox::insertItem(const ZListItem* row, int index, bool) {
    // Rows are always made as ZListBoxItem for this list.
    auto* item = static_cast<ZListBoxItem*>(const_cast<ZListItem*>(row));
    if (!item) return;
    const QString label = item->getSubItemText(1, 0, false);
    const uint16_t icon = iconNumber(item->pixmap());
    const uint32_t at = store(label);
    const int asked = index;
    if (index < 0 || index >= count()) {
        textAt.push_back(at);
        iconOf.push_back(icon);
    } else {
        textAt.insert(textAt.begin() + index, at);
        iconOf.insert(iconOf.begin() + index, icon);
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
                       icons[icon].iconName().utf8() + " " + label.utf8());
    // An object from item() stays with the list it came from; a new row is done with.
    if (!item->shown) delete item;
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
    if (textAt.empty()) {
        current = -1;
        return;
    }
    current = std::clamp(index, 0, count() - 1);
    scrollToCurrent();
    if (platform::recording()) platform::note("list current " + std::to_string(current));
    update();
}

void ZListBox::setVisibleRows(int n) {
    pageRows = n > 0 ? n : 1;
    scrollToCurrent();
}

void ZListBox::scrollToCurrent() {
    if (current < top) top = current;
    if (current >= top + pageRows) top = current - pageRows + 1;
    top = std::max(0, std::min(top, std::max(0, count() - pageRows)));
}

void ZListBox::scrollBy(int by) {
    if (textAt.empty()) return;
    top = std::clamp(top + by, 0, std::max(0, count() - pageRows));
    current = std::clamp(current, top, std::min(count() - 1, top + pageRows - 1));
    update();
}

void ZListBox::chooseRow(int index) {
    if (index < 0 || index >= count()) return;
    current = index;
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
    int to = current;
    switch (e->key()) {
        case Qt::Key_Up:
            to = current - 1;
            break;
        case Qt::Key_Down:
            to = current + 1;
            break;
        case Qt::Key_Prior:
            to = current - pageRows;
            break;
        case Qt::Key_Next:
            to = current + pageRows;
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = n - 1;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current >= 0 && current < n) chooseRow(current);
            return;
        default:
            e->ignore();
            return;
    }
    if (n == 0) return;
    current = std::clamp(to, 0, n - 1);
    scrollToCurrent();
    update();
}
