// Playback control through the real window on the headless backend, with a fake player
// that records its arguments and every command line it is sent.
#include "ZFileSelectDialog.h"  // the module under test

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CpuBoost.h"
#include "LM.h"
#include "QEvent.h"
#include "QTimer.h"
#include "ZListBox.h"
#include "ZPopup.h"
#include "support/FakePlayer.h"
#include "support/Files.h"
#include "support/HeadlessApp.h"
#include "support/HygieneTest.h"
#include "support/Scoped.h"

namespace {

using testsupport::AppDir;
using testsupport::CapturedOutput;
using testsupport::FakePlayerLog;
using testsupport::HeadlessApp;
using testsupport::ProcessHygieneTest;
using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::splitAt;
using Lines = std::vector<std::string>;
using TimerCalls = std::vector<std::pair<int, int>>;

// The options of the playback command line as the player receives them, without the scale.
// The phone's font is not on this machine, so the player is given none: it takes its own.
const Lines kOptions = {"-af",       "channels=2,resample=44100:0:0",
                        "-autosync", "0",
                        "-mc",       "0",
                        "-slave",    "-quiet",
                        "-idle",     "-framedrop",
                        "-nolirc",   "-subcp",
                        "utf-8",     "-msglevel",
                        "global=6"};

// What the window does at the stop key, as the recording shows it (no operating point).
const char kStopEffects[] =
    "show ZListBox\n"
    "full-screen false false\n"
    "morph-mode 2\n"
    "display-timer 0 -1\n";

// What playFile does to the window once the probe has ended.
const char kStartEffects[] =
    "display-timer 0 0\n"
    "morph-mode 4\n"
    "hide ZListBox\n"
    "full-screen true false\n";

std::string workingDirectory() {
    char* p = get_current_dir_name();
    std::string dir = p ? p : "";
    std::free(p);
    return dir;
}

int countOf(const Lines& lines, const std::string& word) {
    int n = 0;
    for (const std::string& line : lines) n += line == word;
    return n;
}

class PlaybackTest : public ProcessHygieneTest {
  protected:
    void SetUp() override {
        ProcessHygieneTest::SetUp();
        // A display is named, as on a desktop, for a window of the player's own; the one
        // test without it says so.
        display = std::make_unique<ScopedEnv>("DISPLAY", ":0");
        savedIo = device::deviceIo();
        // The device is not touched unless a test says so: every call is noted.
        device::deviceIo().run = [](const char* command) {
            platform::note(std::string("device run ") + command);
        };
        device::deviceIo().open = [](const char* path) -> FILE* {
            platform::note(std::string("device open ") + path);
            return nullptr;
        };
    }
    void TearDown() override {
        app.reset();
        device::deviceIo() = savedIo;
        ProcessHygieneTest::TearDown();
    }

    // Builds the window in an application directory named subdir (none: the temporary
    // folder itself) with the fake player and the given extra settings.
    void startApp(const std::string& subdir = "", const std::string& settings = "") {
        appDir = std::make_unique<AppDir>(subdir);
        appDir->installFakePlayer(testsupport::AtEndOfInput::Waits);
        mediaDir = appDir->scratch() + "/media";
        mkdir(mediaDir.c_str(), 0755);
        appDir->writeSettings("[FILESELECT]\nLASTDIR = " + mediaDir + "\n" + settings);
        // The old one goes first: it takes the process's signal pipe with it.
        app.reset();
        app = std::make_unique<HeadlessApp>(appDir->program());
        app->backend().clearTranscript();
        platform::displayTimerCalls().clear();
    }

    // A media file for the fake player: a few bytes, or none for an empty file.
    std::string mediaFile(const std::string& name = "clip.avi", bool empty = false) const {
        std::string path = mediaDir + "/" + name;
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            if (!empty) std::fputs("not a real clip\n", f);
            std::fclose(f);
        }
        return path;
    }

    // Plays a file and waits until the fake player has started reading its commands.
    void play(const std::string& path) {
        int started = countOf(log.runs(), "play");
        app->window().playFile(QString::fromLocal8Bit(path.c_str()));
        ASSERT_TRUE(app->serveUntil([&] { return countOf(log.runs(), "play") > started; }, 10000));
    }

    // A key event straight to the window's handlers, whatever the layout.
    void sendKey(int code) { testsupport::pressKey(app->window(), code); }

    // The recording without the waits the test itself put in, and without the playing
    // screen's status lines (PlayingScreenSaysWhatIsGoingOn looks at those).
    std::string transcript() const {
        std::string out;
        for (const std::string& line : app->backend().effects())
            if (line.rfind("> wait ", 0) != 0 && line.rfind("status", 0) != 0) out += line + "\n";
        return out;
    }
    // The status lines recorded so far, one per change.
    std::string statusLines() const {
        std::string out;
        for (const std::string& line : app->backend().effects())
            if (line.rfind("status ", 0) == 0) out += line + "\n";
        return out;
    }

    FakePlayerLog log;
    std::unique_ptr<AppDir> appDir;
    std::string mediaDir;
    std::unique_ptr<HeadlessApp> app;
    device::DeviceIo savedIo;
    std::unique_ptr<ScopedEnv> display;
};

// --- The command line ---------------------------------------------------------------

// In a window of its own (the terminal's editions) only a frame above the threshold is
// scaled, into the small screen's 320 by 240 in its own shape. Where the window shows frames
// the player scales nothing and writes every frame into a FIFO of the program's, in a folder
// of the user's alone, which is gone once the player is.
TEST_F(PlaybackTest, CommandLineScalesThePictureInItsOwnShapeOrSendsItsFrames) {
    struct Case {
        bool frames;        // the window shows the player's frames
        const char* size;   // what the probe reports; "" reports nothing (sound only)
        const char* scale;  // the scale asked for, "" for none
    };
    const Case cases[] = {
        {false, "720x576", "300:240"},
        {false, "640x480", ""},
        {false, "", ""},
        {false, "8x48808", ""},         // exactly 585728
        {false, "8x48816", "2:240"},    // 585792; no side below 2
        {false, "720x540", "320:240"},  // counts as 720x544 for the threshold
        {false, "1280x720", "320:180"},
        {false, "800x480", ""},
        {false, "30000x30000", ""},         // the product wraps negative
        {false, "65536x65536", ""},         // ... and to 0
        {false, "40000x40000", "240:240"},  // ... and to a large positive
        {true, "720x576", ""},
        {true, "1920x1080", ""},
        {true, "", ""},
    };
    startApp();
    std::string path = mediaFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + (c.frames ? " in frames" : " in its own window"));
        app->backend().setShowsFrames(c.frames);
        ScopedEnv size("FAKE_PLAYER_SIZE", c.size);
        int probes = countOf(log.runs(), "probe");
        ScopedEnv says("FAKE_PLAYER_SAYS", "Starting playback...");
        play(path);
        // Where frames come the probe runs beside the player, once it has opened the file.
        ASSERT_TRUE(app->serveUntil([&] { return countOf(log.runs(), "probe") > probes; }, 10000));
        Lines argv = log.playArgv();
        std::string fifo;
        if (c.frames) {
            ASSERT_GE(argv.size(), 3u);
            const std::string prefix = "yuv4mpeg:file=%";
            auto vo = std::find(argv.begin(), argv.end(), "-vo");
            ASSERT_NE(vo, argv.end());
            ASSERT_EQ(vo[1].rfind(prefix, 0), 0u) << vo[1];
            size_t mark = vo[1].find('%', prefix.size());
            ASSERT_NE(mark, std::string::npos);
            fifo = vo[1].substr(mark + 1);
            EXPECT_EQ(std::to_string(fifo.size()),
                      vo[1].substr(prefix.size(), mark - prefix.size()));
            struct stat st, folder;
            ASSERT_EQ(lstat(fifo.c_str(), &st), 0) << fifo;
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            EXPECT_EQ(st.st_uid, geteuid());
            ASSERT_EQ(stat(fifo.substr(0, fifo.rfind('/')).c_str(), &folder), 0);
            EXPECT_EQ(folder.st_mode & 0777, 0700u);
            argv.erase(vo, vo + 2);
        }
        app->key(Qt::Key_F2);
        if (c.frames) {
            struct stat st;
            EXPECT_NE(lstat(fifo.substr(0, fifo.rfind('/')).c_str(), &st), 0)
                << "the FIFO's folder outlived the player";
        }

        Lines want = {appDir->path() + "mplayer"};
        want.insert(want.end(), kOptions.begin(), kOptions.end());
        if (*c.scale) {
            want.push_back("-vf");
            want.push_back(std::string("scale=") + c.scale);
        }
        want.push_back(path);
        EXPECT_EQ(argv, want);
        EXPECT_EQ(log.probeArgv(),
                  (Lines{appDir->path() + "/mplayer", "-identify", path, "-nosound", "-vc", "null",
                         "-vo", "null", "-frames", "0"}));
    }
}

TEST_F(PlaybackTest, PathsWithShellCharactersReachThePlayerByteForByteAndRunNothingElse) {
    // Commands hidden in names: each one would leave a file in the working directory.
    const std::string nasty = "it's \"q\" $HOME `touch bq` $(touch dollar) ;touch semi; x";
    struct Case {
        std::string appSubdir;
        std::string fileName;
    };
    const Case cases[] = {
        {nasty, "plain.avi"},
        {"plain", nasty + ".avi"},
        {nasty, nasty + "\xe9\n.avi"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir work;
        std::string before = workingDirectory();
        ASSERT_EQ(chdir(work.path().c_str()), 0);
        startApp(c.appSubdir);
        std::string path = mediaFile(c.fileName);
        play(path);
        app->key(Qt::Key_F2);
        app.reset();

        Lines argv = log.playArgv();
        ASSERT_FALSE(argv.empty()) << c.fileName;
        EXPECT_EQ(argv.front(), appDir->path() + "mplayer");
        EXPECT_EQ(argv.back(), path);
        Lines probe = log.probeArgv();
        ASSERT_EQ(probe.size(), 10u);
        EXPECT_EQ(probe[0], appDir->path() + "/mplayer");
        EXPECT_EQ(probe[2], path);
        EXPECT_EQ(log.runs(), (Lines{"probe", "play", "quit"}));
        DIR* dir = opendir(work.path().c_str());
        int entries = 0;
        while (dirent* e = readdir(dir)) entries += e->d_name[0] != '.';
        closedir(dir);
        EXPECT_EQ(entries, 0) << "the shell ran a command hidden in a name";
        ASSERT_EQ(chdir(before.c_str()), 0);
        std::remove((log.path() + "/runs").c_str());
    }
}

// A player of that name on the search path (an empty entry names the working folder) is
// never run: without a folder of its own the program runs the system's player.
TEST_F(PlaybackTest, WithoutAnApplicationDirectoryTheSystemsPlayerRunsNeverTheSearchPath) {
    AppDir bin;
    bin.installFakePlayer(testsupport::AtEndOfInput::Waits);
    testsupport::TempDir work;
    ScopedEnv path("PATH", ":" + bin.scratch() + ":" + std::getenv("PATH"));
    std::string before = workingDirectory();
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    std::remove((work.path() + "/mplayer").c_str());
    ASSERT_EQ(symlink((bin.scratch() + "/mplayer").c_str(), (work.path() + "/mplayer").c_str()), 0);
    app = std::make_unique<HeadlessApp>("ombrivane");
    std::string file = work.path() + "/song.mp3";
    testsupport::CapturedOutput trace(1, bin.scratch() + "/trace");
    app->window().playFile(QString::fromLocal8Bit(file.c_str()));
    app->key(Qt::Key_F2);
    trace.stop();
    EXPECT_EQ(trace.text().rfind("'/usr/bin//mplayer' -identify", 0), 0u) << trace.text();
    EXPECT_EQ(log.runs(), Lines{}) << "a player on the search path ran";
    app.reset();
    ASSERT_EQ(chdir(before.c_str()), 0);
}

// --- Keys -----------------------------------------------------------------------------

struct KeyCase {
    int code;
    const char* command;  // null: the key does nothing while playing
};

const KeyCase kKeys[] = {
    {Qt::Key_Left, "seek -30"}, {Qt::Key_Right, "seek +30"}, {Qt::Key_Prior, "volume 1"},
    {Qt::Key_Next, "volume 0"}, {Qt::Key_F1, "osd"},         {Qt::Key_F28, "seek -300"},
    {Qt::Key_F29, "seek +300"}, {Qt::Key_Up, nullptr},       {Qt::Key_Down, nullptr},
    {Qt::Key_Return, nullptr},  {Qt::Key_Escape, nullptr},   {Qt::Key_F3, nullptr},
    {Qt::Key_F9, nullptr},  // the soft keys are hidden in full screen: no menu, no quit
    {Qt::Key_F10, nullptr},     {Qt::Key_Space, nullptr},    {'5', nullptr},
};

TEST_F(PlaybackTest, EachKeyOfTheTableSendsItsCommandWhilePlaying) {
    startApp();
    play(mediaFile());
    Lines want;
    for (const KeyCase& k : kKeys) {
        app->key(k.code);
        if (k.command) want.push_back(k.command);
    }
    app->key(Qt::Key_F2);
    want.push_back("quit");
    EXPECT_EQ(log.stdinLines(), want);
    EXPECT_EQ(log.runs(), (Lines{"probe", "play", "quit"}));
    // Not paused, so no command key touched the display timer.
    EXPECT_EQ(platform::displayTimerCalls(), (TimerCalls{{0, 0}, {0, -1}}));
}

TEST_F(PlaybackTest, BackStopsAsTheStopKeyDoes) {
    startApp();
    play(mediaFile());
    app->key(Qt::Key_F26);
    app->key(Qt::Key_Back);
    EXPECT_EQ(log.stdinLines(), (Lines{"pause", "quit"}));
    EXPECT_EQ(log.runs(), (Lines{"probe", "play", "quit"}));
    EXPECT_TRUE(app->window().contentWidget()->isVisible());
    EXPECT_FALSE(app->window().isFullScreenMode());
}

TEST_F(PlaybackTest, TheLeftSoftKeySaysWhatItDoesNow) {
    startApp("", "[LANGUAGE]\nCONTROL_PAUSE = Pause\nCONTROL_RESUME = Resume\n");
    play(mediaFile());
    // What a tap showed goes by itself only while the file plays on.
    EXPECT_EQ(app->window().playingLeftKey().text.utf8(), "Pause");
    EXPECT_TRUE(app->window().playsOn());
    app->key(Qt::Key_F26);
    EXPECT_EQ(app->window().playingLeftKey().text.utf8(), "Resume");
    EXPECT_FALSE(app->window().playsOn());
    // Pressing it is pressing the pause key.
    app->key(app->window().playingLeftKey().key);
    EXPECT_EQ(app->window().playingLeftKey().text.utf8(), "Pause");
    EXPECT_TRUE(app->window().playsOn());
    app->key(app->window().playingRightKey().key);
    EXPECT_EQ(log.stdinLines(), (Lines{"pause", "pause", "quit"}));
    EXPECT_FALSE(app->window().isFullScreenMode());
}

TEST_F(PlaybackTest, KeysWhileIdleDoNothingBeforeTheFirstFileAndAfterAStop) {
    startApp();
    std::vector<int> codes = {Qt::Key_F2, Qt::Key_F26};
    for (const KeyCase& k : kKeys) codes.push_back(k.code);
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            play(mediaFile());
            app->key(Qt::Key_F2);
        }
        std::string transcriptBefore = transcript();
        size_t timerBefore = platform::displayTimerCalls().size();
        for (int code : codes) sendKey(code);
        EXPECT_EQ(transcript(), transcriptBefore) << "round " << round;
        EXPECT_EQ(platform::displayTimerCalls().size(), timerBefore) << "round " << round;
        EXPECT_TRUE(app->window().contentWidget()->isVisible());
        EXPECT_FALSE(app->window().isFullScreenMode());
    }
    EXPECT_EQ(log.stdinLines(), (Lines{"quit"}));
    // Nothing was left half-set: the next file starts as the first did.
    app->backend().clearTranscript();
    play(mediaFile());
    app->key(Qt::Key_F26);
    EXPECT_EQ(transcript(), std::string(kStartEffects) + "> key F26\ndisplay-timer 0 -1\n");
    app->key(Qt::Key_F2);
}

// --- Pause and focus ------------------------------------------------------------------

TEST_F(PlaybackTest, PauseAndFocusSequences) {
    struct Case {
        const char* name;
        const char* script;
        const char* recording;  // after the start effects, up to the stop key
        Lines sent;             // the quit of the stop key follows
        int traces;             // "WindowDeactivate" lines
    };
    const Case cases[] = {
        {"pause, pause",
         "key F26\nkey F26\n",
         "> key F26\ndisplay-timer 0 -1\n> key F26\ndisplay-timer 0 0\n",
         {"pause", "pause"},
         0},
        {"pause, seek",
         "key F26\nkey Left\n",
         "> key F26\ndisplay-timer 0 -1\n> key Left\ndisplay-timer 0 0\n",
         {"pause", "seek -30"},
         0},
        {"deactivate, activate",
         "deactivate\nactivate\n",
         "> deactivate\n> activate\n",
         {"pause", "pause"},
         1},
        {"pause, deactivate, activate: the user's pause holds",
         "key F26\ndeactivate\nactivate\n",
         "> key F26\ndisplay-timer 0 -1\n> deactivate\n> activate\n",
         {"pause"},
         1},
        {"pause, deactivate, activate, pause: the user lifts it",
         "key F26\ndeactivate\nactivate\nkey F26\n",
         "> key F26\ndisplay-timer 0 -1\n> deactivate\n> activate\n> key F26\n"
         "display-timer 0 0\n",
         {"pause", "pause"},
         1},
        {"deactivate, pause key, activate: the user's pause now",
         "deactivate\nkey F26\nkey F26\nactivate\n",
         "> deactivate\n> key F26\ndisplay-timer 0 0\n> key F26\ndisplay-timer 0 -1\n"
         "> activate\n",
         {"pause", "pause", "pause"},
         1},
        {"deactivate twice, activate twice",
         "deactivate\ndeactivate\nactivate\nactivate\n",
         "> deactivate\n> deactivate\n> activate\n> activate\n",
         {"pause", "pause"},
         2},
        {"deactivate, pause key",
         "deactivate\nkey F26\n",
         "> deactivate\n> key F26\ndisplay-timer 0 0\n",
         {"pause", "pause"},
         1},
        {"activate while playing", "activate\nkey F1\n", "> activate\n> key F1\n", {"osd"}, 0},
    };
    startApp();
    for (const Case& c : cases) {
        std::remove((log.path() + "/stdin").c_str());
        app->backend().clearTranscript();
        play(mediaFile());
        CapturedOutput out(1, log.path() + "/stdout");
        app->feedScript(c.script);
        app->key(Qt::Key_F2);
        out.stop();

        EXPECT_EQ(transcript(),
                  std::string(kStartEffects) + c.recording + "> key F2\n" + kStopEffects)
            << c.name;
        Lines sent = c.sent;
        sent.push_back("quit");
        EXPECT_EQ(log.stdinLines(), sent) << c.name;
        std::string expectedTrace;
        for (int i = 0; i < c.traces; ++i) expectedTrace += "WindowDeactivate\n";
        EXPECT_EQ(out.text(), expectedTrace) << c.name;
    }
}

TEST_F(PlaybackTest, DeactivationWhileIdleOnlyPrintsTheTrace) {
    startApp();
    CapturedOutput out(1, log.path() + "/stdout");
    app->feedScript("deactivate\nactivate\n");
    out.stop();
    EXPECT_EQ(out.text(), "WindowDeactivate\n");
    EXPECT_EQ(transcript(), "> deactivate\n> activate\n");
    EXPECT_TRUE(platform::displayTimerCalls().empty());
}

// --- The playing screen ---------------------------------------------------------------

// It names the file, says what the probe found and whether the player is paused, and once
// the player's output has ended, that it has ended, with the last line it wrote to its error
// output. Playback itself goes on until the stop key.
// Where the window shows frames, frames that break off end the picture clearly: the screen
// says why, the player is told to quit, and nothing is left running (the fixture). Frames
// that end between two frames leave the last one on show.
TEST_F(PlaybackTest, FramesThatBreakOffEndThePictureWithAReason) {
    const char kWording[] =
        "[LANGUAGE]\nAUDIO = audio\nPLAYING = playing\nENDED = ended\nENDEDWITH = ended: %1\n";
    // Players that write into the FIFO their -vo option names, then go on as told.
    auto player = [](const std::string& frames, const std::string& then) {
        return "#!/bin/sh\n"
               "for a; do [ \"$a\" = -identify ] && exit 0; done\n"
               "for a; do case $a in yuv4mpeg:file=*) v=${a#yuv4mpeg:file=%}; f=${v#*%};; esac; "
               "done\n"
               "printf '" +
               frames + "' >\"$f\"\n" + then;
    };
    const std::string idle = "while IFS= read -r line; do [ \"$line\" = quit ] && exit 0; done\n";
    const std::string header = "YUV4MPEG2 W2 H2 F25:1 Ip A1:1\\n";
    const std::string frame = "FRAME\\nabcdef";
    struct Case {
        const char* what;
        std::string player;
        const char* want;  // in the last status line
        bool shown;        // a frame is on show at the end
    };
    const Case cases[] = {
        {"a player that dies in the middle of a frame",
         player(header + frame + "FRAME\\nab", "kill -SEGV $$\n"),
         "ended: the picture broke off in the middle of a frame", true},
        {"a header with sizes no screen shows", player("YUV4MPEG2 W90000 H90000\\n", idle),
         "ended: the picture's size is beyond what can be shown", false},
        {"bytes that are no frames", player("GIF89a\\n", idle),
         "ended: the picture stream is not one the player writes", false},
        {"two whole frames, then the end", player(header + frame + frame, idle), "\"playing\"",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        startApp("", kWording);
        appDir->write("mplayer", c.player, 0755);
        app->backend().setShowsFrames(true);
        CapturedOutput out(1, log.path() + "/stdout");
        CapturedOutput err(2, log.path() + "/stderr");
        app->window().playFile(QString::fromLocal8Bit(mediaFile().c_str()));
        auto last = [&] {
            std::string lines = statusLines();
            size_t start = lines.rfind("status ", lines.size() - 1);
            return start == std::string::npos ? std::string() : lines.substr(start);
        };
        EXPECT_TRUE(app->serveUntil(
            [&] {
                return last().find(c.want) != std::string::npos &&
                       (app->window().pictureFrame() != nullptr) == c.shown;
            },
            10000))
            << statusLines();
        app->key(Qt::Key_F2);
        err.stop();
        out.stop();
        EXPECT_EQ(app->window().pictureFrame(), nullptr);
    }
}

TEST_F(PlaybackTest, PlayingScreenSaysWhatIsGoingOn) {
    const char kWording[] =
        "[LANGUAGE]\nAUDIO = audio\nEMPTY = empty file\nNOPICTURE = %1: no picture here\n"
        "PLAYING = playing\nPAUSED = paused\n"
        "ENDED = ended\nENDEDWITH = ended: %1\n"
        // The end of a file keeps its screen until the stop key.
        "[PLAYBACK]\nPLAYTHROUGH = off\n";
    // A player that cannot play the file: it complains and ends.
    const char kFailing[] =
        "#!/bin/sh\n"
        "for a; do [ \"$a\" = -identify ] && exit 0; done\n"
        "echo 'cannot open the file' >&2\n"
        "printf 'Exiting... (End of file)\\n\\n' >&2\n"
        "exit 1\n";
    // A player that, unless told not to, complains of the remote control's daemon, then finds
    // nothing to play in an empty file and ends without a word about it.
    const char kComplainsOfItsRemote[] =
        "#!/bin/sh\n"
        "for a; do [ \"$a\" = -identify ] && exit 0; [ \"$a\" = -nolirc ] && quiet=1; done\n"
        "[ -n \"$quiet\" ] || echo 'Failed to open LIRC support.' >&2\n"
        "exit 0\n";
    // Players that stay, as with -idle, after a file played to its end or one they could not
    // open, and say so on their output as the real one does.
    const char kIdleLoop[] = "while IFS= read -r line; do [ \"$line\" = quit ] && exit 0; done\n";
    const std::string kPlaysToTheEnd = std::string(
                                           "#!/bin/sh\n"
                                           "for a; do [ \"$a\" = -identify ] && exit 0; done\n"
                                           "printf 'Playing clip.avi.\\nStarting playback...\\n'\n"
                                           "echo 'Audio output truncated at end.' >&2\n"
                                           "printf 'EOF code: 1  \\n\\n'\n") +
                                       kIdleLoop;
    const std::string kCannotOpen = std::string(
                                        "#!/bin/sh\n"
                                        "for a; do [ \"$a\" = -identify ] && exit 0; done\n"
                                        "printf 'MPlayer\\n\\nPlaying clip.avi.\\n'\n"
                                        "echo 'Failed to open clip.avi.' >&2\n"
                                        "printf '\\n'\n") +
                                    kIdleLoop;
    struct Case {
        const char* what;
        const char* size;        // what the probe finds, null for nothing
        const char* player;      // the player's script, null for the fake one, "" for none
        const char* script;      // keys while playing
        std::string want;        // every status line, in order
        bool empty = false;      // the file has no bytes
        bool noDisplay = false;  // no display is named (and there is no frame buffer)
    };
    const std::string head = "status \"clip.avi\" ";
    const Lines kNoVideo = {"-vo", "null"};
    const Case cases[] = {
        {"a video, paused and resumed", "720x576", nullptr, "key F26\nkey F26\n",
         head + "\"720x576\" \"playing\"\n" + head + "\"720x576\" \"paused\"\n" + head +
             "\"720x576\" \"playing\"\n"},
        {"a sound file, paused by deactivation", nullptr, nullptr, "deactivate\nactivate\n",
         head + "\"audio\" \"playing\"\n" + head + "\"audio\" \"paused\"\n" + head +
             "\"audio\" \"playing\"\n"},
        {"a player that cannot play the file", nullptr, kFailing, "",
         head + "\"audio\" \"playing\"\n" + head +
             "\"audio\" \"ended: Exiting... (End of file)\"\n"},
        {"a file played to its end: what the player said is no news", nullptr,
         kPlaysToTheEnd.c_str(), "key F26\n",
         // the pause key after the end plays it again
         head + "\"audio\" \"playing\"\n" + head + "\"audio\" \"ended\"\n" + head +
             "\"audio\" \"playing\"\n"},
        {"a file the player cannot open, the player staying", nullptr, kCannotOpen.c_str(), "",
         head + "\"audio\" \"playing\"\n" + head +
             "\"audio\" \"ended: Failed to open clip.avi.\"\n"},
        {"no player at all", nullptr, "", "",
         head + "\"audio\" \"playing\"\n" + head + "\"audio\" \"ended: "},
        // Said as what it is; the player's warnings of what it does not need (the remote
        // control's daemon) are not asked for, so none shows as the reason.
        {"an empty file", nullptr, kComplainsOfItsRemote, "",
         head + "\"empty file\" \"playing\"\n" + head + "\"empty file\" \"ended\"\n", true},
        // Nowhere for its picture: the sound plays alone, and the screen says so.
        {"a video with nowhere to show its picture", "720x576", nullptr, "",
         head + "\"720x576: no picture here\" \"playing\"\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        startApp("", kWording);
        if (c.player && !*c.player) std::remove((appDir->path() + "mplayer").c_str());
        if (c.player && *c.player) appDir->write("mplayer", c.player, 0755);
        std::unique_ptr<ScopedEnv> size;
        if (c.size) size = std::make_unique<ScopedEnv>("FAKE_PLAYER_SIZE", c.size);
        std::unique_ptr<ScopedEnv> noWayland;
        if (c.noDisplay) {
            display.reset();  // the fixture's name goes first, then none is named
            display = std::make_unique<ScopedEnv>("DISPLAY", "");
            noWayland = std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", "");
        }
        CapturedOutput out(1, log.path() + "/stdout");
        CapturedOutput err(2, log.path() + "/stderr");
        if (c.player) {
            app->window().playFile(QString::fromLocal8Bit(mediaFile("clip.avi", c.empty).c_str()));
            EXPECT_TRUE(app->serveUntil(
                [&] { return statusLines().find("ended") != std::string::npos; }, 10000));
        } else {
            play(mediaFile());
        }
        app->feedScript(c.script);
        EXPECT_TRUE(app->window().isFullScreenMode()) << "only the stop key ends playback";
        std::string seen = statusLines();
        app->key(Qt::Key_F2);
        err.stop();
        out.stop();
        EXPECT_EQ(seen.substr(0, c.want.size()), c.want) << seen;
        if (c.size) {
            const Lines argv = log.playArgv();
            const bool toNowhere = std::search(argv.begin(), argv.end(), kNoVideo.begin(),
                                               kNoVideo.end()) != argv.end();
            EXPECT_EQ(toNowhere, c.noDisplay) << "the picture's output";
        }
        display.reset();
        display = std::make_unique<ScopedEnv>("DISPLAY", ":0");
        EXPECT_TRUE(app->window().statusLines().empty());
        // The player's error output still reaches the program's own (the log).
        if (c.player && *c.player && c.player != kComplainsOfItsRemote) {
            EXPECT_NE(err.text().find(c.player == kFailing ? "cannot open the file\n" : "\n"),
                      std::string::npos)
                << err.text();
        }
    }
}

// --- The clock ------------------------------------------------------------------------

// The time shows as the player answers, asked about once a second in the form that keeps a
// pause; while paused nothing is asked.
TEST_F(PlaybackTest, TheTimeShowsAsThePlayerAnswersAndIsNotAskedWhilePaused) {
    ScopedEnv length("FAKE_PLAYER_LENGTH", "3725.4");
    ScopedEnv position("FAKE_PLAYER_POSITION", "61.9");
    startApp();
    play(mediaFile("talk.ogg"));
    ZFileSelectDialog& window = app->window();
    // The probe's length until the player says.
    EXPECT_EQ(window.playingTimeText().utf8(), "0:00 / 1:02:05");
    ASSERT_TRUE(app->serveUntil([&] { return window.playingPosition() > 0; }, 5000));
    EXPECT_EQ(window.playingTimeText().utf8(), "1:01 / 1:02:05");
    EXPECT_DOUBLE_EQ(window.playingPosition(), 61.9);
    for (const std::string& q : log.queries())
        EXPECT_EQ(q.rfind("pausing_keep_force get_time_", 0), 0u) << q;

    // Once the player has said the length, only the position is asked.
    ASSERT_TRUE(app->serveUntil(
        [&] {
            const Lines q = log.queries();
            return q.size() >= 2 && q[q.size() - 1] == q[q.size() - 2];
        },
        5000));
    app->key(Qt::Key_F26);
    // The one question where it stopped, right after the pause (the player has said the
    // length, so that is not asked again), then none.
    ASSERT_TRUE(app->serveUntil(
        [&] {
            const Lines all = splitAt(log.read("stdin"), '\n');
            return all.size() >= 2 && all[all.size() - 2] == "pause" &&
                   all.back() == "pausing_keep_force get_time_pos";
        },
        2000));
    const size_t asked = log.queries().size();
    // Paused, no timer is left to wake the loop, so nothing can ask: the clock's tick is off,
    // not merely late.
    app->serveFor(0);
    EXPECT_EQ(QTimer::msUntilNext(), -1) << "a timer runs while paused";
    EXPECT_EQ(log.queries().size(), asked) << "asked while paused";
    app->key(Qt::Key_F26);
    ASSERT_TRUE(app->serveUntil([&] { return log.queries().size() > asked; }, 3000));
    app->key(Qt::Key_F2);
    EXPECT_TRUE(window.playingTimeText().isEmpty());
    EXPECT_EQ(log.stdinLines(), (Lines{"pause", "pause", "quit"}));
}

// Mute and the volume keys say the volume for a moment.
TEST_F(PlaybackTest, TheVolumeShowsForAMomentWhenChanged) {
    startApp("", "[LANGUAGE]\nVOLUME = volume %1%\nMUTED = sound off\n");
    play(mediaFile("song.ogg"));
    ZFileSelectDialog& window = app->window();
    app->key(Qt::Key_Prior);
    ASSERT_TRUE(app->serveUntil([&] { return !window.playingNote().isEmpty(); }, 2000));
    EXPECT_EQ(window.playingNote().utf8(), "volume 50%");
    app->key(Qt::Key_VolumeMute);
    ASSERT_TRUE(app->serveUntil([&] { return window.playingNote().utf8() == "sound off"; }, 2000));
    ASSERT_TRUE(app->serveUntil([&] { return window.playingNote().isEmpty(); }, 5000));
    app->key(Qt::Key_F2);
    EXPECT_EQ(log.stdinLines(), (Lines{"volume 1", "mute", "quit"}));
}

// --- Moving through the folder --------------------------------------------------------

class FolderPlaybackTest : public PlaybackTest {
  protected:
    // A folder of files, listed, and the first (or the named one) chosen in the list.
    void startInFolder(const std::vector<std::string>& names, const std::string& settings = "") {
        startApp("", settings);
        for (const std::string& name : names) mediaFile(name);
        app->window().listDirectory(QString::fromLocal8Bit(mediaDir.c_str()));
    }
    void choose(const std::string& name) {
        ZListBox& list = app->list();
        for (int row = 0; row < list.count(); ++row)
            if (list.text(row).utf8() == name) {
                int started = countOf(log.runs(), "play");
                list.chooseRow(row);
                ASSERT_TRUE(
                    app->serveUntil([&] { return countOf(log.runs(), "play") > started; }, 10000));
                return;
            }
        FAIL() << name << " is not listed";
    }
    // Waits until the player has been started n times in all.
    bool plays(int n) {
        return app->serveUntil([&] { return countOf(log.runs(), "play") >= n; }, 10000) &&
               countOf(log.runs(), "play") == n;
    }
    bool replayShown() {
        return app->serveUntil(
            [&] { return app->window().playingLeftKey().text.utf8() == "Replay"; }, 10000);
    }
    std::string playing() const {
        return app->window().statusLines().empty() ? "" : app->window().statusLines()[0].utf8();
    }
    std::string current() const { return app->list().text(app->list().currentItem()).utf8(); }
    // The files the player was started on, in order.
    Lines played() const {
        Lines files;
        for (const std::string& line : splitAt(log.read("player.log"), '\n'))
            if (line.rfind("play ", 0) == 0) files.push_back(line.substr(line.rfind('/') + 1));
        return files;
    }
};

TEST_F(FolderPlaybackTest, NextAndPreviousStepThroughTheFolderFilesInItsOrder) {
    startInFolder({"b.ogg", "a.ogg", "c.ogg"});
    mkdir((mediaDir + "/sub").c_str(), 0755);
    app->window().listDirectory(QString::fromLocal8Bit(mediaDir.c_str()));
    choose("a.ogg");
    const std::vector<std::pair<int, std::string>> steps = {
        {Qt::Key_MediaNext, "b.ogg"}, {Qt::Key_MediaNext, "c.ogg"},
        {Qt::Key_MediaNext, "c.ogg"},  // the last: nothing further
        {Qt::Key_MediaPrev, "b.ogg"}, {Qt::Key_MediaPrev, "a.ogg"},
        {Qt::Key_MediaPrev, "a.ogg"},  // the first: the folder "sub" is no file
    };
    for (const auto& step : steps) {
        app->key(step.first);
        EXPECT_EQ(playing(), step.second);
        EXPECT_TRUE(app->window().isFullScreenMode());
    }
    app->key(Qt::Key_F2);
    EXPECT_EQ(played(), (Lines{"a.ogg", "b.ogg", "c.ogg", "b.ogg", "a.ogg"}));
    // Every player but the last was told to quit before the next began; the last by the stop.
    EXPECT_EQ(countOf(log.runs(), "quit"), 5);
    EXPECT_FALSE(log.playerExists());
    EXPECT_EQ(current(), "a.ogg");
}

// At the end of a file the settings say what comes: by default a folder of sound files plays
// through and a video's end stays on show; at the folder's end the list comes back with the
// cursor on the file last played.
TEST_F(FolderPlaybackTest, TheEndOfAFilePlaysThroughAsTheSettingsSay) {
    struct Case {
        const char* setting;  // PLAYTHROUGH, null for none
        const char* size;     // what the probe finds; null: a sound file
        Lines played;         // after choosing the first file
        bool listBack;
    };
    const Case cases[] = {
        {nullptr, nullptr, {"1.ogg", "2.ogg", "3.ogg"}, true},
        {nullptr, "320x240", {"1.ogg"}, false},
        {"sound", nullptr, {"1.ogg", "2.ogg", "3.ogg"}, true},
        {"all", "320x240", {"1.ogg", "2.ogg", "3.ogg"}, true},
        {"off", nullptr, {"1.ogg"}, false},
    };
    ScopedEnv mode("FAKE_PLAYER_MODE", "plays-to-end");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "default");
        SCOPED_TRACE(c.size ? c.size : "sound");
        std::remove((log.path() + "/player.log").c_str());
        std::unique_ptr<ScopedEnv> size;
        if (c.size) size = std::make_unique<ScopedEnv>("FAKE_PLAYER_SIZE", c.size);
        app.reset();
        startInFolder(
            {"1.ogg", "2.ogg", "3.ogg"},
            std::string("[LANGUAGE]\nCONTROL_REPLAY = Replay\n") +
                (c.setting ? std::string("[PLAYBACK]\nPLAYTHROUGH = ") + c.setting + "\n" : ""));
        choose("1.ogg");
        if (c.listBack) {
            ASSERT_TRUE(app->serveUntil([&] { return app->list().isVisible(); }, 10000));
            EXPECT_EQ(current(), "3.ogg");
        } else {
            ASSERT_TRUE(replayShown());
            app->serveFor(200);
            EXPECT_TRUE(app->window().isFullScreenMode());
            app->key(Qt::Key_F2);
        }
        EXPECT_EQ(played(), c.played);
        EXPECT_FALSE(log.playerExists());
    }
}

// The end is no dead end: Replay in place of Pause, the way back to the list, and seeking back
// plays the file again from there.
TEST_F(FolderPlaybackTest, AfterTheEndReplayAndSeekingBackPlayAgain) {
    ScopedEnv mode("FAKE_PLAYER_MODE", "plays-to-end");
    ScopedEnv length("FAKE_PLAYER_LENGTH", "100");
    startInFolder({"clip.avi"},
                  "[PLAYBACK]\nPLAYTHROUGH = off\n[LANGUAGE]\nCONTROL_PAUSE = Pause\n"
                  "CONTROL_REPLAY = Replay\nCONTROL_STOP = Stop\nCONTROL_LIST = List\n");
    choose("clip.avi");
    ZFileSelectDialog& window = app->window();
    ASSERT_TRUE(replayShown());
    EXPECT_EQ(window.playingRightKey().text.utf8(), "List");
    EXPECT_FALSE(window.playsOn()) << "at the end the controls stay";
    // Seeking on past the end does nothing; seeking back starts it again 30 s before its end.
    app->key(Qt::Key_Right);
    app->serveFor(100);
    EXPECT_EQ(countOf(log.runs(), "play"), 1);
    app->key(Qt::Key_Left);
    ASSERT_TRUE(plays(2));
    Lines argv = log.playArgv();
    ASSERT_GE(argv.size(), 3u);
    EXPECT_EQ(Lines(argv.end() - 3, argv.end() - 1), (Lines{"-ss", "70"}));
    ASSERT_TRUE(replayShown());
    // Replay: from the beginning.
    app->key(window.playingLeftKey().key);
    ASSERT_TRUE(plays(3));
    EXPECT_EQ(countOf(log.playArgv(), "-ss"), 0);
    app->key(window.playingRightKey().key);
    EXPECT_TRUE(app->list().isVisible());
    EXPECT_EQ(log.stdinLines(), (Lines{"quit", "quit", "quit"}));
}

// A seek bar's tap or drag: a point of the file, by its length; after the end, the file
// plays again from there.
TEST_F(FolderPlaybackTest, TheSeekBarPlaysFromItsPoint) {
    ScopedEnv length("FAKE_PLAYER_LENGTH", "200");
    startInFolder({"talk.ogg"},
                  "[PLAYBACK]\nPLAYTHROUGH = off\n[LANGUAGE]\nCONTROL_REPLAY = Replay\n");
    choose("talk.ogg");
    app->feedScript("seek 250\nseek 1200\n");
    {
        ScopedEnv mode("FAKE_PLAYER_MODE", "plays-to-end");
        app->key(Qt::Key_Home);
        ASSERT_TRUE(plays(2));
        ASSERT_TRUE(replayShown());
        app->feedScript("seek 500\n");
        ASSERT_TRUE(plays(3));
    }
    const Lines argv = log.playArgv();
    ASSERT_GE(argv.size(), 3u);
    EXPECT_EQ(Lines(argv.end() - 3, argv.end() - 1), (Lines{"-ss", "100"}));
    app->key(Qt::Key_F2);
    EXPECT_EQ(log.stdinLines(), (Lines{"seek 50 2", "seek 200 2", "quit", "quit", "quit"}));
}

// A finger holding the seek bar: the time and the bar show where it points, whatever the
// clock hears meanwhile, and the player is told nothing until it lets go; then one seek.
TEST_F(FolderPlaybackTest, AHeldSeekBarShowsWhereItPointsAndSeeksOnceWhereItIsLetGo) {
    ScopedEnv length("FAKE_PLAYER_LENGTH", "200");
    ScopedEnv position("FAKE_PLAYER_POSITION", "10");
    startInFolder({"talk.ogg"});
    choose("talk.ogg");
    ZFileSelectDialog& window = app->window();
    ASSERT_TRUE(
        app->serveUntil([&] { return window.playingTimeText().utf8() == "0:10 / 3:20"; }, 5000))
        << window.playingTimeText().utf8();
    app->feedScript("seek-show 250\nseek-show 1200\nseek-show 750\n");
    EXPECT_EQ(window.playingTimeText().utf8(), "2:30 / 3:20");
    EXPECT_DOUBLE_EQ(window.playingPosition(), 150);
    // The clock's next answer (the player is still at 0:10) does not take the point away.
    const size_t asked = log.queries().size();
    ASSERT_TRUE(app->serveUntil([&] { return log.queries().size() > asked + 1; }, 5000));
    app->feedScript("wait 100\n");
    EXPECT_EQ(window.playingTimeText().utf8(), "2:30 / 3:20");
    EXPECT_EQ(log.stdinLines(), Lines{}) << "sought before the finger let go";
    app->feedScript("seek 750\n");
    EXPECT_TRUE(app->serveUntil([&] { return !log.stdinLines().empty(); }, 5000));
    // Let go, the time is the player's again.
    ASSERT_TRUE(
        app->serveUntil([&] { return window.playingTimeText().utf8() == "0:10 / 3:20"; }, 5000))
        << window.playingTimeText().utf8();
    app->key(Qt::Key_F2);
    EXPECT_EQ(log.stdinLines(), (Lines{"seek 150 2", "quit"}));
}

// --- Resume ---------------------------------------------------------------------------

// A video, or a sound longer than 20 minutes, opened again starts where it was stopped; the
// control "from the start" starts it afresh. The list is in the user's state folder.
TEST_F(FolderPlaybackTest, AVideoOrALongSoundResumesWhereItWasStopped) {
    struct Case {
        const char* name;
        const char* size;
        const char* length;
        bool resumes;
    };
    const Case cases[] = {
        {"clip.avi", "320x240", "60", true},
        {"talk.ogg", nullptr, "1500", true},
        {"song.ogg", nullptr, "240", false},
    };
    ScopedEnv position("FAKE_PLAYER_POSITION", "42.5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScopedEnv> size;
        if (c.size) size = std::make_unique<ScopedEnv>("FAKE_PLAYER_SIZE", c.size);
        ScopedEnv length("FAKE_PLAYER_LENGTH", c.length);
        app.reset();
        std::remove((log.path() + "/runs").c_str());
        startInFolder({c.name});
        choose(c.name);
        ASSERT_TRUE(app->serveUntil([&] { return app->window().playingPosition() == 42.5; }, 5000));
        app->key(Qt::Key_F2);
        choose(c.name);
        Lines argv = log.playArgv();
        bool ss = std::find(argv.begin(), argv.end(), "-ss") != argv.end();
        EXPECT_EQ(ss, c.resumes);
        if (c.resumes) {
            EXPECT_EQ(*(std::find(argv.begin(), argv.end(), "-ss") + 1), "42");
            // From the start: no -ss.
            app->key(Qt::Key_Home);
            ASSERT_TRUE(plays(3));
            EXPECT_EQ(countOf(log.playArgv(), "-ss"), 0);
        }
        app->key(Qt::Key_F2);
        const std::string list =
            readFile(std::string(std::getenv("XDG_STATE_HOME")) + "/ombrivane/positions");
        EXPECT_EQ(list.find("42 " + mediaDir + "/" + c.name + "\n") != std::string::npos, c.resumes)
            << list;
    }
}

// --- Failed starts --------------------------------------------------------------------

TEST_F(PlaybackTest, WithoutAPipeTheWindowStaysInTheListAndSaysWhy) {
    startApp("", "[LANGUAGE]\nERROR = Error\nCANNOTPLAY = cannot start the player for %1: %2\n");
    std::string path = mediaFile();
    // The sanitizers' type check reads an object's type through a pipe the first time it
    // meets that type, and there will be no descriptor for one: a message shown once before
    // lets it know the dialog's type already.
    app->backend().answer(0);
    ZMessageDlg(QString("Error"), QString(), 2, 0, &app->window(), nullptr, true, 0).exec();
    app->backend().clearTranscript();
    // No descriptor left to give: the probe and the pipe both fail.
    rlimit saved;
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
    app->backend().answer(0);
    app->window().playFile(QString::fromLocal8Bit(path.c_str()));
    for (int fd : filler) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);

    // No full screen, no display time-out, no operating point: the list and a message.
    EXPECT_EQ(transcript(), "dialog ZMessageDlg \"Error\" \"cannot start the player for " + path +
                                ": Too many open files\"\n> answer 0\ndialog close 1\n");
    EXPECT_TRUE(platform::displayTimerCalls().empty());
    EXPECT_TRUE(app->list().isVisible());
    EXPECT_FALSE(app->window().isFullScreenMode());
    EXPECT_EQ(log.read("runs"), "");
    // Idle: keys do nothing.
    app->backend().clearTranscript();
    app->feedScript("key F26\ndeactivate\nactivate\nkey F2\n");
    EXPECT_EQ(transcript(), "> key F26\n> deactivate\n> activate\n> key F2\n");
    EXPECT_TRUE(platform::displayTimerCalls().empty());
}

TEST_F(PlaybackTest, AMissingPlayerIsWrittenToWithoutHarmAndStopRestoresTheWindow) {
    startApp();
    std::remove((appDir->path() + "mplayer").c_str());
    app->window().playFile(QString::fromLocal8Bit(mediaFile().c_str()));
    // Let the shell find nothing and end; commands then meet a closed socket.
    app->serveFor(300);
    app->backend().clearTranscript();
    app->feedScript("key Left\nkey F26\ndeactivate\nactivate\nkey F1\nkey F2\n");
    EXPECT_EQ(transcript(), std::string("> key Left\n"
                                        "> key F26\ndisplay-timer 0 -1\n"
                                        "> deactivate\n> activate\n"
                                        "> key F1\ndisplay-timer 0 0\n"
                                        "> key F2\n") +
                                kStopEffects);
}

// --- The operating point --------------------------------------------------------------

TEST_F(PlaybackTest, HighSpeedModeRaisesBeforeThePlayerAndRestoresAfterTheDisplay) {
    startApp("", "[HiSpeedMode]\nEnabled = true\n");
    std::string runs = log.path() + "/runs";
    std::string opFile = log.path() + "/op";
    {
        FILE* f = std::fopen(opFile.c_str(), "w");
        std::fputs("416\n", f);
        std::fclose(f);
    }
    // Each device call says which player runs there had been by then: the raise comes after
    // the probe and before the player starts, so that the player does not start slow; the
    // restore after its quit.
    auto runsSoFar = [runs] {
        std::string text;
        for (const std::string& run : splitAt(readFile(runs), '\n'))
            text += (text.empty() ? "" : ",") + run;
        return text;
    };
    device::deviceIo().run = [runsSoFar](const char* command) {
        platform::note(std::string("device run ") + command + " | " + runsSoFar());
    };
    device::deviceIo().present = [](const char*) { return true; };
    device::deviceIo().open = [runsSoFar, opFile](const char* path) {
        platform::note(std::string("device open ") + path + " | " + runsSoFar());
        return std::fopen(opFile.c_str(), "r");
    };
    play(mediaFile());
    app->key(Qt::Key_F2);
    EXPECT_EQ(transcript(),
              "device open /sys/mpm/op | probe\n"
              "device run /usr/bin/pmtool -d 0 | probe\n"
              "device run echo 532 >/sys/mpm/op | probe\n" +
                  std::string(kStartEffects) + "> key F2\n" + kStopEffects +
                  "device run /usr/bin/pmtool -d 0 | probe,play,quit\n"
                  "device run echo 416 >/sys/mpm/op | probe,play,quit\n");
}

TEST_F(PlaybackTest, WithoutHighSpeedModeTheDeviceIsNotTouched) {
    startApp("", "[HiSpeedMode]\nEnabled = false\n");
    play(mediaFile());
    app->key(Qt::Key_F26);
    app->key(Qt::Key_F2);
    EXPECT_EQ(transcript().find("device"), std::string::npos) << transcript();
}

// --- Players that misbehave -----------------------------------------------------------

// Whatever the player does, the stop key is back at the list within a second.
TEST_F(PlaybackTest, APlayerThatIgnoresQuitOrIsStoppedIsEndedWithinASecond) {
    struct Case {
        const char* mode;
        Lines runs;  // what the player noted
    };
    const Case cases[] = {
        // Stopped, it would take neither "quit" nor SIGTERM: continued, it quits.
        {"stopped", {"probe", "play", "stopped", "quit"}},
        // Deaf to "quit" and, once its input has ended, to SIGTERM: only the kill ends it.
        {"ignore-quit", {"probe", "play", "eof"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::remove((log.path() + "/runs").c_str());
        std::remove((log.path() + "/stdin").c_str());
        ScopedEnv mode("FAKE_PLAYER_MODE", c.mode);
        startApp();
        play(mediaFile());
        // The player has come as far as it goes by itself (for "stopped": it is stopped).
        auto state = [&] {
            std::string pid = log.read("play-pid");
            pid = pid.substr(0, pid.find('\n'));
            std::string stat = readFile("/proc/" + pid + "/stat");
            size_t paren = stat.rfind(')');
            return paren == std::string::npos || paren + 2 >= stat.size() ? '?' : stat[paren + 2];
        };
        ASSERT_TRUE(app->serveUntil(
            [&] {
                return log.runs().size() == c.runs.size() - 1 &&
                       (c.runs[2] != "stopped" || state() == 'T');
            },
            10000));
        auto start = std::chrono::steady_clock::now();
        app->key(Qt::Key_F2);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took,
                  std::chrono::milliseconds(std::getenv("OMBRIVANE_TEST_EMULATOR") ? 3000 : 1000));
        EXPECT_FALSE(log.playerExists()) << "the player outlived its shell";
        EXPECT_EQ(log.stdinLines(), (Lines{"quit"}));
        EXPECT_EQ(log.runs(), c.runs);
        EXPECT_TRUE(app->window().contentWidget()->isVisible());
    }
}

TEST_F(PlaybackTest, AChattyPlayerKeepsReadingCommands) {
    ScopedEnv mode("FAKE_PLAYER_MODE", "chatty");
    startApp();
    play(mediaFile());
    // Undrained, the player would block on its full socket long before 100 MB.
    ASSERT_TRUE(app->serveUntil(
        [&] { return log.read("runs").find("chatted") != std::string::npos; }, 120000));
    app->key(Qt::Key_Left);
    app->key(Qt::Key_F1);
    app->key(Qt::Key_F2);
    EXPECT_EQ(log.stdinLines(), (Lines{"seek -30", "osd", "quit"}));
    EXPECT_EQ(log.runs(), (Lines{"probe", "play", "chatted", "quit"}));
}

// --- Ending the program during playback -----------------------------------------------

TEST_F(PlaybackTest, EndingTheProgramWhilePlayingStopsThePlayerFirst) {
    struct Case {
        const char* name;
        const char* script;  // then the script runs out
        int signo;           // raised before the loop runs, 0 for none
    };
    const Case cases[] = {
        {"scripted terminate", "key F26\nterminate\n", 0},
        {"end of input", "key F26\n", 0},
        {"SIGTERM", "", SIGTERM},
        {"SIGHUP", "", SIGHUP},
        {"SIGINT", "", SIGINT},
    };
    for (const Case& c : cases) {
        std::remove((log.path() + "/runs").c_str());
        std::remove((log.path() + "/stdin").c_str());
        startApp();
        play(mediaFile());
        // Forget the directory the settings named, so that only the quit can store it.
        appDir->writeSettings("[FILESELECT]\n");
        app->backend().clearTranscript();
        ASSERT_TRUE(app->backend().loadScript(c.script));
        if (c.signo) raise(c.signo);
        EXPECT_EQ(app->app().exec(), 0) << c.name;
        EXPECT_EQ(log.runs(), (Lines{"probe", "play", "quit"})) << c.name;
        EXPECT_FALSE(log.playerExists()) << c.name;
        std::string recorded = transcript();
        EXPECT_NE(recorded.find(kStopEffects), std::string::npos) << c.name << "\n" << recorded;
        EXPECT_NE(readFile(appDir->settingsFile()).find("LASTDIR = " + mediaDir), std::string::npos)
            << c.name;
        app.reset();
    }
}

// A request to end the program while the probe runs: the probe is ended, nothing starts,
// and the program quits as from the list.
TEST_F(PlaybackTest, ATerminationRequestDuringTheProbeStartsNothingAndQuits) {
    for (const char* signal : {"TERM", "INT"}) {
        SCOPED_TRACE(signal);
        std::remove((log.path() + "/runs").c_str());
        startApp();
        ScopedEnv asks("FAKE_PLAYER_PROBE_SIGNAL", signal);
        app->window().playFile(QString::fromLocal8Bit(mediaFile().c_str()));
        EXPECT_TRUE(app->window().contentWidget()->isVisible());
        ASSERT_TRUE(app->backend().loadScript(""));
        EXPECT_EQ(app->app().exec(), 0);
        EXPECT_EQ(log.runs(), (Lines{"probe"}));
        EXPECT_EQ(transcript().find("full-screen true"), std::string::npos) << transcript();
        EXPECT_NE(readFile(appDir->settingsFile()).find("LASTDIR = " + mediaDir),
                  std::string::npos);
        app.reset();
    }
}

}  // namespace
