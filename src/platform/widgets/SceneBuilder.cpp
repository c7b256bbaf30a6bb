// The Scene of a frame, read from the main widget and the modal stack.
#include "SceneBuilder.h"

#include <algorithm>
#include <string>

#include "Graphemes.h"
#include "KeyMap.h"
#include "Unicode.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZPopup.h"
#include "ZSoftKey.h"

int SceneRows::count() const {
    return list ? list->count() : 0;
}

int SceneRows::current() const {
    return list ? list->currentItem() : -1;
}

int SceneRows::fit(int n) const {
    if (!list) return 0;
    // Setting the row count may scroll the list, so the top row is read only afterwards.
    list->setVisibleRows(n);
    return list->topItem();
}

QString SceneRows::text(int index) const {
    return list ? list->text(index) : QString();
}

IconId SceneRows::icon(int index) const {
    return list ? list->pixmap(index).id() : IconId::None;
}

QString folderShown(const QString& folder, int room,
                    const std::function<int(const QString&)>& width) {
    if (width(folder) <= room) return folder;
    // The longest right end that fits after the ellipsis; paths are short, so a plain walk.
    const QString ellipsis = QString::fromUtf8("\xE2\x80\xA6");
    const char16_t* u = folder.unicode();
    const size_t n = static_cast<size_t>(folder.length());
    for (size_t at = 0; at < n;) {
        char32_t c = unicode::nextCodePoint(u, n, &at);
        if (at >= n) break;
        char32_t after = u[at];
        if (unicode::pairAt(u, at, n)) after = unicode::fromSurrogates(u[at], u[at + 1]);
        // Never inside a character beyond the first plane, nor inside a cluster.
        if (unicode::joinsCluster(c, after)) continue;
        QString shown = ellipsis + folder.mid(static_cast<int>(at));
        if (width(shown) <= room) return shown;
    }
    return ellipsis;
}

int firstShown(int highlighted, int fit) {
    return std::max(0, highlighted - std::max(1, fit) + 1);
}

namespace {

// The playing screen: the first status line (the file), then the first help line (the key
// that leaves), then the other status lines and the rest of the help, so that a small screen
// keeps the file and the way out and drops lines from the bottom.
std::vector<ScenePlayingLine> playingLines(const ZKbMainWidget& window) {
    const std::vector<QString>& status = window.statusLines();
    const std::vector<ZKeyHelpLine>& help = window.keyHelp();
    auto helpLine = [&help](size_t i) {
        const std::string names = platform::keyNames(help[i].key);
        return ScenePlayingLine{QString::fromUtf8(names.c_str(), static_cast<int>(names.size())),
                                help[i].text};
    };
    std::vector<ScenePlayingLine> lines;
    if (!status.empty()) lines.push_back({QString(), status[0]});
    if (!help.empty()) lines.push_back(helpLine(0));
    for (size_t i = 1; i < status.size(); ++i) lines.push_back({QString(), status[i]});
    // Where playback is, and a passing note beside it: one line, so that the strip under a
    // picture keeps its height while a note comes and goes.
    QString time = window.playingTimeText();
    if (!window.playingNote().isEmpty())
        time = time.isEmpty() ? window.playingNote() : time + QString("   ") + window.playingNote();
    if (!time.isEmpty()) lines.push_back({QString(), time});
    for (size_t i = 1; i < help.size(); ++i) lines.push_back(helpLine(i));
    return lines;
}

SceneModal menuOf(const ZOptionsMenu& menu) {
    SceneModal m;
    m.kind = SceneModal::Menu;
    for (const ZOptionsMenu::Entry& e : menu.entries()) {
        // Choices and answers grow together: answers[i] belongs to choices[i], and it is the
        // entry's id, not its position, that goes back.
        m.choices.push_back(e.text);
        m.answers.push_back(e.id);
    }
    m.highlighted = menu.highlighted();
    return m;
}

SceneModal dialogOf(const ZPopup& popup) {
    SceneModal d;
    d.title = popup.title();
    // Line feeds end lines; each backend wraps what is left to its own width.
    const QString& text = popup.text();
    if (!text.isEmpty()) {
        for (int start = 0;;) {
            int end = text.find(QChar('\n'), start);
            // An end of -1 takes the rest of the text. "a\n\nb" gives "a", an empty line and "b",
            // so blank lines survive.
            d.text.push_back(text.mid(start, end < 0 ? -1 : end - start));
            if (end < 0) break;
            start = end + 1;
        }
    }
    if (auto* select = dynamic_cast<const ZSingleSelectDlg*>(&popup)) {
        d.choices = select->items();
        for (size_t i = 0; i < d.choices.size(); ++i) d.answers.push_back(static_cast<int>(i));
        // Without choices the highlight stays -1, and the dialog counts as answered by a tap.
        if (!d.choices.empty()) d.highlighted = select->highlighted();
    }
    return d;
}

}  // namespace

Scene SceneBuilder::build(QWidget* main, const std::vector<QWidget*>& modals) {
    Scene scene;
    auto* window = dynamic_cast<ZKbMainWidget*>(main);
    if (!window) return scene;
    scene.window = true;
    scene.fullScreen = window->isFullScreenMode();
    scene.title = window->mainWidgetTitle();
    scene.folder = window->folderLine();
    if (ZSoftKey* keys = window->cstWidget(); keys && !scene.fullScreen) {
        scene.softKeys = true;
        scene.leftKey = keys->text(ZSoftKey::LEFT);
        scene.rightKey = keys->text(ZSoftKey::RIGHT);
    }
    auto* list = dynamic_cast<ZListBox*>(window->contentWidget());
    if (list && list->isVisible()) {
        scene.listShown = true;
        scene.rows.list = list;
        scene.back = !scene.fullScreen && !scene.folder.isEmpty() && scene.folder != QString("/");
    } else if (scene.fullScreen) {
        scene.playing = playingLines(*window);
        scene.picture = window->pictureShown();
        scene.frame = window->pictureFrame();
        scene.pictureTurns = window->pictureTurns();
        scene.tags = window->playingTags();
        for (const ZKeyHelpLine& b : window->playingButtons())
            scene.controls.push_back({b.key, b.text});
        scene.playsOn = window->playsOn();
        scene.position = window->playingPosition();
        scene.length = window->playingLength();
        scene.leftControl = {window->playingLeftKey().key, window->playingLeftKey().text};
        scene.rightControl = {window->playingRightKey().key, window->playingRightKey().text};
    }
    for (const QWidget* modal : modals) {
        if (auto* menu = dynamic_cast<const ZOptionsMenu*>(modal))
            scene.modals.push_back(menuOf(*menu));
        else if (auto* popup = dynamic_cast<const ZPopup*>(modal))
            scene.modals.push_back(dialogOf(*popup));
    }
    return scene;
}
