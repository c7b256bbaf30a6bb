// The Scene built from the widgets: the browser, pop-ups and the playing screen.
#include "SceneBuilder.h"  // the module under test

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QEvent.h"
#include "RES_ICON_Reader.h"
#include "ZGlobal.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZPopup.h"
#include "ZSoftKey.h"
#include "support/MainWindow.h"

namespace {

std::string utf8(const QString& s) {
    return s.utf8();
}

// The program's window, and the scene of it with the modals given.
struct Window : testsupport::MainWindow {
    explicit Window(int rows) : MainWindow(rows) {}
    Scene scene(const std::vector<QWidget*>& modals = {}) { return buildScene(main.get(), modals); }
    // What the playing screen is while a file plays: the list hidden, the whole screen.
    void play() {
        list->hide();
        main->setFullScreenMode(true, false);
    }
};

TEST(SceneTest, TheBrowserShowsTitleRowsAndSoftKeys) {
    Window w(5);
    Scene s = w.scene();
    ASSERT_TRUE(s.window);
    EXPECT_FALSE(s.fullScreen);
    EXPECT_EQ(utf8(s.title), "Ombrivane");
    EXPECT_TRUE(s.folder.isEmpty());
    EXPECT_TRUE(s.softKeys);
    EXPECT_EQ(utf8(s.leftKey), "Options");
    EXPECT_EQ(utf8(s.rightKey), "Exit");
    ASSERT_TRUE(s.listShown);
    EXPECT_TRUE(s.playing.empty());
    EXPECT_TRUE(s.modals.empty());
    EXPECT_EQ(s.rows.count(), 5);
    EXPECT_EQ(s.rows.current(), 0);
    EXPECT_EQ(utf8(s.rows.text(3)), "row 3");
    // Only the icon reader reads file names: the scene has ids.
    EXPECT_EQ(s.rows.icon(0), IconId::Back);
    EXPECT_EQ(s.rows.icon(1), IconId::Folder);
    EXPECT_EQ(s.rows.icon(4), IconId::File);
    EXPECT_TRUE(s.rows.text(5).isNull());
    EXPECT_EQ(s.rows.icon(5), IconId::None);
}

TEST(SceneTest, TheIconReaderGivesEachKnownNameItsId) {
    RES_ICON_Reader icons;
    const struct {
        const char* name;
        IconId id;
    } cases[] = {
        {"fm_folder_small.bmp", IconId::Folder},
        {"gen_back_to_arrw_small.bmp", IconId::Back},
        {"msg_unsupport_file_type_small.bmp", IconId::File},
        {"fm_folder_small.png", IconId::None},
        {"", IconId::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(icons.getIcon(c.name, true).id(), c.id) << c.name;
        // Asked again, the shared handle keeps its id.
        EXPECT_EQ(icons.getIcon(c.name, true).id(), c.id) << c.name;
    }
}

// The backend says how many rows fit; the list scrolls to keep the current one in view and
// its page keys move by that many, without the scene copying a row.
TEST(SceneTest, TheRowsFollowWhatTheBackendFits) {
    Window w(1000);
    Scene s = w.scene();
    EXPECT_EQ(s.rows.count(), 1000);
    EXPECT_EQ(s.rows.fit(20), 0);
    EXPECT_EQ(w.list->visibleRows(), 20);
    w.list->setCurrentItem(999);
    s = w.scene();
    EXPECT_EQ(s.rows.fit(20), 1000 - 20);
    EXPECT_EQ(utf8(s.rows.text(999)), "row 999");
    // A smaller screen: the current row stays the last one shown.
    EXPECT_EQ(s.rows.fit(7), 1000 - 7);
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_Prior, 0, 0);
    w.list->keyPressEvent(&pageUp);
    EXPECT_EQ(s.rows.current(), 999 - 7);
}

// While a file plays: the first status line (the file), then the first help line (the way
// out), then the other status lines and the rest of the help.
TEST(SceneTest, ThePlayingScreenPutsTheFileAndTheWayOutFirst) {
    const std::vector<ZKeyHelpLine> help = {{Qt::Key_F2, QString("stop")},
                                            {Qt::Key_Prior, QString("volume up")},
                                            {0x7777, QString("a key no keyboard gives")}};
    struct Case {
        std::vector<const char*> status;
        std::vector<std::string> want;  // "keys|text"
    };
    const Case cases[] = {
        {{"clip.avi", "720x576", "playing"},
         {"|clip.avi", "F2, q|stop", "|720x576", "|playing", "PgUp, +, *|volume up",
          "|a key no keyboard gives"}},
        {{}, {"F2, q|stop", "PgUp, +, *|volume up", "|a key no keyboard gives"}},
        {{"song.mp3"},
         {"|song.mp3", "F2, q|stop", "PgUp, +, *|volume up", "|a key no keyboard gives"}},
    };
    for (const Case& c : cases) {
        Window w(3);
        w.main->setKeyHelp(help);
        std::vector<QString> status;
        for (const char* line : c.status) status.push_back(QString(line));
        w.main->setStatusLines(status);
        EXPECT_TRUE(w.scene().playing.empty()) << "shown while the list is";
        w.play();
        Scene s = w.scene();
        EXPECT_TRUE(s.fullScreen);
        EXPECT_FALSE(s.listShown);
        EXPECT_FALSE(s.softKeys);
        std::vector<std::string> got;
        for (const ScenePlayingLine& line : s.playing)
            got.push_back(utf8(line.keys) + "|" + utf8(line.text));
        EXPECT_EQ(got, c.want) << c.status.size() << " status lines";
    }
}

TEST(SceneTest, ModalsCarryTheirChoicesAnswersAndHighlightInnermostLast) {
    Window w(3);
    ZOptionsMenu menu(ZGlobal::getContentR(false), w.main.get(), nullptr, 0, 55);
    menu.insertItem(QString("CPU speed"), nullptr, nullptr, nullptr, true, false, false, 0, -1,
                    false);
    menu.insertItem(QString("About"), nullptr, nullptr, nullptr, true, false, false, 7, -1, false);
    menu.popup();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, 0, 0);
    menu.keyPressEvent(&down);
    ZSingleSelectDlg select(QString("CPU speed"), QString(""), w.main.get(), nullptr, true, 0, 0);
    select.addItemsList(QStringList{QString("Enable"), QString("Disable"), QString("Later")});
    select.keyPressEvent(&down);
    select.keyPressEvent(&down);
    ZMessageDlg about(QString("About"), QString("Line one\nLine two\n"), 0, 0, w.main.get(),
                      nullptr, true, 0);

    Scene s = w.scene({&menu, &select, &about});
    ASSERT_EQ(s.modals.size(), 3u);
    const SceneModal& m = s.modals[0];
    EXPECT_EQ(m.kind, SceneModal::Menu);
    EXPECT_TRUE(m.title.isEmpty());
    ASSERT_EQ(m.choices.size(), 2u);
    EXPECT_EQ(utf8(m.choices[1]), "About");
    EXPECT_EQ(m.answers, (std::vector<int>{0, 7}));
    EXPECT_EQ(m.highlighted, 1);
    EXPECT_FALSE(m.answeredByTap());

    const SceneModal& d = s.modals[1];
    EXPECT_EQ(d.kind, SceneModal::Dialog);
    EXPECT_EQ(utf8(d.title), "CPU speed");
    EXPECT_TRUE(d.text.empty());
    ASSERT_EQ(d.choices.size(), 3u);
    EXPECT_EQ(d.answers, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(d.highlighted, 2);
    EXPECT_FALSE(d.answeredByTap());

    // Line feeds end the message's lines, the last one included.
    const SceneModal& a = s.modals[2];
    EXPECT_EQ(utf8(a.title), "About");
    ASSERT_EQ(a.text.size(), 3u);
    EXPECT_EQ(utf8(a.text[0]), "Line one");
    EXPECT_EQ(utf8(a.text[1]), "Line two");
    EXPECT_TRUE(a.text[2].isEmpty());
    EXPECT_TRUE(a.choices.empty());
    EXPECT_EQ(a.highlighted, -1);
    EXPECT_TRUE(a.answeredByTap());
}

TEST(SceneTest, WithoutAMainWindowThereIsNothingToDraw) {
    QWidget plain;
    Scene s = buildScene(&plain, {});
    EXPECT_FALSE(s.window);
    EXPECT_FALSE(s.listShown);
    EXPECT_EQ(s.rows.count(), 0);
    EXPECT_EQ(s.rows.fit(10), 0);
    EXPECT_FALSE(buildScene(nullptr, {}).window);
}

// A pop-up that does not fit scrolls just far enough to show its highlighted line.
TEST(SceneTest, APopupThatDoesNotFitKeepsItsHighlightedLineInView) {
    const struct {
        int highlighted, fit, first;
    } cases[] = {
        {-1, 3, 0}, {0, 3, 0}, {2, 3, 0}, {3, 3, 1}, {9, 3, 7}, {4, 0, 4}, {4, 1, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstShown(c.highlighted, c.fit), c.first) << c.highlighted << " in " << c.fit;
}

}  // namespace

// A folder too long for its line loses its left end between clusters, never inside one:
// widths here are code points, so the cut is wherever it first fits.
TEST(SceneTest, ALongFolderLosesItsLeftEndBetweenClusters) {
    auto codePoints = [](const QString& t) {
        int n = 0;
        for (int i = 0; i < t.length(); ++i)
            n += t.at(i).unicode() < 0xDC00 || t.at(i).unicode() > 0xDFFF;
        return n;
    };
    struct Case {
        const char* folder;
        int room;
        const char* shown;
    };
    const Case cases[] = {
        {"/music/rock", 20, "/music/rock"},
        {"/music/rock", 6, "\u2026/rock"},
        {"/e\u0301e\u0301e\u0301", 4, "\u2026e\u0301"},  // not "…\u0301e\u0301"
        {"/\u0915\u093F\u0932\u094D\u0932", 4,
         "\u2026\u0932\u094D\u0932"},                    // a conjunct stays whole
        {"/\u0915\u093F\u0915", 3, "\u2026\u0915"},      // a vowel sign stays with its consonant
        {"/\U0001F468\u200D\U0001F469x", 3, "\u2026x"},  // so does a joined emoji
        {"/\U0001F44D\U0001F3FDx", 3, "\u2026x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(folderShown(QString::fromUtf8(c.folder), c.room, codePoints)), c.shown)
            << c.folder << " in " << c.room;
}
