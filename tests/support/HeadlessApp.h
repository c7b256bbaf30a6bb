// The program's window on the headless backend, in the same process as the test, with an
// application directory made for the test; and reading the window's list.
#ifndef OMBRIVANE_TESTS_SUPPORT_HEADLESSAPP_H
#define OMBRIVANE_TESTS_SUPPORT_HEADLESSAPP_H

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessBackend.h"
#include "QApplication.h"
#include "QEvent.h"
#include "ZApplication.h"
#include "ZConfig.h"
#include "ZFileSelectDialog.h"
#include "ZListBox.h"
#include "support/FakePlayer.h"
#include "support/Files.h"

namespace testsupport {

// An application directory: a temporary folder, or a subfolder of one with any name
// (blanks, quotes, "$" ...). Removed with everything in it.
class AppDir {
  public:
    explicit AppDir(const std::string& subdir = "") {
        path_ = root_.path() + "/";
        if (!subdir.empty()) {
            path_ += subdir + "/";
            mkdir(path_.c_str(), 0755);
        }
    }

    // The directory with its trailing "/", as applicationDir() gives it.
    const std::string& path() const { return path_; }
    // An argv[0] that makes this the application directory.
    std::string program() const { return path_ + "ombrivane"; }
    std::string settingsFile() const { return path_ + "ombrivane.ini"; }
    // The temporary folder that holds the directory, for media files and listings.
    std::string scratch() const { return root_.path(); }
    // Opens the temporary folder to every user (it is made private).
    void openToAll() const { chmod(root_.path().c_str(), 0755); }

    void writeSettings(const std::string& text) const { write("ombrivane.ini", text); }
    // What the settings file holds for a key, or "<absent>".
    std::string stored(const char* group, const char* key) const {
        ZConfig config(QString::fromLocal8Bit(settingsFile().c_str()), false);
        return config.readEntry(QString(group), QString(key), QString("<absent>")).local8Bit();
    }
    void installFakePlayer(AtEndOfInput atEnd) const {
        write("mplayer", fakePlayerScript(atEnd), 0755);
    }
    // The fake player's transcript, when it records beside itself.
    std::string playerLog() const { return readFile(path_ + "player.log"); }
    // "mplayer" as a symbolic link to target (the real player).
    void linkPlayer(const std::string& target) const {
        symlink(target.c_str(), (path_ + "mplayer").c_str());
    }
    // Writes bytes to name in the directory with mode; returns the full path.
    std::string write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        std::string full = path_ + name;
        if (FILE* f = std::fopen(full.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        chmod(full.c_str(), mode);
        return full;
    }

  private:
    TempDir root_;
    std::string path_;
};

// Every window a HeadlessApp made, never destroyed.
inline std::vector<ZFileSelectDialog*>& keptWindows() {
    static auto* windows = new std::vector<ZFileSelectDialog*>;
    return *windows;
}

// The window's list box.
inline ZListBox& listOf(ZFileSelectDialog& window) {
    return *static_cast<ZListBox*>(window.contentWidget());
}

// Each row as "back ..", "folder NAME" or "file NAME" (other icons by their file name),
// names as the bytes of the locale.
inline std::vector<std::string> rowsOf(ZFileSelectDialog& window) {
    std::vector<std::string> out;
    ZListBox& list = listOf(window);
    for (int i = 0; i < list.count(); ++i) {
        ZListBoxItem* row = list.item(i);
        std::string icon = row->pixmap().iconName().utf8();
        if (icon == "gen_back_to_arrw_small.bmp") icon = "back";
        if (icon == "fm_folder_small.bmp") icon = "folder";
        if (icon == "msg_unsupport_file_type_small.bmp") icon = "file";
        out.push_back(icon + " " + row->getSubItemText(1, 0, false).local8Bit());
    }
    return out;
}

// Index of a row, or -1.
inline int rowIndex(const std::vector<std::string>& rows, const std::string& row) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == row) return static_cast<int>(i);
    return -1;
}

// A key straight to the window's own key handler, past the soft keys and the list: what
// reaches it while the list is hidden.
inline void pressKey(ZFileSelectDialog& window, int code) {
    QKeyEvent e(QEvent::KeyPress, code, 0, 0);
    static_cast<QWidget&>(window).keyPressEvent(&e);
}

// The program as main builds it, on the headless backend, with a given argv[0]: the window
// is constructed (and so lists its first directory) before this returns. Inputs fed one at
// a time each take exactly one turn to read and one to handle, so a test never runs the
// script dry (which would end the program).
class HeadlessApp {
  public:
    explicit HeadlessApp(const std::string& program) : arg0_(program) {
        argv_[0] = arg0_.data();
        // In the test's process the executable is the test: argv[0] places the program.
        runningExecutable = nullptr;
        auto backend = std::make_unique<HeadlessBackend>();
        backend_ = backend.get();
        platform::setNextBackend(std::move(backend));
        app_ = std::make_unique<ZApplication>(argc_, argv_, ZApplication::GuiClient);
        window_ = new ZFileSelectDialog(nullptr);
        // The window is not deleted, as in the program: it keeps its settings store for
        // good, and holding it reachable keeps the leak checker quiet about that store.
        keptWindows().push_back(window_);
        app_->showMainWidget(window_);
    }
    ~HeadlessApp() { app_.reset(); }
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    HeadlessBackend& backend() { return *backend_; }
    ZFileSelectDialog& window() { return *window_; }
    ZApplication& app() { return *app_; }
    ZListBox& list() { return listOf(*window_); }
    std::vector<std::string> rows() { return rowsOf(*window_); }

    // Lists path as the window does when it is entered.
    void list(const std::string& path) {
        window_->listDirectory(QString::fromLocal8Bit(path.c_str()));
    }
    // Chooses a row as the user would; the window's slot runs before this returns.
    void choose(int row) { list().chooseRow(row); }
    // Runs the event loop over the queued input to its end, then the orderly quit.
    int run() { return app_->exec(); }
    // Asks the window to close, as a termination request does: it quits through the right
    // soft key, which stores the directory on show.
    void quit() {
        QEvent close(QEvent::Close);
        QApplication::sendEvent(window_, &close);
    }

    // Queues one input and handles it.
    void feed(const InputEvent& e) {
        backend_->push(e);
        app_->processEvents();
        app_->processEvents();
    }
    void key(int code) { feed({InputEvent::Key, code, 0}); }
    // Handles the lines of a headless script one by one.
    void feedScript(const std::string& text) {
        for (const std::string& line : splitAt(text, '\n')) {
            if (line.empty() || line[0] == '#') continue;
            ASSERT_TRUE(backend_->loadScript(line)) << line;
            app_->processEvents();
            app_->processEvents();
        }
    }
    // Serves watched descriptors (the player's output) for ms milliseconds.
    void serveFor(int ms) { feed({InputEvent::Wait, 0, ms}); }
    // Serves descriptors until done() holds or timeoutMs have passed; returns done().
    bool serveUntil(const std::function<bool()>& done, int timeoutMs) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return done();
            serveFor(10);
        }
        return true;
    }

  private:
    std::string arg0_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    HeadlessBackend* backend_ = nullptr;
    std::unique_ptr<ZApplication> app_;
    ZFileSelectDialog* window_ = nullptr;
};

}  // namespace testsupport

#endif
