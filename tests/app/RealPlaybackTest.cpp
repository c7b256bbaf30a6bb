// Playback with the player installed on the system, on a clip the test writes itself.
// The player gets a private configuration without video or sound output.
#include "ZFileSelectDialog.h"  // the module under test

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/HeadlessApp.h"
#include "support/HygieneTest.h"
#include "support/MediaFiles.h"
#include "support/ProcessCheck.h"
#include "support/Scoped.h"

namespace {

using testsupport::AppDir;
using testsupport::descendantsNamed;
using testsupport::HeadlessApp;
using testsupport::ProcessHygieneTest;
using testsupport::readFile;
using testsupport::ScopedEnv;

const char kPlayer[] = "/usr/bin/mplayer";

// Where process pid stands in the file at path, or -1 when it does not have it open.
long filePosition(pid_t pid, const std::string& path) {
    for (const auto& [fd, target] : testsupport::openDescriptors(std::to_string(pid))) {
        if (target != path) continue;
        std::string info =
            readFile("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
        return std::atol(info.c_str() + info.find("pos:") + 4);
    }
    return -1;
}

class RealPlaybackTest : public ProcessHygieneTest {
  protected:
    void SetUp() override {
        if (access(kPlayer, X_OK) != 0) GTEST_SKIP() << kPlayer << " is not installed";
        ProcessHygieneTest::SetUp();
        home = std::make_unique<ScopedEnv>("HOME", appDir.scratch());
        // A display is named, as on a desktop; the player's own settings send its picture
        // nowhere all the same.
        display = std::make_unique<ScopedEnv>("DISPLAY", ":0");
        mkdir((appDir.path() + ".mplayer").c_str(), 0755);
        appDir.write(".mplayer/config", "vo=null\nao=null\n");
        clip = appDir.write("clip.y4m", testsupport::yuv4mpegClip(50));  // two seconds
    }
    void TearDown() override {
        app.reset();
        if (!IsSkipped()) ProcessHygieneTest::TearDown();
    }

    void startApp() {
        appDir.writeSettings("[FILESELECT]\nLASTDIR = " + appDir.scratch() +
                             "\n[PLAYBACK]\nPLAYTHROUGH = off\n");
        app = std::make_unique<HeadlessApp>(appDir.program());
    }

    // Plays the clip and waits until the player has it open and is under way.
    void playClip() {
        app->window().playFile(QString::fromLocal8Bit(clip.c_str()));
        ASSERT_TRUE(app->serveUntil(
            [&] {
                // The one that reads the clip (a wrapper script may carry the name too).
                for (pid_t p : descendantsNamed("mplayer")) {
                    player = p;
                    if (filePosition(p, clip) > 0) return true;
                }
                return false;
            },
            20000));
    }

    bool playerAlive() const {
        std::vector<pid_t> players = descendantsNamed("mplayer");
        return std::find(players.begin(), players.end(), player) != players.end();
    }

    AppDir appDir;
    std::unique_ptr<ScopedEnv> home, display;
    std::string clip;
    std::unique_ptr<HeadlessApp> app;
    pid_t player = 0;
};

TEST_F(RealPlaybackTest, KeysReachThePlayerDeactivationPausesItAndStopEndsIt) {
    appDir.linkPlayer(kPlayer);
    startApp();
    playClip();

    // Paused, the player stops reading the clip; activated, it reads on.
    app->feed({InputEvent::Deactivate});
    app->serveFor(500);
    long paused = filePosition(player, clip);
    app->serveFor(500);
    EXPECT_EQ(filePosition(player, clip), paused);
    app->feed({InputEvent::Activate});
    EXPECT_TRUE(app->serveUntil([&] { return filePosition(player, clip) != paused; }, 5000));

    // The clip may have played to its end by now: a seek back then plays it again in a
    // player of its own, so a player runs, not necessarily the first.
    for (int code : {Qt::Key_F26, Qt::Key_F26, Qt::Key_Left, Qt::Key_Right, Qt::Key_F1,
                     Qt::Key_Prior, Qt::Key_Next, Qt::Key_F28, Qt::Key_F29}) {
        app->key(code);
        app->serveFor(50);
        EXPECT_EQ(descendantsNamed("mplayer").size(), 1u) << "after key 0x" << std::hex << code;
    }
    app->key(Qt::Key_F2);
    EXPECT_TRUE(descendantsNamed("mplayer").empty());
    EXPECT_TRUE(app->window().contentWidget()->isVisible());
}

TEST_F(RealPlaybackTest, TheStopKeyEndsThePlayerWithExitStatusZero) {
    // A wrapper that notes the player's exit status; the probe goes straight through.
    std::string status = appDir.scratch() + "/status";
    appDir.write("mplayer",
                 "#!/bin/sh\n"
                 "case \" $* \" in *\" -identify \"*) exec " +
                     std::string(kPlayer) + " \"$@\" ;; esac\n" + kPlayer + " \"$@\"\necho $? > '" +
                     status + "'\n",
                 0755);
    startApp();
    playClip();
    app->key(Qt::Key_F2);
    EXPECT_EQ(readFile(status), "0\n");
    EXPECT_TRUE(descendantsNamed("mplayer").empty());
}

TEST_F(RealPlaybackTest, EndingTheProgramDuringPlaybackLeavesNoPlayer) {
    appDir.linkPlayer(kPlayer);
    startApp();
    playClip();
    ASSERT_TRUE(app->backend().loadScript("key F26\nterminate\n"));
    EXPECT_EQ(app->app().exec(), 0);
    EXPECT_TRUE(descendantsNamed("mplayer").empty());
    EXPECT_EQ(kill(player, 0), -1);
}

// --- Real media, each format ------------------------------------------------------------

// The playing screen's status as one line: "name | picture | state".
std::string statusOf(ZFileSelectDialog& window) {
    std::string out;
    for (const QString& line : window.statusLines())
        out += (out.empty() ? "" : " | ") + line.local8Bit();
    return out;
}

// A test of the build's test media on the real player, linked beside the program.
class RealMediaPlaybackTest : public RealPlaybackTest {
  protected:
    void SetUp() override {
        if (!testsupport::haveRealMedia()) GTEST_SKIP() << "no real media (ffmpeg is missing)";
        RealPlaybackTest::SetUp();
        if (IsSkipped()) return;
        appDir.linkPlayer(kPlayer);
    }
};

class RealMediaTest : public RealMediaPlaybackTest,
                      public ::testing::WithParamInterface<testsupport::RealMedia> {
  protected:
    void SetUp() override {
        RealMediaPlaybackTest::SetUp();
        if (IsSkipped()) return;
        appDir.writeSettings(
            "[LANGUAGE]\nAUDIO = audio\nPLAYING = playing\nPAUSED = paused\n"
            "ENDED = ended\nENDEDWITH = ended: %1\n[PLAYBACK]\nPLAYTHROUGH = off\n");
        app = std::make_unique<HeadlessApp>(appDir.program());
    }
};

// Each file shows what the probe found, then, once the player is through it (a long one
// after a seek past its end), that it has ended, while the player waits for the stop key.
TEST_P(RealMediaTest, TheScreenSaysTheSizeThenTheEnd) {
    const testsupport::RealMedia& m = GetParam();
    std::string path = testsupport::realMediaPath(m.name);
    std::string picture =
        m.width ? std::to_string(m.width) + "x" + std::to_string(m.height) : std::string("audio");
    std::string head = std::string(m.name) + " | " + picture + " | ";
    app->window().playFile(QString::fromLocal8Bit(path.c_str()));
    EXPECT_EQ(statusOf(app->window()), head + "playing");
    if (m.seconds > 10) {
        ASSERT_TRUE(app->serveUntil([&] { return !descendantsNamed("mplayer").empty(); }, 10000));
        app->key(Qt::Key_F29);
    }
    EXPECT_TRUE(app->serveUntil([&] { return statusOf(app->window()) == head + "ended"; }, 20000))
        << statusOf(app->window());
    EXPECT_FALSE(descendantsNamed("mplayer").empty()) << "the player waits for the stop key";
    EXPECT_TRUE(app->window().isFullScreenMode());
    app->key(Qt::Key_F2);
    EXPECT_TRUE(descendantsNamed("mplayer").empty());
    EXPECT_TRUE(app->window().contentWidget()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Formats, RealMediaTest, ::testing::ValuesIn(testsupport::realMedia()),
                         [](const ::testing::TestParamInfo<testsupport::RealMedia>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// What the player cannot play ends at once with its reason, and still waits for the stop key.
TEST_F(RealPlaybackTest, WhatThePlayerCannotPlayEndsWithItsReason) {
    appDir.linkPlayer(kPlayer);
    appDir.writeSettings(
        "[LANGUAGE]\nENDED = ended\nENDEDWITH = ended: %1\n[PLAYBACK]\nPLAYTHROUGH = off\n");
    app = std::make_unique<HeadlessApp>(appDir.program());
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"text", "not a picture, not a sound\n"},
        {"a cut-off clip", testsupport::yuv4mpegClip(1).substr(0, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = appDir.write("broken.avi", c.bytes);
        app->window().playFile(QString::fromLocal8Bit(path.c_str()));
        EXPECT_TRUE(app->serveUntil(
            [&] { return statusOf(app->window()).find(" | ended") != std::string::npos; }, 20000))
            << statusOf(app->window());
        EXPECT_FALSE(descendantsNamed("mplayer").empty());
        app->key(Qt::Key_F2);
        EXPECT_TRUE(descendantsNamed("mplayer").empty());
    }
}

// Bytes a process has written so far, by its kernel's count; 0 when it cannot be read.
long long bytesWritten(pid_t pid) {
    std::string io = readFile("/proc/" + std::to_string(pid) + "/io");
    size_t at = io.find("wchar:");
    return at == std::string::npos ? 0 : std::atoll(io.c_str() + at + 6);
}

// The screen names the picture's size as the user sees it: in its samples' shape, and in a
// window that turns the picture upright, turned. That window shows no frame before it knows
// the turn: the tool that reads it here waits at a gate until the player has written frames,
// and the first frame shown is already turned.
TEST_F(RealMediaPlaybackTest, TheSizeIsThePicturesAsItShowsAndTheFirstFrameIsUpright) {
    const char kProbe[] = "/usr/bin/ffprobe";
    if (access(kProbe, X_OK) != 0) GTEST_SKIP() << kProbe << " is not installed";
    appDir.writeSettings(
        "[LANGUAGE]\nPLAYING = playing\nENDED = ended\n[PLAYBACK]\nPLAYTHROUGH = off\n");
    const std::string tools = appDir.scratch() + "/tools", gate = appDir.scratch() + "/gate";
    mkdir(tools.c_str(), 0755);
    appDir.write("tools/ffprobe",
                 "#!/bin/sh\nwhile [ ! -e '" + gate + "' ]; do sleep 0.01; done\nexec " + kProbe +
                     " \"$@\"\n",
                 0755);
    ScopedEnv path("PATH", tools + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""));
    struct Case {
        const char* name;
        bool window;       // the window shows frames itself; else the player's own window
        const char* size;  // what the screen names
        int turns;         // the first frame's turn in the window
        int frameBytes;    // of one frame the player writes
        bool stuck;        // the gate never opens
    };
    const int lying = 320 * 180 * 3 / 2;
    const Case cases[] = {
        {"anamorphic.mp4", false, "1024x576", 0, 0, false},
        {"rotated.mp4", false, "320x180", 0, 0, false},
        {"16x9.mp4", true, "320x180", 0, lying, false},
        {"anamorphic.mp4", true, "1024x576", 0, 720 * 576 * 3 / 2, false},
        {"rotated.mp4", true, "180x320", 3, lying, false},
        // A tool that never answers keeps the picture away for a moment only: then it shows
        // as stored.
        {"rotated.mp4", true, "320x180", 0, lying, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.window ? " in the window" : " on the terminal") +
                     (c.stuck ? ", the turn never read" : ""));
        std::remove(gate.c_str());
        app = std::make_unique<HeadlessApp>(appDir.program());
        app->backend().setShowsFrames(c.window);
        ZFileSelectDialog& window = app->window();
        std::string path = testsupport::realMediaPath(c.name);
        window.playFile(QString::fromLocal8Bit(path.c_str()));
        if (c.window) {
            // Two frames written, and any the window took shown: the turn is still unread.
            EXPECT_TRUE(app->serveUntil(
                [&] {
                    if (window.pictureFrame()) return true;
                    for (pid_t p : descendantsNamed("mplayer"))
                        if (bytesWritten(p) > 2LL * c.frameBytes) return true;
                    return false;
                },
                20000));
            EXPECT_TRUE(window.pictureFrame() == nullptr)
                << "a frame showed before its turn was known";
            if (!c.stuck) testsupport::writeFile(gate, "");
            EXPECT_TRUE(app->serveUntil([&] { return window.pictureFrame() != nullptr; }, 20000));
            EXPECT_EQ(window.pictureTurns(), c.turns) << "the first frame shown";
        }
        const std::string want = std::string(c.name) + " | " + c.size + " | ";
        EXPECT_TRUE(app->serveUntil(
            [&] { return statusOf(window).compare(0, want.size(), want) == 0; }, 20000))
            << statusOf(window);
        app->key(Qt::Key_F2);
        EXPECT_TRUE(descendantsNamed("mplayer").empty());
        app.reset();
    }
}

// Subtitles are read as UTF-8: a line of "Ä" beside a dark clip, drawn into the frames by the
// player, shows other glyphs than a line of "?", which is what a player reading them in
// another encoding draws for it.
TEST_F(RealMediaPlaybackTest, SubtitlesAreReadAsUtf8) {
    appDir.writeSettings("[PLAYBACK]\nPLAYTHROUGH = off\n");
    // Large letters, so that each glyph is many pixels.
    appDir.write(".mplayer/config", "vo=null\nao=null\nsubfont-text-scale=12\n");
    // The player finds a subtitle file beside its clip, by the clip's name.
    const std::string clip = appDir.path() + "dark.mp4";
    ASSERT_EQ(symlink(testsupport::realMediaPath("dark.mp4").c_str(), clip.c_str()), 0);
    // Where the player drew light on the dark picture, once it has drawn any.
    auto inkOf = [&](const std::string& line) {
        appDir.write("dark.srt", "1\n00:00:00,000 --> 00:00:10,000\n" + line + "\n");
        app = std::make_unique<HeadlessApp>(appDir.program());
        app->backend().setShowsFrames(true);
        app->window().playFile(QString::fromLocal8Bit(clip.c_str()));
        std::vector<bool> ink;
        size_t inked = 0;
        app->serveUntil(
            [&] {
                const std::shared_ptr<const VideoFrame>& frame = app->window().pictureFrame();
                if (!frame) return false;
                const size_t n = static_cast<size_t>(frame->width) * frame->height;
                ink.assign(n, false);
                inked = 0;
                for (size_t i = 0; i < n; ++i) {
                    const bool lit = frame->luma()[i] > 128;
                    ink[i] = lit;
                    inked += lit;
                }
                return inked > 500;
            },
            20000);
        app->key(Qt::Key_F2);
        app.reset();
        EXPECT_GT(inked, 500u) << "no subtitle drawn for " << line;
        return ink;
    };
    const std::vector<bool> letters = inkOf("ÄÄÄÄ"), marks = inkOf("????");
    ASSERT_EQ(letters.size(), marks.size());
    size_t differing = 0, inked = 0;
    for (size_t i = 0; i < letters.size(); ++i) {
        differing += letters[i] != marks[i];
        inked += letters[i] || marks[i];
    }
    EXPECT_GT(differing, inked / 3) << "\"ÄÄÄÄ\" drawn as \"????\"";
}

// A sound's tags, as the tool beside the player reads them, reach the window as written,
// UTF-8 and all (the window shows them in place of the key help).
TEST_F(RealMediaPlaybackTest, ASoundsTagsReachTheWindowAsWritten) {
    appDir.writeSettings("[PLAYBACK]\nPLAYTHROUGH = off\n");
    app = std::make_unique<HeadlessApp>(appDir.program());
    app->backend().setShowsFrames(true);
    app->window().playFile(QString::fromLocal8Bit(testsupport::realMediaPath("tags.flac").c_str()));
    auto tags = [&] {
        std::string all;
        // What the window is told to show.
        const ZKbMainWidget& shown = app->window();
        for (const QString& tag : shown.playingTags()) all += tag.utf8() + "|";
        return all;
    };
    EXPECT_TRUE(app->serveUntil([&] { return !tags().empty(); }, 20000));
    EXPECT_EQ(tags(), "Über Song|Señor X|Album Ä|");
    app->key(Qt::Key_F2);
}

}  // namespace

// --- Through a folder, and back where it was left -------------------------------------

class RealFolderTest : public RealMediaPlaybackTest {
  protected:
    void SetUp() override {
        RealMediaPlaybackTest::SetUp();
        if (IsSkipped()) return;
        folder = appDir.scratch() + "/album";
        mkdir(folder.c_str(), 0755);
    }
    void startIn(const std::string& settings = "") {
        appDir.writeSettings("[FILESELECT]\nLASTDIR = " + folder + "\n" + settings);
        app = std::make_unique<HeadlessApp>(appDir.program());
    }
    void choose(const std::string& name) {
        for (int row = 0; row < app->list().count(); ++row)
            if (app->list().text(row).utf8() == name) return app->choose(row);
        ADD_FAILURE() << name << " is not listed";
    }
    std::string folder;
};

// Three short sound files play one after the other, and the list comes back on the last.
TEST_F(RealFolderTest, AFolderOfSoundFilesPlaysThrough) {
    const std::string tone = readFile(testsupport::realMediaPath("tone.wav"));
    for (const char* name : {"1 one.wav", "2 two.wav", "3 three.wav"})
        testsupport::writeFile(folder + "/" + name, tone);
    startIn();
    choose("1 one.wav");
    std::vector<std::string> seen;
    ASSERT_TRUE(app->serveUntil(
        [&] {
            const auto& status = app->window().statusLines();
            if (!status.empty() && (seen.empty() || seen.back() != status[0].utf8()))
                seen.push_back(status[0].utf8());
            return app->list().isVisible();
        },
        30000));
    EXPECT_EQ(seen, (std::vector<std::string>{"1 one.wav", "2 two.wav", "3 three.wav"}));
    EXPECT_EQ(app->list().text(app->list().currentItem()).utf8(), "3 three.wav");
    EXPECT_TRUE(descendantsNamed("mplayer").empty());
}

// A 60 s clip stopped half-way starts there when opened again, as the player's clock says.
TEST_F(RealFolderTest, AClipStoppedPartWayResumesThere) {
    symlink(testsupport::realMediaPath("60s.mp4").c_str(), (folder + "/60s.mp4").c_str());
    startIn();
    choose("60s.mp4");
    ZFileSelectDialog& window = app->window();
    ASSERT_TRUE(app->serveUntil([&] { return window.playingPosition() > 0.5; }, 20000));
    app->key(Qt::Key_Right);
    ASSERT_TRUE(app->serveUntil([&] { return window.playingPosition() >= 30; }, 20000))
        << window.playingPosition();
    EXPECT_EQ(window.playingTimeText().utf8().substr(4), " / 1:00");
    app->key(Qt::Key_F2);
    choose("60s.mp4");
    const double from = window.playingPosition();
    EXPECT_GE(from, 30) << "started from where it was left";
    // The player's own answer, once it comes, is there too, not at the beginning.
    ASSERT_TRUE(app->serveUntil([&] { return window.playingPosition() != from; }, 20000));
    EXPECT_GE(window.playingPosition(), from - 2);
    app->key(Qt::Key_F2);
}
