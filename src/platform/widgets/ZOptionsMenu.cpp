// The options menu: its entries, their slots, and keys while it is open.
#include "ZOptionsMenu.h"

#include "EffectLog.h"
#include "QApplication.h"

// Holds a list of entries and, while open, moves a wrapping highlight through them until one is
// chosen or the menu is dismissed. popup() and close() pair beginModal with endModal and share the
// open flag. Enter and an Answer event both end in activateId(), which looks the entry up by id,
// closes the menu and then invokes the slot.
Q_META_IMPLEMENT_PLAIN(ZOptionsMenu, QWidget)

ZOptionsMenu::ZOptionsMenu(const QRect&, QWidget* parent, const char* name, WFlags f, int)
    : QWidget(parent, name, f) {
    setVisibleQuietly(false);
}

int ZOptionsMenu::insertItem(const QString& text, const QPixmap*, QObject* receiver,
                             const char* slot, bool, bool, bool, int id, int index, bool) {
    std::string member = slot ? slot : "";
    // Qt's SLOT() and SIGNAL() put a '1' or '2' before the signature, so "1open()" is kept as
    // "open()". A null slot becomes an empty name.
    if (!member.empty() && (member[0] == '1' || member[0] == '2')) member.erase(0, 1);
    Entry entry{text, receiver, member, id};
    // With three entries, index 1 inserts before the second, while -1, 3 or more appends.
    if (index < 0 || index >= static_cast<int>(items.size()))
        items.push_back(entry);
    else
        items.insert(items.begin() + index, entry);
    if (platform::recording())
        platform::note("menu entry " + std::to_string(id) + " \"" + text.utf8() + "\" " + member);
    return id;
}

void ZOptionsMenu::popup() {
    open = true;
    current = 0;
    if (platform::recording()) platform::note("menu open");
    if (qApp) qApp->beginModal(this);
    setVisibleQuietly(true);
}

void ZOptionsMenu::close() {
    // Closing a closed menu does nothing, so endModal() runs once for each popup().
    if (!open) return;
    open = false;
    if (platform::recording()) platform::note("menu close");
    if (qApp) qApp->endModal(this);
    setVisibleQuietly(false);
}

// The first entry with the id wins. An unknown id returns false and leaves the menu as it was.
bool ZOptionsMenu::activateId(int id) {
    for (const Entry& entry : items) {
        if (entry.id != id) continue;
        close();
        // Copy: the slot may change the menu.
        Entry chosen = entry;
        return QObject::invokeSlot(chosen.receiver, chosen.slot.c_str());
    }
    return false;
}

bool ZOptionsMenu::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::Answer:
            activateId(static_cast<QChoiceEvent*>(e)->value());
            return true;
        case QEvent::Close:
            close();
            return true;
        default:
            return QWidget::event(e);
    }
}

void ZOptionsMenu::keyPressEvent(QKeyEvent* e) {
    int n = static_cast<int>(items.size());
    switch (e->key()) {
        case Qt::Key_Up:
            // Adding n - 1 keeps the remainder from going negative: with four entries, 0 goes to
            // (0 + 3) % 4 = 3. The test on n avoids a division by zero.
            if (n) current = (current + n - 1) % n;
            break;
        case Qt::Key_Down:
            if (n) current = (current + 1) % n;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current >= 0 && current < n) activateId(items[current].id);
            return;
        case Qt::Key_Escape:
        case Qt::Key_Back:
        case Qt::Key_F9:
        case Qt::Key_F10:
            close();
            return;
        default:
            e->ignore();
            return;
    }
    update();
}
