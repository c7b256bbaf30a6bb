// Probes media files that the test writes itself with the player installed on the system.
#include "MediaInfo.h"  // the module under test

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/Files.h"
#include "support/HygieneTest.h"
#include "support/MediaFiles.h"
#include "support/Scoped.h"

namespace {

using testsupport::ProcessHygieneTest;
using testsupport::ScopedEnv;
using testsupport::TempDir;

const char kPlayer[] = "/usr/bin/mplayer";

// The player reads no configuration of the user running the tests.
class RealPlayerTest : public ProcessHygieneTest {
  protected:
    void SetUp() override {
        if (access(kPlayer, X_OK) != 0) GTEST_SKIP() << kPlayer << " is not installed";
        ProcessHygieneTest::SetUp();
        home = std::make_unique<ScopedEnv>("HOME", dir.path());
    }
    void TearDown() override {
        home.reset();
        if (!IsSkipped()) ProcessHygieneTest::TearDown();
    }

    TempDir dir;
    std::unique_ptr<ScopedEnv> home;
};

TEST_F(RealPlayerTest, ProbeYieldsTheFrameSize) {
    struct Case {
        const char* name;
        std::string bytes;
        int width;
        int height;
        bool demuxerKnown;
    };
    const Case cases[] = {
        {"clip's.y4m", testsupport::yuv4mpegClip(3), 720, 576, true},
        {"tone.wav", testsupport::wavFile(), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write(c.name, c.bytes);
        MediaInfo info(QString::fromUtf8(path.c_str()), QString(kPlayer));
        EXPECT_EQ(info.width(), c.width);
        EXPECT_EQ(info.height(), c.height);
        if (c.demuxerKnown) {
            EXPECT_NE(info.demuxer(), QString("unknow"));
            EXPECT_FALSE(info.demuxer().isEmpty());
        }
    }
}

// Each format of the real media gives its picture's size from one quick probe: none is
// played through (the 60 s clip would run into the deadline), and nothing is complained of.
TEST_F(RealPlayerTest, EachFormatGivesItsSizeWithoutPlayingTheFile) {
    if (!testsupport::haveRealMedia()) GTEST_SKIP() << "no real media (ffmpeg is missing)";
    for (const testsupport::RealMedia& m : testsupport::realMedia()) {
        SCOPED_TRACE(m.name);
        testsupport::CapturedOutput err(2, dir.path() + "/stderr");
        MediaInfo info(QString::fromUtf8(testsupport::realMediaPath(m.name).c_str()),
                       QString(kPlayer));
        std::string said = err.text();
        err.stop();
        EXPECT_EQ(info.width(), m.width);
        EXPECT_EQ(info.height(), m.height);
        EXPECT_FALSE(info.interrupted());
        EXPECT_EQ(said.find("gave no answer"), std::string::npos) << said;
        // Without sound and without a picture the player has nothing to time.
        if (m.width > 0) {
            EXPECT_NE(info.length(), QString("0.0"));
        }
    }
}

}  // namespace
