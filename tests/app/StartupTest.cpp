// Start-up, the menu commands and quitting, through the headless backend.
#include "ZFileSelectDialog.h"  // the module under test

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "CpuBoost.h"
#include "ZConfig.h"
#include "support/ProcessCheck.h"

namespace {

using browsertest::AppDir;
using browsertest::expectGolden;
using browsertest::joined;
using browsertest::replaced;
using browsertest::Tree;
using testsupport::HeadlessApp;
using testsupport::readFile;
using testsupport::realPath;
using Rows = std::vector<std::string>;

std::string shippedIni() {
    return readFile(OMBRIVANE_SOURCE_DIR "/data/ombrivane.ini");
}

// Every occurrence of from in text replaced by to.
bool hasLine(const std::string& transcript, const std::string& line) {
    return ("\n" + transcript).find("\n" + line + "\n") != std::string::npos;
}

// The music folder of these tests; returns its path.
std::string makeMusic(const Tree& tree) {
    std::string dir = tree.folder("Music");
    tree.folder("Music/Rock");
    tree.file("Music/Rock/song.mp3");
    tree.file("Music/Live.mp3");
    tree.file("Music/notes.txt");
    return dir;
}

TEST(StartupTest, GoldenTranscriptOfAStartUpAndTheMenu) {
    Tree tree;
    std::string dir = makeMusic(tree);
    AppDir app(shippedIni() + "FILTER = *.mp3\nLASTDIR = " + dir + "\n");
    HeadlessApp prog(app.program());
    prog.backend().key(Qt::Key_F9);  // the options menu
    prog.backend().answer(1);        // its About entry
    prog.backend().answer(0);        // closes the box
    prog.backend().key(Qt::Key_F10);
    EXPECT_EQ(prog.run(), 0);
    expectGolden(replaced(prog.backend().transcript(), dir, "<MUSIC>"), "startup.txt");
}

TEST(StartupTest, LabelsComeFromTheSettingsFileAndAreEmptyWithoutIt) {
    struct Case {
        const char* what;
        bool withIni;
        bool relativeProgram;  // argv[0] without "/", run from the application directory
        const char* options;
        const char* exit;
        const char* cpuSpeed;
        const char* about;
        const char* enable;
        const char* disable;
    };
    const Case cases[] = {
        {"shipped settings", true, false, "Options", "Exit", "CPU speed", "About", "Enable",
         "Disable"},
        {"program named without a directory", true, true, "Options", "Exit", "CPU speed", "About",
         "Enable", "Disable"},
        {"no settings file", false, false, "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppDir app(shippedIni(), c.withIni);
        int saved = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(saved, 0);
        if (c.relativeProgram) {
            ASSERT_EQ(::chdir(app.path().c_str()), 0);
        }
        std::string transcript;
        {
            HeadlessApp prog(c.relativeProgram ? "ombrivane" : app.program());
            prog.backend().key(Qt::Key_F9);
            prog.backend().answer(0);  // menu entry 0: the speed dialog
            prog.backend().answer(-1);
            prog.backend().key(Qt::Key_F9);
            prog.backend().answer(1);  // menu entry 1: the About box
            prog.backend().answer(0);
            EXPECT_EQ(prog.run(), 0);
            transcript = prog.backend().transcript();
        }
        ASSERT_EQ(::fchdir(saved), 0);
        ::close(saved);
        auto q = [](const char* s) { return "\"" + std::string(s) + "\""; };
        const std::string want[] = {
            "title Ombrivane",
            std::string("soft-key 0 text ") + q(c.options),
            std::string("soft-key 1 text ") + q(c.exit),
            std::string("menu entry 0 ") + q(c.cpuSpeed) + " slotCPUSpeed()",
            std::string("menu entry 1 ") + q(c.about) + " slotAbout()",
            "dialog ZSingleSelectDlg " + q(c.cpuSpeed) + " " + q(c.enable) + " " + q(c.disable),
            "dialog ZMessageDlg \"About\" \"Ombrivane v1.01 \\n",
        };
        for (const std::string& line : want)
            EXPECT_NE(replaced(transcript, "\n", "\\n").find(replaced(line, "\n", "\\n")),
                      std::string::npos)
                << line << "\n"
                << transcript;
    }
}

TEST(StartupTest, AboutBoxIsTheSameWhateverTheSettingsHold) {
    std::string texts[2];
    const std::string inis[2] = {"", "[LANGUAGE]\nABOUT = Info\nCPUSPEED = Speed\n"};
    for (int i = 0; i < 2; ++i) {
        AppDir app(inis[i]);
        HeadlessApp prog(app.program());
        prog.backend().key(Qt::Key_F9);
        prog.backend().answer(1);
        prog.backend().answer(0);
        EXPECT_EQ(prog.run(), 0);
        for (const std::string& line : prog.backend().effects())
            if (line.rfind("dialog ZMessageDlg", 0) == 0) texts[i] += line + "\n";
    }
    EXPECT_EQ(texts[0], texts[1]);
    ASSERT_EQ(texts[0].rfind("dialog ZMessageDlg \"About\" \"Ombrivane v1.01 \n", 0), 0u)
        << texts[0];
    // Three lines: two line feeds inside the text, none at its end.
    std::string body = texts[0].substr(texts[0].find("\" \"") + 3);
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 3) << body;
    ASSERT_GE(body.size(), 3u);
    EXPECT_NE(body[body.size() - 3], '\n');
}

// The speed answer reaches the settings file at once, and the member: the next playback
// raises the operating point exactly when the member is set.
TEST(StartupTest, SpeedDialogAnswers) {
    struct Case {
        const char* initial;  // as the file holds it before; the program itself never writes it so
        int answer;
        const char* stored;  // what the file holds after
        bool boosted;
    };
    const Case cases[] = {
        {"0", 0, "true", true}, {"1", 1, "false", false}, {"1", -1, "1", true},
        {"0", -1, "0", false},  {"1", 5, "1", true},      {"0", 5, "0", false},
        {"1", 0, "true", true}, {"0", 1, "false", false},
    };
    device::DeviceIo saved = device::deviceIo();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("initially ") + c.initial + ", answer " +
                     std::to_string(c.answer));
        std::vector<std::string> commands;
        device::deviceIo().run = [&commands](const char* command) { commands.push_back(command); };
        device::deviceIo().open = [](const char*) -> FILE* { return nullptr; };
        Tree tree;
        std::string dir = makeMusic(tree);
        AppDir app(std::string("[HiSpeedMode]\nEnabled = ") + c.initial +
                   "\n[FILESELECT]\nLASTDIR = " + dir + "\n");
        std::string afterAnswer;
        {
            HeadlessApp prog(app.program());
            prog.backend().key(Qt::Key_F9);
            prog.backend().answer(0);
            prog.backend().answer(c.answer);
            prog.backend().key(Qt::Key_F9);
            prog.backend().answer(0);
            prog.backend().answer(-1);  // a second look: same choices, nothing changes
            prog.backend().choose(2);   // Live.mp3
            prog.backend().key(Qt::Key_F2);
            testsupport::CapturedOutput trace(1, app.path() + "stdout");
            EXPECT_EQ(prog.run(), 0);
            trace.stop();
            std::vector<std::string> dialogs;
            for (const std::string& line : prog.backend().effects())
                if (line.rfind("dialog ZSingleSelectDlg", 0) == 0) dialogs.push_back(line);
            EXPECT_EQ(dialogs,
                      (std::vector<std::string>(2, "dialog ZSingleSelectDlg \"\" \"\" \"\"")));
        }
        EXPECT_EQ(app.stored("HiSpeedMode", "Enabled"), c.stored);
        bool raised = false;
        for (const std::string& command : commands)
            raised = raised || command == device::kRaiseCommand;
        EXPECT_EQ(raised, c.boosted) << joined(commands);
        EXPECT_NE(app.playerLog().find("play " + realPath(dir) + "/Live.mp3"), std::string::npos)
            << app.playerLog();
    }
    device::deviceIo() = saved;
}

TEST(StartupTest, QuittingStoresTheDirectoryOnShowAndExecReturnsZero) {
    Tree tree;
    std::string dir = makeMusic(tree);
    tree.link("Music", "via link");
    struct Case {
        const char* what;
        std::string lastDir;  // null text when empty and absent is set
        bool absent;
        int choose;  // a row to choose before quitting, -1 for none
        std::string want;
    };
    const Case cases[] = {
        {"a remembered folder that has gone: its nearest parent", tree.path("missing/deeper"),
         false, -1, realPath(tree.root())},
        {"the canonical path of the directory listed", tree.path("via link"), false, -1,
         realPath(dir)},
        {"the directory on show, not the one read at start", dir, false, 1,
         realPath(dir + "/Rock")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppDir app("[FILESELECT]\nLASTDIR = " + c.lastDir + "\n");
        HeadlessApp prog(app.program());
        if (c.choose >= 0) prog.backend().choose(c.choose);
        prog.backend().key(Qt::Key_F10);
        prog.backend().choose(0);  // after the quit: never handled
        EXPECT_EQ(prog.run(), 0);
        EXPECT_EQ(app.stored("FILESELECT", "LASTDIR"), c.want);
        EXPECT_FALSE(hasLine(prog.backend().transcript(), "> choose 0"));
    }
}

// A remembered folder that has gone (a card taken out, a folder renamed) gives way to the
// nearest parent that can be listed, and quitting never stores empty text over it. Each
// case runs in a child whose root is the fixture tree, as an unprivileged user.
TEST(StartupTest, RememberedFolderThatHasGoneGivesWayToItsNearestParent) {
    // A hostile settings file's: far past the path limit, in parts one letter long.
    std::string beyondTheLimit;
    while (beyondTheLimit.size() < 200000) beyondTheLimit += "/a";
    struct Case {
        const char* what;
        std::string lastDir;
        const char* workingFolder;
        mode_t rootMode;  // of the tree's root: 0711 lets nobody list it
        Rows rows;        // on show after start-up
        const char* stored;
    };
    const Case cases[] = {
        {"the folder has gone: its parent",
         "/Music/Rock/gone",
         "/",
         0755,
         {"back ..", "file song.mp3"},
         "/Music/Rock"},
        {"the folder and its parent have gone",
         "/Music/gone/deeper",
         "/",
         0755,
         {"back ..", "folder Rock", "file Live.mp3"},
         "/Music"},
        {"a relative folder that has gone: the working folder",
         "gone/deeper",
         "/Music/Rock",
         0755,
         {"back ..", "file song.mp3"},
         "/Music/Rock"},
        {"nothing can be listed: the remembered folder stays", "/gone", "/", 0711, {}, "/gone"},
        {"a folder longer than the path limit names none: the working folder",
         beyondTheLimit,
         "/Music/Rock",
         0755,
         {"back ..", "file song.mp3"},
         "/Music/Rock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        tree.folder("Music");
        tree.folder("Music/Rock");
        tree.file("Music/Rock/song.mp3");
        tree.file("Music/Live.mp3");
        std::string appPath = tree.folder("app");
        tree.file("app/ombrivane.ini", std::string("[FILESELECT]\nLASTDIR = ") + c.lastDir + "\n");
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(appPath.c_str(), testsupport::kNobody, testsupport::kNoGroup), 0);
            ASSERT_EQ(::chown((appPath + "/ombrivane.ini").c_str(), testsupport::kNobody,
                              testsupport::kNoGroup),
                      0);
        }
        ASSERT_EQ(::chmod(tree.root().c_str(), c.rootMode), 0);
        std::string root = tree.root();
        std::string out = testsupport::inChild(
            [&] {
                return ::chroot(root.c_str()) == 0 && ::chdir(c.workingFolder) == 0 &&
                       testsupport::dropPrivileges();
            },
            [] {
                HeadlessApp prog("/app/ombrivane");
                std::string text = joined(prog.rows()) + "--\n";
                prog.quit();
                return text;
            });
        EXPECT_EQ(out, joined(c.rows) + "--\n");
        ASSERT_EQ(::chmod(tree.root().c_str(), 0755), 0);
        EXPECT_EQ(readFile(appPath + "/ombrivane.ini"),
                  std::string("[FILESELECT]\nLASTDIR = ") + c.stored + "\n");
    }
}

// Settings in a program folder that is not the user's to write: the speed mode and the folder
// go to the user's own file, read over the shipped one, which stays as it was; a user's file
// that cannot be written either is said once, at the write that failed, and the speed mode
// still holds for the run. As an unprivileged user.
TEST(StartupTest, SettingsThatCannotBeStoredAreToldOnce) {
    struct Case {
        const char* what;
        bool userFileWritable;
        const char* script;   // after start-up
        int messages;         // "cannot save" dialogs
        const char* stored;   // FILESELECT/LASTDIR afterwards ("<start>": as it was)
        const char* enabled;  // HiSpeedMode/Enabled afterwards
    };
    const Case cases[] = {
        {"the user's file: the speed mode and the folder are stored there", true,
         "key F9\nanswer 0\nanswer 0\nchoose 1\nkey F10\n", 0, "<Rock>", "true"},
        {"not writable: said at the speed dialog, not again at quit; the mode holds", false,
         "key F9\nanswer 0\nanswer 0\nanswer 0\nchoose 2\nkey F2\nchoose 1\nkey F10\n", 1,
         "<start>", "false"},
        {"not writable: said at quit", false, "choose 1\nkey F10\nanswer 0\n", 1, "<start>",
         "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        tree.openToAll();
        std::string dir = makeMusic(tree);
        AppDir app(shippedIni() + "[FILESELECT]\nLASTDIR = " + dir +
                   "\n[HiSpeedMode]\nEnabled = false\n");
        app.openToAll();
        const std::string before = readFile(app.settingsFile());
        // The user's configuration home: the user's own, or a folder the user may not write.
        const std::string configHome = app.scratch() + "/config";
        ASSERT_EQ(::mkdir(configHome.c_str(), 0755), 0);
        if (::geteuid() == 0 && c.userFileWritable) {
            ASSERT_EQ(::chown(configHome.c_str(), testsupport::kNobody, testsupport::kNoGroup), 0);
        }
        if (::geteuid() != 0) {
            ASSERT_EQ(::chmod(app.path().c_str(), 0555), 0);
            if (!c.userFileWritable) {
                ASSERT_EQ(::chmod(configHome.c_str(), 0555), 0);
            }
        }
        const std::string userFile = configHome + "/ombrivane/ombrivane.ini";
        std::string out = testsupport::inChild(testsupport::dropPrivileges, [&] {
            ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
            std::vector<std::string> commands;
            device::deviceIo().run = [&commands](const char* command) {
                commands.push_back(command);
            };
            HeadlessApp prog(app.program());
            EXPECT_TRUE(prog.backend().loadScript(c.script));
            prog.run();
            std::string text;
            for (const std::string& line : prog.backend().effects())
                if (line.rfind("dialog ZMessageDlg", 0) == 0) text += line + "\n";
            for (const std::string& command : commands)
                if (command == device::kRaiseCommand) text += "raised\n";
            return text;
        });
        std::string told;
        for (int i = 0; i < c.messages; ++i)
            told += "dialog ZMessageDlg \"Error\" \"cannot save the settings in " + userFile +
                    ": Permission denied; changes hold for this run only\"\n";
        // Only the run that chose the mode and then played raised the operating point.
        if (c.messages == 1 && std::string(c.script).find("F2") != std::string::npos)
            told += "raised\n";
        EXPECT_EQ(out, told);
        // The shipped file is never written; what was stored reads back over it.
        EXPECT_EQ(readFile(app.settingsFile()), before);
        // Read back as the user: another user's folder is not read from.
        const std::string readBack = testsupport::inChild(testsupport::dropPrivileges, [&] {
            ZConfig layered(QString::fromLocal8Bit(app.settingsFile().c_str()),
                            QString::fromLocal8Bit(userFile.c_str()), true);
            return layered.readEntry("FILESELECT", "LASTDIR").local8Bit() + "\n" +
                   layered.readEntry("HiSpeedMode", "Enabled").local8Bit() + "\n" +
                   layered.readEntry("LANGUAGE", "EXIT").local8Bit();
        });
        std::string stored = c.stored;
        EXPECT_EQ(readBack, (stored == "<Rock>" ? realPath(dir + "/Rock") : dir) + "\n" +
                                c.enabled + "\n" + "Exit");
        if (c.userFileWritable) {
            // The user's file holds only the user's own changes, in a folder of the user's.
            EXPECT_EQ(readFile(userFile),
                      "[HiSpeedMode]\nEnabled = true\n\n[FILESELECT]\nLASTDIR = " +
                          realPath(dir + "/Rock") + "\n");
            struct stat st;
            ASSERT_EQ(::stat((configHome + "/ombrivane").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
        ::chmod(app.path().c_str(), 0755);
        ::chmod(configHome.c_str(), 0755);
    }
}

TEST(StartupTest, EndOfInputQuitsInOrderAndARestartListsTheStoredDirectory) {
    Tree tree;
    std::string dir = makeMusic(tree);
    AppDir app("[FILESELECT]\nLASTDIR = " + dir + "\n");
    Rows rockRows;
    {
        HeadlessApp first(app.program());
        first.backend().choose(1);  // Rock
        EXPECT_EQ(first.run(), 0);  // the script's end quits through the right soft key
        rockRows = first.rows();
    }
    ASSERT_EQ(rockRows, (Rows{"back ..", "file song.mp3"}));
    EXPECT_EQ(app.stored("FILESELECT", "LASTDIR"), realPath(dir + "/Rock"));
    HeadlessApp second(app.program());
    EXPECT_EQ(second.rows(), rockRows);

    // With nothing stored the first listing is the working directory.
    AppDir fresh;
    int saved = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(::chdir((dir + "/Rock").c_str()), 0);
    Rows rows;
    {
        HeadlessApp prog(fresh.program());
        rows = prog.rows();
    }
    ASSERT_EQ(::fchdir(saved), 0);
    ::close(saved);
    EXPECT_EQ(rows, rockRows);
}

}  // namespace
