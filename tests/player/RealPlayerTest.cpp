// Probes media files that the test writes itself with the player installed on the system.
#include "player/MediaInfo.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdint>
#include <string>

#include "PlayerTestSupport.h"

namespace {

using playertest::ProcessHygieneTest;
using playertest::TempDir;

const char kPlayer[] = "/usr/bin/mplayer";

// A few grey 720x576 frames in 4:2:0.
std::string yuv4mpegClip() {
    const size_t luma = 720 * 576;
    std::string clip = "YUV4MPEG2 W720 H576 F25:1 Ip A1:1 C420jpeg\n";
    for (int frame = 0; frame < 3; ++frame) {
        clip += "FRAME\n";
        clip.append(luma, '\x80');
        clip.append(luma / 2, '\x80');
    }
    return clip;
}

void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A tenth of a second of 8 kHz mono 16-bit silence.
std::string wavFile() {
    const uint32_t rate = 8000, samples = 800, dataBytes = samples * 2;
    std::string wav = "RIFF";
    putLittleEndian(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4);        // format chunk size
    putLittleEndian(wav, 1, 2);         // PCM
    putLittleEndian(wav, 1, 2);         // channels
    putLittleEndian(wav, rate, 4);      // sample rate
    putLittleEndian(wav, rate * 2, 4);  // byte rate
    putLittleEndian(wav, 2, 2);         // block align
    putLittleEndian(wav, 16, 2);        // bits per sample
    wav += "data";
    putLittleEndian(wav, dataBytes, 4);
    wav.append(dataBytes, '\0');
    return wav;
}

// The player reads no configuration of the user running the tests.
class RealPlayerTest : public ProcessHygieneTest {
  protected:
    void SetUp() override {
        if (access(kPlayer, X_OK) != 0) GTEST_SKIP() << kPlayer << " is not installed";
        ProcessHygieneTest::SetUp();
        const char* home = std::getenv("HOME");
        hadHome = home != nullptr;
        if (home) savedHome = home;
        setenv("HOME", dir.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadHome)
            setenv("HOME", savedHome.c_str(), 1);
        else
            unsetenv("HOME");
        ProcessHygieneTest::TearDown();
    }

    TempDir dir;
    bool hadHome = false;
    std::string savedHome;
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
        {"clip's.y4m", yuv4mpegClip(), 720, 576, true},
        {"tone.wav", wavFile(), 0, 0, false},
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

}  // namespace
