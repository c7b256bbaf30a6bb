// Playback with the player installed on the system, on a clip the test writes itself.
// The player gets a private configuration without video or sound output.
#include "ZFileSelectDialog.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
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
        mkdir((appDir.path() + ".mplayer").c_str(), 0755);
        appDir.write(".mplayer/config", "vo=null\nao=null\n");
        clip = appDir.write("clip.y4m", testsupport::yuv4mpegClip(50));  // two seconds
    }
    void TearDown() override {
        app.reset();
        if (!IsSkipped()) ProcessHygieneTest::TearDown();
    }

    void startApp() {
        appDir.writeSettings("[FILESELECT]\nLASTDIR = " + appDir.scratch() + "\n");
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
    std::unique_ptr<ScopedEnv> home;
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

    for (int code : {Qt::Key_F26, Qt::Key_F26, Qt::Key_Left, Qt::Key_Right, Qt::Key_F1,
                     Qt::Key_Prior, Qt::Key_Next, Qt::Key_F28, Qt::Key_F29}) {
        app->key(code);
        app->serveFor(50);
        EXPECT_TRUE(playerAlive()) << "after key 0x" << std::hex << code;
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

}  // namespace
