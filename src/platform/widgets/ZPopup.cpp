// The modal dialogs: their nested event loop, choices and answers.
#include "ZPopup.h"

#include <string>

#include "EffectLog.h"
#include "QApplication.h"

// Runs dialogs that block their caller: exec() shows the dialog, stays in execModal() until the
// modal state ends, then hides it and returns the result. Keys and Answer events lead to done(),
// which stores the result and calls endModal(); a Close event calls endModal() alone. The
// selection dialog adds a wrapping highlight and records the chosen index in checked, while the
// message dialog takes every key it handles as result 1.
Q_META_IMPLEMENT_PLAIN(ZPopup, QWidget)
Q_META_IMPLEMENT_PLAIN(ZSingleSelectDlg, ZPopup)
Q_META_IMPLEMENT_PLAIN(ZMessageDlg, ZPopup)

ZPopup::ZPopup(QWidget* parent, const char* name, bool, WFlags f) : QWidget(parent, name, f) {
    setVisibleQuietly(false);
}

// A dialog destroyed while its exec() is still running must leave the modal state first, since
// endModal() is given this object.
ZPopup::~ZPopup() {
    if (open && qApp) qApp->endModal(this);
}

ZPopup::ZPopup(QWidget* parent, const char* name, bool modal, WFlags f, const QString& title,
               const QString& text)
    : ZPopup(parent, name, modal, f) {
    caption = title;
    message = text;
}

int ZPopup::exec() {
    open = true;
    // Zero is what exec() returns when the loop ends without done(), as after a Close event or a
    // quit.
    res = 0;
    setVisibleQuietly(true);
    if (qApp) qApp->execModal(this);  // until done(), quit or a termination request
    open = false;
    setVisibleQuietly(false);
    return res;
}

// Only ends the loop; hiding the dialog and clearing open are left to exec() once execModal()
// returns. On a dialog that is not open, the result is stored but the next exec() resets it.
void ZPopup::done(int r) {
    res = r;
    if (!open) return;
    if (platform::recording()) platform::note(std::string("dialog close ") + std::to_string(r));
    if (qApp) qApp->endModal(this);
}

bool ZPopup::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::Answer:
            answer(static_cast<QChoiceEvent*>(e)->value());
            return true;
        case QEvent::Close:
            if (open && qApp) qApp->endModal(this);
            return true;
        default:
            return QWidget::event(e);
    }
}

// The plain dialog ignores which answer was given: any value counts as result 1.
void ZPopup::answer(int) {
    done(1);
}

ZSingleSelectDlg::ZSingleSelectDlg(const QString& title, const QString& text, QWidget* parent,
                                   const char* name, bool modal, WFlags f, int)
    : ZPopup(parent, name, modal, f, title, text) {}

// Appends, so repeated calls build up one list, and exec() keeps it.
void ZSingleSelectDlg::addItemsList(const QStringList& list) {
    choices.insert(choices.end(), list.begin(), list.end());
}

int ZSingleSelectDlg::exec() {
    // Resets the previous run's choice, so a dialog closed without an answer leaves checked at -1.
    checked = -1;
    current = 0;
    if (platform::recording()) {
        std::string line = "dialog ZSingleSelectDlg \"" + title().utf8() + "\"";
        for (const QString& choice : choices) line += " \"" + choice.utf8() + "\"";
        platform::note(line);
    }
    return ZPopup::exec();
}

// The value is stored as given, without a check against the number of choices.
void ZSingleSelectDlg::answer(int value) {
    checked = value;
    done(1);
}

void ZSingleSelectDlg::keyPressEvent(QKeyEvent* e) {
    int n = static_cast<int>(choices.size());
    switch (e->key()) {
        case Qt::Key_Up:
            // Wraps from the first choice to the last: with three choices, (0 + 2) % 3 = 2.
            if (n) current = (current + n - 1) % n;
            update();
            break;
        case Qt::Key_Down:
            if (n) current = (current + 1) % n;
            update();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F9:
            // With an empty list, current 0 is not below n 0, so checked becomes -1 while the
            // result is still 1.
            answer(current < n ? current : -1);
            break;
        case Qt::Key_Escape:
        case Qt::Key_Back:
        case Qt::Key_F10:
            // Cancelling gives result 0 and no choice, the same outcome as a Close event.
            checked = -1;
            done(0);
            break;
        default:
            e->ignore();
    }
}

ZMessageDlg::ZMessageDlg(const QString& title, const QString& text, int, int, QWidget* parent,
                         const char* name, bool modal, WFlags f)
    : ZPopup(parent, name, modal, f, title, text) {}

int ZMessageDlg::exec() {
    if (platform::recording())
        platform::note("dialog ZMessageDlg \"" + title().utf8() + "\" \"" + text().utf8() + "\"");
    return ZPopup::exec();
}

void ZMessageDlg::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Back:
        case Qt::Key_F9:
        case Qt::Key_F10:
            done(1);
            break;
        default:
            e->ignore();
    }
}
