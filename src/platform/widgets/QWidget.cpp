// QWidget: visibility, focus, geometry and the event handlers' defaults.
#include "QWidget.h"

#include <string>

#include "Backend.h"

// Holds a visibility flag and supplies default event handling; nothing here paints. A change ends
// in update(), which asks the platform for a redraw, and questions about the native window go to
// the backend, with 0 or false as the answer when there is none.
Q_META_IMPLEMENT_PLAIN(QWidget, QObject)

QWidget::QWidget(QWidget* parent, const char* name, WFlags) : QObject(parent, name) {}

QWidget::~QWidget() {
    platform::forgetWidget(this);
}

void QWidget::show() {
    visible = true;
    if (platform::recording()) platform::note(std::string("show ") + className());
    update();
}

void QWidget::hide() {
    visible = false;
    if (platform::recording()) platform::note(std::string("hide ") + className());
    update();
}

void QWidget::setMorphMode(int mode) {
    if (platform::recording()) platform::note("morph-mode " + std::to_string(mode));
    update();
}

bool QWidget::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
            keyPressEvent(static_cast<QKeyEvent*>(e));
            // True means the key was delivered, even if the handler ignored it; whether it was
            // used is told by the event's accepted flag.
            return true;
        default:
            return false;
    }
}

void QWidget::keyPressEvent(QKeyEvent* e) {
    // Ignoring the key is what lets ZKbMainWidget::routeKey see that a body did not use it and try
    // its own handler.
    e->ignore();
}

unsigned long QWidget::winId() const {
    // Widgets have widgets for parents: the window of the outermost one.
    if (auto* outer = static_cast<QWidget*>(parent())) return outer->winId();
    Backend* b = platform::backend();
    return b ? b->nativeWindowId() : 0;
}

bool QWidget::showsFrames() const {
    Backend* b = platform::backend();
    return b && b->showsFrames();
}

void QWidget::update() {
    platform::requestRedraw();
}
