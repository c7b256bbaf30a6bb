// The keyboard main window: title, body, soft keys, full screen and key routing.
#include "ZKbMainWidget.h"

#include <utility>

#include "EffectLog.h"
#include "QEvent.h"
#include "ZSoftKey.h"

// Stores what the window shows and routes its input. Setters save a value and request a redraw;
// SceneBuilder later reads the values through the getters to make a frame, so no setter draws by
// itself. Input comes through event(), which sends keys to routeKey and row events to the body.
// The body and the soft key bar are borrowed pointers, so they must stay alive while they are set
// here.
Q_META_IMPLEMENT_PLAIN(ZKbMainWidget, QWidget)

ZKbMainWidget::ZKbMainWidget(int, QWidget* parent, const char* name, WFlags f)
    : QWidget(parent, name, f) {}

ZKbMainWidget::~ZKbMainWidget() = default;

void ZKbMainWidget::setMainWidgetTitle(const QString& text) {
    title = text;
    if (platform::recording()) platform::note("title " + text.utf8());
    update();
}

void ZKbMainWidget::setContentWidget(QWidget* widget) {
    content = widget;
    if (platform::recording())
        platform::note(std::string("content ") + (widget ? widget->className() : "none"));
    update();
}

void ZKbMainWidget::setCSTWidget(ZSoftKey* softKey) {
    cst = softKey;
    if (platform::recording()) platform::note("soft-key-bar installed");
    update();
}

void ZKbMainWidget::setFullScreenMode(bool full, bool keepTitle) {
    fullScreen = full;
    if (platform::recording())
        platform::note(std::string("full-screen ") + (full ? "true" : "false") + " " +
                       (keepTitle ? "true" : "false"));
    update();
}

void ZKbMainWidget::setStatusLines(const std::vector<QString>& lines) {
    // An unchanged list returns before the recording, so repeated calls add neither a note nor a
    // redraw.
    if (lines == status) return;
    status = lines;
    if (platform::recording()) {
        std::string line = "status";
        for (const QString& text : status) line += " \"" + text.utf8() + "\"";
        platform::note(line);
    }
    update();
}

void ZKbMainWidget::setPlayingControls(const std::vector<ZKeyHelpLine>& b, const ZKeyHelpLine& left,
                                       const ZKeyHelpLine& right) {
    buttons = b;
    leftControl = left;
    rightControl = right;
    update();
}

void ZKbMainWidget::setPictureShown(bool shown) {
    if (shown == picture) return;
    picture = shown;
    update();
}

void ZKbMainWidget::setPictureFrame(std::shared_ptr<const VideoFrame> f) {
    // Compares the pointers, not the pixels: a new picture needs a new VideoFrame object, since
    // one rewritten in place would request no redraw here.
    if (f == frame) return;
    frame = std::move(f);
    update();
}

void ZKbMainWidget::setPictureTurns(int quarterTurns) {
    // In C++ the remainder of a negative number is negative, hence the added 4: -1 gives -1, then
    // 3, and 3 stays; 5 gives 1, then 5, then 1.
    quarterTurns = ((quarterTurns % 4) + 4) % 4;
    if (quarterTurns == turns) return;
    turns = quarterTurns;
    update();
}

void ZKbMainWidget::setPlayingTags(const std::vector<QString>& lines) {
    if (lines == tags) return;
    tags = lines;
    update();
}

void ZKbMainWidget::setPlayingTime(const QString& text, double at, double of) {
    if (text == timeText && at == position && of == length) return;
    timeText = text;
    position = at;
    length = of;
    update();
}

void ZKbMainWidget::setPlaysOn(bool on) {
    if (on == playing) return;
    playing = on;
    update();
}

void ZKbMainWidget::setPlayingNote(const QString& text) {
    if (text == note) return;
    note = text;
    update();
}

void ZKbMainWidget::setFolderLine(const QString& text) {
    if (text == folder) return;
    folder = text;
    update();
}

bool ZKbMainWidget::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
            routeKey(static_cast<QKeyEvent*>(e));
            return true;
        case QEvent::Close:
            // Unlike F10 in routeKey, this does not look at fullScreen, so closing presses the
            // right soft key even while the bar is hidden.
            return cst && cst->press(ZSoftKey::RIGHT);
        case QEvent::ChooseRow:
        case QEvent::HighlightRow:
        case QEvent::ScrollRows:
            return content && content->isVisible() && content->event(e);
        default:
            return QWidget::event(e);
    }
}

void ZKbMainWidget::routeKey(QKeyEvent* e) {
    // In full screen F9 and F10 are ordinary keys and go on to the body or keyPressEvent, as they
    // also do when press() returns false.
    if (cst && !fullScreen) {
        if (e->key() == Qt::Key_F9 && cst->press(ZSoftKey::LEFT)) return;
        if (e->key() == Qt::Key_F10 && cst->press(ZSoftKey::RIGHT)) return;
    }
    if (content && content->isVisible()) {
        // Accepted beforehand, so that the flag is cleared afterwards only if the body ignored the
        // key; the return value of its event() is not used.
        e->accept();
        content->event(e);
        if (e->isAccepted()) return;
        // Undoes the body's ignore, so that keyPressEvent starts from an accepted event and the
        // final flag is its own answer.
        e->accept();
    }
    keyPressEvent(e);
}
