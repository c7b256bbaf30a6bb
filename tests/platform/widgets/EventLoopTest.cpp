#include "QApplication.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "QEvent.h"
#include "ZApplication.h"
#include "ZGlobal.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZPopup.h"
#include "ZSoftKey.h"
#include "HeadlessBackend.h"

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
        platform::setNextBackend(std::move(backend));
        app = std::make_unique<ZApplication>(argc, argv, ZApplication::GuiClient);
        window = new Window;
        app->showMainWidget(window);
    }
    void TearDown() override {
        delete window;
        app.reset();
    }

    int argc = 1;
    char arg0[8] = "./prog";
    char* argv[2] = {arg0, nullptr};
    HeadlessBackend* script = nullptr;
    std::unique_ptr<ZApplication> app;
    Window* window = nullptr;
};

TEST_F(EventLoopTest, KeysGoToTheListThenTheSoftKeys) {
    script->key(Qt::Key_Down);
    script->key(Qt::Key_Down);
    script->key(Qt::Key_Return);
    script->key(Qt::Key_Left);  // not a list key: passed on to the window
    script->key(Qt::Key_F10);
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(window->log, (std::vector<std::string>{"selected 2", "window key 4114", "quit"}));
    EXPECT_EQ(window->list->currentItem(), 2);
}

TEST_F(EventLoopTest, HiddenListSendsEveryKeyToTheWindow) {
    window->list->hide();
    window->setFullScreenMode(true, false);
    for (int code : {Qt::Key_Down, Qt::Key_Return, Qt::Key_F9, Qt::Key_F10, Qt::Key_F26})
        script->key(code);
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
    const Case cases[] = {
        {{{InputEvent::Answer, 0, 0}, {InputEvent::Answer, 0, 1}}, "asked 1"},
        {{{InputEvent::Answer, 0, 0},
          {InputEvent::Key, Qt::Key_Down},
          {InputEvent::Key, Qt::Key_Return}},
         "asked 1"},
        {{{InputEvent::Key, Qt::Key_Return}, {InputEvent::Key, Qt::Key_Escape}}, "asked -1"},
    };
    for (const Case& c : cases) {
        window->log.clear();
        script->key(Qt::Key_F9);  // opens the menu
        for (const InputEvent& e : c.input) script->push(e);
        script->key(Qt::Key_F10);
        EXPECT_EQ(app->exec(), 0);
        EXPECT_EQ(window->log, (std::vector<std::string>{c.result, "quit"}));
        EXPECT_FALSE(window->menu->isOpen());
    }
}

TEST_F(EventLoopTest, TerminationClosesTheDialogThenPressesTheQuitKey) {
    script->key(Qt::Key_F9);
    script->answer(0);  // the dialog is open now
    script->terminate();
    script->key(Qt::Key_F10);  // never reached: the loop has ended
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(window->log, (std::vector<std::string>{"asked -1", "quit"}));
}

TEST_F(EventLoopTest, EndOfScriptQuitsInOrder) {
    script->deactivate();
    script->activate();
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(window->log, (std::vector<std::string>{"deactivate", "activate", "quit"}));
}

TEST_F(EventLoopTest, SignalBecomesAnOrderlyQuit) {
    script->wait(5000);  // the signal cuts the wait short
    script->key(Qt::Key_Down);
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
            app->unwatchDescriptor(fds[0]);
            got += "<eof>";
        } else {
            got.append(buf, static_cast<size_t>(n));
        }
    });
    ASSERT_EQ(write(fds[1], "hello", 5), 5);
    close(fds[1]);
    script->wait(200);
    app->exec();
    close(fds[0]);
    EXPECT_EQ(got, "hello<eof>");
}

TEST_F(EventLoopTest, RecordingShowsTheEffects) {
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

}  // namespace
