// The event loop: where keys go, modals, termination, watched descriptors, queued input.
#include "QApplication.h"  // the module under test

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessBackend.h"
#include "LM.h"
#include "QEvent.h"
#include "QTimer.h"
#include "ZApplication.h"
#include "ZGlobal.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZPopup.h"
#include "ZSoftKey.h"
#include "support/LoopApp.h"

namespace {

// A main window wired the way the program wires its own: a list body, two soft keys,
// a menu on the left one, and a record of what reached it.
class Window : public ZKbMainWidget {
    Q_OBJECT
  public:
    Window() : ZKbMainWidget(3, nullptr, nullptr, 0) {
        list = new ZListBox(QString("%I%M"), this, 0, 40);
        for (const char* name : {"a", "b", "c"}) {
            auto* row = new ZListBoxItem(list, QString("%I%M"));
            row->appendSubItem(1, QString(name), false, nullptr);
            list->insertItem(row, -1, true);
        }
        list->setCurrentItem(0);
        setContentWidget(list);
        keys = new ZSoftKey("CST_2", this, nullptr);
        setCSTWidget(keys);
        menu = new ZOptionsMenu(ZGlobal::getContentR(false), this, nullptr, 0, 55);
        keys->setOptMenu(ZSoftKey::LEFT, menu);
        menu->insertItem(QString("Ask"), nullptr, this, SLOT(onAsk()), true, false, false, 0, -1,
                         false);
        QObject::connect(list, SIGNAL(selected(int)), this, SLOT(onSelected(int)));
        keys->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(onQuit()));
    }

    void onSelected(int row) { log.push_back("selected " + std::to_string(row)); }
    void onQuit() {
        log.push_back("quit");
        QApplication::quit();
    }
    // exec() runs the dialog inside this slot, so the line is logged only after the dialog has
    // closed; a dismissed dialog gives -1.
    void onAsk() {
        ZSingleSelectDlg dialog(QString("Speed"), QString(""), this, nullptr, true, 0, 0);
        dialog.addItemsList(QStringList{QString("on"), QString("off")});
        dialog.exec();
        log.push_back("asked " + std::to_string(dialog.getCheckedItemIndex()));
    }

    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate) log.push_back("activate");
        if (e->type() == QEvent::WindowDeactivate) log.push_back("deactivate");
        return ZKbMainWidget::event(e);
    }
    // Logs the key code in decimal, so Key_Left shows as 4114. A key taken by the list or a soft
    // key leaves no such line.
    void keyPressEvent(QKeyEvent* e) override {
        log.push_back("window key " + std::to_string(e->key()));
    }

    ZListBox* list;
    ZSoftKey* keys;
    ZOptionsMenu* menu;
    std::vector<std::string> log;
};

const QMetaData kWindowSlots[] = {
    {"onSelected(int)",
     [](QObject* o, void** a) { static_cast<Window*>(o)->onSelected(*static_cast<int*>(a[0])); }},
    {"onQuit()", [](QObject* o, void**) { static_cast<Window*>(o)->onQuit(); }},
    {"onAsk()", [](QObject* o, void**) { static_cast<Window*>(o)->onAsk(); }},
};

}  // namespace

Q_META_IMPLEMENT(Window, ZKbMainWidget, kWindowSlots, 3, nullptr, 0)

namespace {

class EventLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>();
        script = backend.get();
        on = std::make_unique<testsupport::AppOn>(std::move(backend));
        app = on->app.get();
        window = new Window;
        app->showMainWidget(window);
    }
    void TearDown() override {
        delete window;
        on.reset();
    }

    HeadlessBackend* script = nullptr;
    std::unique_ptr<testsupport::AppOn> on;
    ZApplication* app = nullptr;
    Window* window = nullptr;
};

TEST_F(EventLoopTest, KeysGoToTheListThenTheSoftKeys) {
    script->key(Qt::Key_Down);
    script->key(Qt::Key_Down);
    script->key(Qt::Key_Return);
    script->key(Qt::Key_Left);  // not a list key: passed on to the window
    script->key(Qt::Key_F10);
    EXPECT_EQ(app->exec(), 0);
    // The two Downs move from row 0 to row 2 without reaching the window, Return selects it, and
    // F10 presses the right soft key, which calls onQuit.
    EXPECT_EQ(window->log, (std::vector<std::string>{"selected 2", "window key 4114", "quit"}));
    EXPECT_EQ(window->list->currentItem(), 2);
}

TEST_F(EventLoopTest, HiddenListSendsEveryKeyToTheWindow) {
    window->list->hide();
    window->setFullScreenMode(true, false);
    for (int code : {Qt::Key_Down, Qt::Key_Return, Qt::Key_F9, Qt::Key_F10, Qt::Key_F26})
        script->key(code);
    // F10 is a plain key for the window here and does not quit, so the script ends with a
    // termination, which still runs onQuit.
    script->terminate();
    app->exec();
    EXPECT_EQ(window->log,
              (std::vector<std::string>{"window key 4117", "window key 4100", "window key 4152",
                                        "window key 4153", "window key 4169", "quit"}));
    EXPECT_FALSE(window->menu->isOpen());
}

TEST_F(EventLoopTest, MenuEntryRunsAModalDialog) {
    struct Case {
        std::vector<InputEvent> input;
        std::string result;
    };
    // The first input picks the menu's entry, the rest go to the dialog it opens. In the second
    // case Down moves the dialog's highlight from 0 to 1 and Return takes it, the same result as
    // answering 1 directly.
    const Case cases[] = {
        {{{InputEvent::Answer, 0, 0}, {InputEvent::Answer, 0, 1}}, "asked 1"},
        {{{InputEvent::Answer, 0, 0},
          {InputEvent::Key, Qt::Key_Down},
          {InputEvent::Key, Qt::Key_Return}},
         "asked 1"},
        {{{InputEvent::Key, Qt::Key_Return}, {InputEvent::Key, Qt::Key_Escape}}, "asked -1"},
        // A phone's Back closes the dialog as Escape does.
        {{{InputEvent::Key, Qt::Key_Return}, {InputEvent::Key, Qt::Key_Back}}, "asked -1"},
    };
    for (const Case& c : cases) {
        window->log.clear();
        script->key(Qt::Key_F9);  // opens the menu
        for (const InputEvent& e : c.input) script->push(e);
        // Queued before the loop runs, but handled only after the dialog has closed, so "quit"
        // comes last.
        script->key(Qt::Key_F10);
        EXPECT_EQ(app->exec(), 0);
        EXPECT_EQ(window->log, (std::vector<std::string>{c.result, "quit"}));
        EXPECT_FALSE(window->menu->isOpen());
    }
}

TEST_F(EventLoopTest, TerminationClosesTheDialogThenPressesTheQuitKey) {
    script->key(Qt::Key_F9);
    script->answer(0);  // the dialog is open now
    // One termination does both steps: the dialog closes with -1, onAsk logs it, and then onQuit
    // runs.
    script->terminate();
    script->key(Qt::Key_F10);  // never reached: the loop has ended
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(window->log, (std::vector<std::string>{"asked -1", "quit"}));
}

TEST_F(EventLoopTest, TerminationClosesTheMenuThenPressesTheQuitKey) {
    script->key(Qt::Key_F9);
    script->terminate();
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(window->log, (std::vector<std::string>{"quit"}));
    EXPECT_FALSE(window->menu->isOpen());
    EXPECT_TRUE(app->modals().empty());
}

TEST_F(EventLoopTest, KeysGoToTheInnermostModal) {
    script->key(Qt::Key_F9);  // the menu takes the keys: Down moves its highlight, not the list
    script->key(Qt::Key_Down);
    // processEvents() handles the queued keys and returns, so the state can be checked while the
    // menu is still open; exec() would run on to the end.
    app->processEvents();
    ASSERT_EQ(app->modals(), (std::vector<QWidget*>{window->menu}));
    EXPECT_EQ(window->list->currentItem(), 0);
    script->key(Qt::Key_Escape);  // closes it; the next Down is the list's again
    script->key(Qt::Key_Down);
    app->processEvents();
    EXPECT_TRUE(app->modals().empty());
    EXPECT_EQ(window->list->currentItem(), 1);
}

TEST_F(EventLoopTest, ProcessEventsHandlesEverythingWaitingAndDoesNotEndTheProgram) {
    for (int i = 0; i < 3; ++i) script->key(Qt::Key_Down);
    script->choose(0);
    EXPECT_TRUE(app->processEvents());
    EXPECT_EQ(window->log, (std::vector<std::string>{"selected 0"}));
    // The script has run dry: that ends exec(), not processEvents().
    EXPECT_TRUE(app->processEvents());
    script->key(Qt::Key_F10);
    EXPECT_FALSE(app->processEvents());
    EXPECT_EQ(window->log, (std::vector<std::string>{"selected 0", "quit"}));
}

TEST_F(EventLoopTest, EndOfScriptQuitsInOrder) {
    script->deactivate();
    script->activate();
    // No quit key is in the script: the loop presses it when the input runs out, so onQuit still
    // runs and logs.
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(window->log, (std::vector<std::string>{"deactivate", "activate", "quit"}));
}

TEST_F(EventLoopTest, SignalBecomesAnOrderlyQuit) {
    script->wait(5000);  // the signal cuts the wait short
    script->key(Qt::Key_Down);
    // Raised before exec(), so the handler must already be in place from the application's
    // construction; the default action of SIGTERM would end the test process. The loop acts on the
    // signal before it gets to the Down, and the list stays at row 0.
    std::raise(SIGTERM);
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(window->log, (std::vector<std::string>{"quit"}));
    EXPECT_EQ(window->list->currentItem(), 0);
}

TEST_F(EventLoopTest, WatchedDescriptorIsServedWhileWaiting) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string got;
    app->watchDescriptor(fds[0], [&] {
        char buf[64];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            // A pipe at its end stays readable, so without this the callback would be called again
            // and again. A read error ends the watch the same way.
            app->unwatchDescriptor(fds[0]);
            got += "<eof>";
        } else {
            got.append(buf, static_cast<size_t>(n));
        }
    });
    ASSERT_EQ(write(fds[1], "hello", 5), 5);
    // With the only write end closed, the reader gets "hello" first and then a read of 0, which
    // adds "<eof>".
    close(fds[1]);
    // Keeps the script from running out for up to 200 ms, which gives the loop time to serve the
    // descriptor.
    script->wait(200);
    app->exec();
    close(fds[0]);
    EXPECT_EQ(got, "hello<eof>");
}

TEST_F(EventLoopTest, RecordingShowsTheEffects) {
    // Drops what building the window recorded, so the text starts at the first key. Lines with >
    // are inputs, the rest their effects; "menu close" comes before "dialog" because the menu
    // closes before its entry's slot runs.
    script->clearTranscript();
    script->key(Qt::Key_F9);
    script->answer(0);
    script->answer(1);
    script->key(Qt::Key_F10);
    app->exec();
    EXPECT_EQ(script->transcript(),
              "> key F9\n"
              "menu open\n"
              "> answer 0\n"
              "menu close\n"
              "dialog ZSingleSelectDlg \"Speed\" \"on\" \"off\"\n"
              "> answer 1\n"
              "dialog close 1\n"
              "> key F10\n");
}

TEST_F(EventLoopTest, PointerMovesTheCurrentRowAndTheView) {
    // Adds 27 rows to the three from Window, 30 in all. With 10 visible the view can start no
    // lower than row 20, which is where a scroll by 100 stops.
    for (int i = 3; i < 30; ++i) {
        auto* row = new ZListBoxItem(window->list, QString("%I%M"));
        row->appendSubItem(1, QString("more"), false, nullptr);
        window->list->insertItem(row, -1, true);
    }
    window->list->setVisibleRows(10);
    struct Case {
        std::vector<InputEvent> input;
        int current;
        int top;
        std::vector<std::string> log;
    };
    // Scrolling moves the current row only when it would leave the view: with row 8 current, a
    // scroll by 3 shows rows 3 to 12 and keeps 8. After scrolling down to 20 and back by 100, rows
    // 0 to 9 show and the current row 20 is pulled up to 9.
    const Case cases[] = {
        {{{InputEvent::HighlightRow, 0, 2}}, 2, 0, {}},
        {{{InputEvent::HighlightRow, 0, 2}, {InputEvent::ChooseRow, 0, 2}}, 2, 0, {"selected 2"}},
        {{{InputEvent::Scroll, 0, 5}}, 5, 5, {}},  // the current row is dragged into view
        {{{InputEvent::HighlightRow, 0, 8}, {InputEvent::Scroll, 0, 3}}, 8, 3, {}},
        {{{InputEvent::Scroll, 0, 100}}, 20, 20, {}},
        {{{InputEvent::Scroll, 0, 100}, {InputEvent::Scroll, 0, -100}}, 9, 0, {}},
        // Behind an open menu the list takes no pointer input.
        {{{InputEvent::Key, Qt::Key_F9},
          {InputEvent::HighlightRow, 0, 4},
          {InputEvent::Scroll, 0, 6},
          {InputEvent::Key, Qt::Key_Escape}},
         0,
         0,
         {}},
    };
    for (const Case& c : cases) {
        window->log.clear();
        // The list is shared by all cases, so its current row, and the view with it, goes back to
        // the start.
        window->list->setCurrentItem(0);
        for (const InputEvent& e : c.input) script->push(e);
        script->key(Qt::Key_F10);
        app->exec();
        std::vector<std::string> expected = c.log;
        expected.push_back("quit");
        EXPECT_EQ(window->log, expected);
        EXPECT_EQ(window->list->currentItem(), c.current);
        EXPECT_EQ(window->list->topItem(), c.top);
    }
}

// A backend whose input is already off its descriptor, as a display library leaves it
// after a draw: the descriptor never becomes readable.
class QueuedBackend : public testsupport::QuietBackend {
  public:
    bool inputQueued() override { return !queue.empty(); }
    bool readInput(std::vector<InputEvent>& out) override {
        out.insert(out.end(), queue.begin(), queue.end());
        queue.clear();
        return true;
    }

    std::vector<InputEvent> queue;
};

TEST(EventLoopQueuedInputTest, QueuedInputIsHandledWithoutWaitingOnTheDescriptor) {
    auto backend = std::make_unique<QueuedBackend>();
    QueuedBackend* queued = backend.get();
    ASSERT_GE(queued->fds[0], 0);
    queued->queue = {{InputEvent::Key, Qt::Key_Down}, {InputEvent::Key, Qt::Key_F10}};
    testsupport::AppOn on(std::move(backend));
    ZApplication& app = *on.app;
    Window window;
    app.showMainWidget(&window);
    // Were the loop to sleep on the descriptor, this would never return.
    EXPECT_EQ(app.exec(), 0);
    EXPECT_EQ(window.log, std::vector<std::string>{"quit"});
    EXPECT_EQ(window.list->currentItem(), 1);
}

// A backend with something that moves by itself for a few frames, 2 ms apart, and no input
// on its descriptor: its timer wakes the loop for each frame, as the window's flick does, and
// the frames end with the quit key.
class MovingBackend : public QueuedBackend {
  public:
    MovingBackend() { frameTimer.start(2, true); }
    bool inputQueued() override {
        ++wakes;
        return frames > 0 && !frameTimer.isActive();
    }
    bool readInput(std::vector<InputEvent>& out) override {
        if (frames > 0 && !frameTimer.isActive()) {
            --frames;
            out.push_back({InputEvent::Scroll, 0, 1});
            if (frames == 0)
                out.push_back({InputEvent::Key, Qt::Key_F10});
            else
                frameTimer.start(2, true);
        }
        return true;
    }
    QTimer frameTimer;
    int frames = 5;
    int wakes = 0;
};

TEST(EventLoopQueuedInputTest, FramesWakeTheLoopOnlyWhileSomethingMoves) {
    auto backend = std::make_unique<MovingBackend>();
    MovingBackend* moving = backend.get();
    ASSERT_GE(moving->fds[0], 0);
    testsupport::AppOn on(std::move(backend));
    ZApplication& app = *on.app;
    Window window;
    for (int i = 0; i < 20; ++i)
        window.list->insertItem(new ZListBoxItem(window.list, "%I%M"), -1, true);
    window.list->setVisibleRows(5);
    app.showMainWidget(&window);
    // Were the loop to sleep on the descriptor between frames, this would never return.
    EXPECT_EQ(app.exec(), 0);
    EXPECT_EQ(window.log, std::vector<std::string>{"quit"});
    EXPECT_EQ(window.list->topItem(), 5);
    // Woken for its frames, not spinning between them.
    EXPECT_LT(moving->wakes, 100);
}

// The display time-out reaches the backend as the screen saver: held off while it is 0.
class ScreenSaverBackend : public HeadlessBackend {
  public:
    void setScreenSaver(bool allowed) override { calls.push_back(allowed); }
    std::vector<bool> calls;
};

TEST(EventLoopScreenSaverTest, DisplayTimeOutSwitchesTheScreenSaver) {
    auto backend = std::make_unique<ScreenSaverBackend>();
    ScreenSaverBackend* saver = backend.get();
    {
        testsupport::AppOn on(std::move(backend));
        for (int timeout : {0, 30, 0, 0, 60}) LM_setDisplayTimer(0, timeout);
        EXPECT_EQ(saver->calls, (std::vector<bool>{false, true, false, false, true}));
        // The recording is what it always was.
        EXPECT_NE(saver->transcript().find("display-timer 0 30\n"), std::string::npos);
    }
    // Without an application nothing is routed anywhere.
    LM_setDisplayTimer(0, 0);
}

}  // namespace
