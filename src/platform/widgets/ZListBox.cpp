#include "ZListBox.h"

#include <algorithm>
#include <string>

#include "EffectLog.h"

namespace {

const char* const kSignals[] = {"selected(int)"};

}  // namespace

Q_META_IMPLEMENT(ZListBox, QWidget, nullptr, 0, kSignals, 1)

ZListBoxItem::ZListBoxItem(ZListBox*, const QString&) {}

void ZListBoxItem::setPixmap(int column, const QPixmap& pixmap, bool, bool) {
    if (column == 0) icon = pixmap;
}

void ZListBoxItem::appendSubItem(int column, const QString& text, bool, const QPixmap*) {
    if (column == 1) label = text;
}

QString ZListBoxItem::getSubItemText(int column, int, bool) const {
    return column == 1 ? label : QString();
}

ZListBox::ZListBox(const QString&, QWidget* parent, WFlags f, int) : QWidget(parent, nullptr, f) {}

ZListBox::~ZListBox() {
    for (ZListBoxItem* row : rows) delete row;
}

void ZListBox::clear() {
    for (ZListBoxItem* row : rows) delete row;
    rows.clear();
    current = -1;
    top = 0;
    if (platform::recording()) platform::note("list clear");
    update();
}

void ZListBox::insertItem(const ZListItem* row, int index, bool) {
    // Rows are always made as ZListBoxItem for this list; the list owns them from here.
    auto* item = static_cast<ZListBoxItem*>(const_cast<ZListItem*>(row));
    if (!item) return;
    if (index < 0 || index >= count())
        rows.push_back(item);
    else
        rows.insert(rows.begin() + index, item);
    if (platform::recording())
        platform::note("list insert " + std::to_string(index) + " " +
                       item->pixmap().iconName().utf8() + " " +
                       item->getSubItemText(1, 0, false).utf8());
    update();
}

ZListBoxItem* ZListBox::item(int index) const {
    return index >= 0 && index < count() ? rows[static_cast<size_t>(index)] : nullptr;
}

void ZListBox::setCurrentItem(int index) {
    if (rows.empty()) {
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
    if (rows.empty()) return;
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
