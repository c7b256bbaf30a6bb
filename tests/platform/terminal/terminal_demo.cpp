// A small program on the terminal backend, for tests that drive it under tmux.
//
// A window with a list (a back row, a folder, files with UTF-8 names, and DEMO_ROWS
// more), a soft key bar (left: a menu with one entry that asks a question; right: quit)
// and a play mode: choosing a file hides the list and goes full screen, showing its key
// help, until F2.
// DEMO_PIDFILE names a file that gets the process id; DEMO_KEYLOG one that gets a line
// for each key and focus change that reaches the window.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KeyNames.h"
#include "QEvent.h"
#include "RES_ICON_Reader.h"
#include "ZApplication.h"
#include "ZGlobal.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZPopup.h"
#include "ZSoftKey.h"

namespace {

// The file is opened for append and closed again on each call, so a test reading along sees every
// line as soon as it is logged. With DEMO_KEYLOG unset or empty, or a file that cannot be opened,
// the line is dropped without a message.
void logLine(const std::string& line) {
    const char* path = std::getenv("DEMO_KEYLOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

class Demo : public ZKbMainWidget {
    Q_OBJECT
  public:
    Demo() : ZKbMainWidget(3, nullptr, nullptr, 0) {
        setMainWidgetTitle(QString("Terminal demo"));
        list = new ZListBox(QString("%I%M"), this, 0, 40);
        addRow("gen_back_to_arrw_small.bmp", "..");
        addRow("fm_folder_small.bmp", "Folder");
        addRow("msg_unsupport_file_type_small.bmp", "Zażółć gęślą jaźń ★.ogg");
        addRow("msg_unsupport_file_type_small.bmp", "plain.wav");
        const char* more = std::getenv("DEMO_ROWS");
        // A value that is not a number gives 0 from atoi, and a negative one keeps the loop from
        // running, so neither adds rows.
        int extra = more ? std::atoi(more) : 0;
        for (int i = 0; i < extra; ++i)
            addRow("msg_unsupport_file_type_small.bmp", "row " + std::to_string(i));
        list->setCurrentItem(0);
        setContentWidget(list);
        keys = new ZSoftKey("CST_2", this, nullptr);
        keys->setText(ZSoftKey::LEFT, QString("Options"), 0);
        keys->setText(ZSoftKey::RIGHT, QString("Quit"), 0);
        setCSTWidget(keys);
        menu = new ZOptionsMenu(ZGlobal::getContentR(false), this, nullptr, 0, 55);
        keys->setOptMenu(ZSoftKey::LEFT, menu);
        menu->insertItem(QString("Ask a question"), nullptr, this, SLOT(onAsk()), true, false,
                         false, 0, -1, false);
        QObject::connect(list, SIGNAL(selected(int)), this, SLOT(onSelected(int)));
        keys->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(onQuit()));
        setKeyHelp({{Qt::Key_F28, QString("seek back 300 s")}, {Qt::Key_F2, QString("stop")}});
    }
    ~Demo() override {
        delete list;
        delete keys;
    }

    // The icon tells what a row is: only rows with the file icon start play mode, so the back row,
    // the folder and an index without an item do nothing. Choosing plain.wav logs "play
    // plain.wav", the text addRow put in column 1.
    void onSelected(int row) {
        ZListBoxItem* item = list->item(row);
        if (!item || item->pixmap().iconName().utf8() != "msg_unsupport_file_type_small.bmp")
            return;
        logLine("play " + item->getSubItemText(1, 0, false).utf8());
        playing = true;
        list->hide();
        setFullScreenMode(true, false);
    }
    void onQuit() {
        logLine("quit");
        QApplication::quit();
    }
    void onAsk() {
        ZSingleSelectDlg dialog(QString("Question"), QString("Which one?"), this, nullptr, true, 0,
                                0);
        dialog.addItemsList(QStringList{QString("first"), QString("second")});
        dialog.exec();
        // Choosing "second" gives index 1; leaving the dialog with Escape gives -1, which is
        // logged and shown in the title like any answer.
        int chosen = dialog.getCheckedItemIndex();
        logLine("answer " + std::to_string(chosen));
        setMainWidgetTitle(QString::fromUtf8(("Answer " + std::to_string(chosen)).c_str()));
    }

    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate) logLine("activate");
        if (e->type() == QEvent::WindowDeactivate) logLine("deactivate");
        return ZKbMainWidget::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        logLine("key " + platform::keyName(e->key()));
        // Outside play mode F2 is only logged. In it, this undoes both steps of onSelected, so the
        // list takes keys again.
        if (playing && e->key() == Qt::Key_F2) {
            playing = false;
            list->show();
            setFullScreenMode(false, false);
        }
    }

  private:
    // Needs list to be set. Column 0 gets the icon and column 1 the name, decoded as UTF-8 because
    // it may hold letters outside ASCII; index -1 puts the row at the end.
    void addRow(const char* icon, const std::string& name) {
        RES_ICON_Reader reader;
        auto* row = new ZListBoxItem(list, QString("%I%M"));
        row->setPixmap(0, reader.getIcon(icon, true), true, false);
        row->appendSubItem(1, QString::fromUtf8(name.c_str()), false, nullptr);
        list->insertItem(row, -1, true);
    }

    ZListBox* list;
    ZSoftKey* keys;
    ZOptionsMenu* menu;
    bool playing = false;
};

// The text here repeats the signatures used in SLOT(), so a renamed slot must change in both
// places. For onSelected, a[0] points at the signal's int argument.
const QMetaData kDemoSlots[] = {
    {"onSelected(int)",
     [](QObject* o, void** a) { static_cast<Demo*>(o)->onSelected(*static_cast<int*>(a[0])); }},
    {"onQuit()", [](QObject* o, void**) { static_cast<Demo*>(o)->onQuit(); }},
    {"onAsk()", [](QObject* o, void**) { static_cast<Demo*>(o)->onAsk(); }},
};

}  // namespace

// The 3 is the number of entries in kDemoSlots and has to change with them.
Q_META_IMPLEMENT(Demo, ZKbMainWidget, kDemoSlots, 3, nullptr, 0)

int main(int argc, char** argv) {
    // Takes the character set from the environment; without this the program stays in the "C"
    // locale.
    std::setlocale(LC_ALL, "");
    // Written before the application is created, so the process id is there by the time the window
    // shows. Mode "w" replaces an id left by an earlier run.
    if (const char* pidFile = std::getenv("DEMO_PIDFILE")) {
        if (FILE* f = std::fopen(pidFile, "w")) {
            std::fprintf(f, "%d\n", static_cast<int>(getpid()));
            std::fclose(f);
        }
    }
    auto* app = new ZApplication(argc, argv, ZApplication::GuiClient);
    auto* window = new Demo;
    app->showMainWidget(window);
    int result = app->exec();
    // The window goes first, while the application object it was shown on still exists.
    delete window;
    delete app;
    return result;
}
