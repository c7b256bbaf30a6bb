// The probe: its command line, the ID_ lines it reads, and players that misbehave.
#include "MediaInfo.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Signals.h"
#include "support/Files.h"
#include "support/HygieneTest.h"
#include "support/Scoped.h"

namespace {

using testsupport::CapturedOutput;
using testsupport::ProcessHygieneTest;
using testsupport::readFile;
using testsupport::TempDir;

// The fields of a MediaInfo; text fields as Latin-1 bytes.
struct Fields {
    int width;
    int height;
    std::string length;
    int bitrate;
    std::string fps;
    std::string demuxer;
    // Initialised here and kept last, so a row that says nothing about the aspect can stop after
    // the demuxer and still expect "0.0"; a field added behind it would need a default of its own
    // for the same reason.
    std::string aspect = "0.0";
};

// What a MediaInfo reports when no key was read. The spelling "unknow" is compared letter for
// letter, so it has to match the value the class starts with.
const Fields kDefaults = {0, 0, "0.0", 0, "0.0", "unknow"};

// Compares through Latin-1 with explicit lengths, so that each expected byte stands for exactly
// one character: "\xE9t\xE9" is three characters, whatever the locale of the machine running the
// test.
void expectFields(const MediaInfo& info, const Fields& want) {
    EXPECT_EQ(info.width(), want.width);
    EXPECT_EQ(info.height(), want.height);
    EXPECT_EQ(info.length(), QString::fromLatin1(want.length.data(), int(want.length.size())));
    EXPECT_EQ(info.bitrate(), want.bitrate);
    EXPECT_EQ(info.fps(), QString::fromLatin1(want.fps.data(), int(want.fps.size())));
    EXPECT_EQ(info.demuxer(), QString::fromLatin1(want.demuxer.data(), int(want.demuxer.size())));
    // QString counts a null string and an empty one as equal, so the comparison above cannot tell
    // them apart. A demuxer line without a word must leave an empty string, not a null one.
    EXPECT_FALSE(info.demuxer().isNull());
    EXPECT_EQ(info.aspect(), QString::fromLatin1(want.aspect.data(), int(want.aspect.size())));
}

// Fake players live in a folder whose name needs quoting in a shell command.
class MediaInfoTest : public ProcessHygieneTest {
  protected:
    void SetUp() override {
        ProcessHygieneTest::SetUp();
        // With an empty path the player folder below would be made in the root directory.
        ASSERT_FALSE(dir.path().empty());
        playerDir = dir.path() + "/it's a player";
        std::filesystem::create_directory(playerDir);
        // Its probe leaves every field at its default, which lets a test build a MediaInfo and
        // then watch the effect of parseLine alone.
        silent = dir.write("it's a player/silent", "#!/bin/sh\nexit 0\n", 0755);
        // Prints the bytes of the file "output" beside it, then fails.
        printer = dir.write("it's a player/printer",
                            "#!/bin/sh\ncat \"$(dirname \"$0\")/output\"\nexit 1\n", 0755);
        // Writes each argument, ended by a zero byte, to the file "argv" beside it.
        recorder = dir.write("it's a player/recorder",
                             "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done"
                             " >\"$(dirname \"$0\")/argv\"\n",
                             0755);
    }

    // Paths and player names go in through the locale's 8-bit encoding, unlike the expected field
    // values, which are Latin-1.
    static QString local(const std::string& bytes) {
        return QString::fromLocal8Bit(bytes.data(), int(bytes.size()));
    }

    TempDir dir;
    std::string playerDir, silent, printer, recorder;
};

TEST_F(MediaInfoTest, ParseLineUpdatesTheFirstKeyFound) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        Fields want;
    };
    // Longer than the 79 characters a text field takes from one word, so the row that uses it
    // expects the first 79 and loses 21.
    const std::string longWord(100, 'w');
    const Case cases[] = {
        {"frame size",
         {"ID_VIDEO_WIDTH=320\n", "ID_VIDEO_HEIGHT=240\n"},
         {320, 240, "0.0", 0, "0.0", "unknow"}},
        {"length without line end", {"ID_LENGTH=93.52\n"}, {0, 0, "93.52", 0, "0.0", "unknow"}},
        {"signs and blanks",
         {"ID_VIDEO_WIDTH=-16\n", "ID_VIDEO_BITRATE= +800000\n"},
         {-16, 0, "0.0", 800000, "0.0", "unknow"}},
        {"letters keep the number",
         {"ID_VIDEO_WIDTH=64\n", "ID_VIDEO_WIDTH=abc\n"},
         {64, 0, "0.0", 0, "0.0", "unknow"}},
        {"text key without a word", {"ID_DEMUXER=\n"}, {0, 0, "0.0", 0, "0.0", ""}},
        {"text key takes one word",
         {"ID_DEMUXER= \tlavf pref\n", "ID_VIDEO_FPS=25.000\r\n"},
         {0, 0, "0.0", 0, "25.000", "lavf"}},
        {"small letters", {"id_video_width=320\n", "Id_Demuxer=avi\n"}, kDefaults},
        {"number key not first",
         {"ID_VIDEO_HEIGHT=8\n", " ID_VIDEO_HEIGHT=240\n"},
         {0, 8, "0.0", 0, "0.0", "unknow"}},
        {"text key not first",
         {"ID_LENGTH=5\n", "ID_FILENAME=/m/ID_LENGTH.avi\n"},
         {0, 0, "", 0, "0.0", "unknow"}},
        {"demuxer tried first", {"ID_LENGTH=12.0 ID_DEMUXER=avi\n"}, {0, 0, "0.0", 0, "0.0", ""}},
        // The player says it twice, from the container and from the stream: the last counts.
        {"display aspect",
         {"ID_VIDEO_ASPECT=1.3333\n", "ID_VIDEO_ASPECT=1.7778\n"},
         {0, 0, "0.0", 0, "0.0", "unknow", "1.7778"}},
        {"later line wins",
         {"ID_VIDEO_FPS=25.000\n", "ID_VIDEO_FPS=29.970\n"},
         {0, 0, "0.0", 0, "29.970", "unknow"}},
        {"Latin-1 bytes", {"ID_DEMUXER=\xE9t\xE9\n"}, {0, 0, "0.0", 0, "0.0", "\xE9t\xE9"}},
        {"word longer than the buffer",
         {"ID_DEMUXER=" + longWord + "\n"},
         {0, 0, "0.0", 0, "0.0", longWord.substr(0, 79)}},
        {"no key", {"Playing clip.avi.\n", "\n", ""}, kDefaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, but one object for all lines of a row: rows such as "later
        // line wins" depend on what the line before has set.
        MediaInfo info(QString("/dev/null"), QString::fromUtf8(silent.c_str()));
        for (const std::string& line : c.lines)
            info.parseLine(QString::fromLatin1(line.data(), int(line.size())));
        expectFields(info, c.want);
    }
}

TEST_F(MediaInfoTest, ProbeReadsThePlayersOutput) {
    enum Player { kPrinter, kSilent, kMissing };
    struct Case {
        const char* name;
        Player player;
        std::string output;
        Fields want;
    };
    // Exactly one full piece. The 21 bytes of "ID_VIDEO_FPS=25.0000\n" that follow on the same
    // line then open the next piece, so the key counts as being at a line's start. In the same
    // row, "ID_DEMUXER=" takes 11 of the 79 bytes and leaves room for 68 of the 88 letters; the
    // remaining 20 form a piece without a key and change nothing.
    const std::string filler(79, 'x');
    // The printer always exits with 1, so these rows also show that a failing exit status does not
    // discard what was read. In the binary row the length 23 is given because a plain literal
    // would end at its zero byte; the width behind that byte is not seen and stays 0, yet the
    // lines after it are read as usual.
    const Case cases[] = {
        {"keyed lines among others",
         Player::kPrinter,
         "MPlayer 1.5\nID_VIDEO_ID=0\nID_DEMUXER=avi\nID_VIDEO_BITRATE=780000\n"
         "ID_VIDEO_WIDTH=320\nID_VIDEO_HEIGHT=240\nID_VIDEO_FPS=25.000\nID_LENGTH=93.52\n"
         "ID_EXIT=EOF\n",
         {320, 240, "93.52", 780000, "25.000", "avi"}},
        // 100 bytes: a piece of 79 and one of 21 that starts with a key of its own.
        {"line over the buffer is cut into pieces",
         Player::kPrinter,
         filler + "ID_VIDEO_FPS=25.0000\n" + "ID_DEMUXER=" + std::string(88, 'a') + "\n",
         {0, 0, "0.0", 0, "25.0000", std::string(68, 'a')}},
        {"binary output",
         Player::kPrinter,
         std::string("junk\0ID_VIDEO_WIDTH=99\n", 23) + "\xFF\xFE\x01\x02\n" +
             "ID_DEMUXER=\xE9t\xE9\nID_VIDEO_HEIGHT=240",
         {0, 240, "0.0", 0, "0.0", "\xE9t\xE9"}},
        {"player prints nothing", Player::kSilent, "", kDefaults},
        {"player missing", Player::kMissing, "", kDefaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("it's a player/output", c.output);
        // The name "none" is never created in the folder, so that probe finds no program to run
        // and must come out like one that printed nothing.
        std::string player = c.player == kPrinter  ? printer
                             : c.player == kSilent ? silent
                                                   : playerDir + "/none";
        MediaInfo info(QString("/media/clip.avi"), QString::fromUtf8(player.c_str()));
        expectFields(info, c.want);
        // A copy has to carry the probed values itself, as the same expectations are applied to
        // it.
        MediaInfo copy = info;
        expectFields(copy, c.want);
    }
}

TEST_F(MediaInfoTest, HostilePathReachesThePlayerByteForByte) {
    // Prefix of the marker files. The path below holds three touch commands, in backquotes, after
    // a semicolon and in $( ); if a shell ran one of them, ran1, ran2 or ran3 would appear beside
    // the player's folder.
    const std::string marks = dir.path() + "/ran";
    const std::string path = "/media/it's \"q\" $HOME `touch " + marks + "1`; touch " + marks +
                             "2\nline two 100% %s caf\xC3\xA9 \xFF $(touch " + marks + "3) & |";
    MediaInfo info(local(path), local(recorder));

    // The recorder ends each argument with a zero byte, which no argument can contain. Comparing
    // the whole file therefore checks the boundaries too: the path, with its blanks, quotes and
    // line feed, must arrive as one argument between -identify and -nosound.
    std::string want;
    for (const std::string& arg : {std::string("-identify"), path, std::string("-nosound"),
                                   std::string("-vc"), std::string("null"), std::string("-vo"),
                                   std::string("null"), std::string("-frames"), std::string("0")})
        want += arg + '\0';
    EXPECT_EQ(readFile(playerDir + "/argv"), want);
    // The argv file lies inside the player's folder, so that folder is the only entry expected at
    // this level.
    std::set<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        entries.insert(e.path().filename().string());
    EXPECT_EQ(entries, std::set<std::string>{"it's a player"}) << "the shell ran something else";
}

TEST_F(MediaInfoTest, TraceIsTheCommandOnALineOfItsOwn) {
    const std::string first = "/media/100% %s %1 caf\xC3\xA9 \xFF.avi";
    const std::string second = "/media/it's.ogg";
    // Inside single quotes a shell has no escape, so the quote in the folder's name is written as
    // '\'': close the quotes, add an escaped quote, open them again.
    const std::string quotedPlayer = "'" + dir.path() + "/it'\\''s a player/silent'";
    const std::string tail = " -nosound -vc null -vo null -frames 0";
    // The byte that is not UTF-8 is escaped; the rest, per-cent signs included, is as it was.
    const std::string firstLine =
        quotedPlayer + " -identify '/media/100% %s %1 caf\xC3\xA9 \\xff.avi'" + tail + "\n";
    const std::string secondLine = quotedPlayer + " -identify '/media/it'\\''s.ogg'" + tail + "\n";

    CapturedOutput out(1, dir.path() + "/stdout");
    { MediaInfo info(local(first), local(silent)); }
    // Read while the capture is still running and before the second probe, so a trace left waiting
    // in a buffer would show up as missing text.
    std::string afterFirst = out.text();
    { MediaInfo info(local(second), local(silent)); }
    std::string afterSecond = out.text();
    // Stopped before the checks, so that a failure report from the test itself goes to the real
    // output and not into the captured file.
    out.stop();

    EXPECT_EQ(afterFirst, firstLine);  // already flushed
    EXPECT_EQ(afterSecond, firstLine + secondLine);
}

// A name can hold any byte but "/" and NUL: none of them reaches the terminal raw.
TEST_F(MediaInfoTest, TraceEscapesTheControlsOfAName) {
    struct Case {
        const char* what;
        std::string name;
        std::string traced;
    };
    // Each escaped byte becomes \x and two hex digits. The last row is valid UTF-8, C2 9B for the
    // control U+009B, and both of its bytes are escaped, whereas the accented letter in the trace
    // test above passes unchanged: being valid UTF-8 is not enough to be printed as it is. That
    // literal is split before "2J" because the 2 would otherwise be read as a further hex digit of
    // \x9B.
    const Case cases[] = {
        {"the terminal's title", "\x1b]0;owned\x07.avi", "\\x1b]0;owned\\x07.avi"},
        {"a line feed that would forge a line", "a\nWindowDeactivate", "a\\x0aWindowDeactivate"},
        {"carriage return and DEL", "a\rb\x7f", "a\\x0db\\x7f"},
        {"a C1 introducer",
         "a\xC2\x9B"
         "2J",
         "a\\xc2\\x9b2J"},
    };
    for (const Case& c : cases) {
        CapturedOutput out(1, dir.path() + "/stdout");
        { MediaInfo info(local("/media/" + c.name), local(silent)); }
        std::string trace = out.text();
        out.stop();
        EXPECT_EQ(trace, "'" + dir.path() + "/it'\\''s a player/silent' -identify '/media/" +
                             c.traced + "' -nosound -vc null -vo null -frames 0\n")
            << c.what;
    }
}

TEST_F(MediaInfoTest, NumbersBeyondTheIntRangeSaturate) {
    struct Case {
        const char* line;
        int width;
    };
    // The limits are tested one step inside and one step outside on both sides. The lowest int is
    // written as -2147483647 - 1 because 2147483648 does not itself fit an int. Leading zeros do
    // not count towards the size: the long row ending in 320 gives 320.
    const Case cases[] = {
        {"ID_VIDEO_WIDTH=2147483647\n", 2147483647},
        {"ID_VIDEO_WIDTH=2147483648\n", 2147483647},
        {"ID_VIDEO_WIDTH=99999999999\n", 2147483647},
        {"ID_VIDEO_WIDTH=+99999999999999999999999999999\n", 2147483647},
        {"ID_VIDEO_WIDTH=-2147483648\n", -2147483647 - 1},
        {"ID_VIDEO_WIDTH=-2147483649\n", -2147483647 - 1},
        {"ID_VIDEO_WIDTH= -99999999999999999999\n", -2147483647 - 1},
        {"ID_VIDEO_WIDTH=000000000000000000000320\n", 320},
        {"ID_VIDEO_WIDTH=-\n", 7},  // no digit: unchanged
        {"ID_VIDEO_WIDTH=+-3\n", 7},
    };
    for (const Case& c : cases) {
        MediaInfo info(QString("/dev/null"), QString::fromUtf8(silent.c_str()));
        // Starts from 7, so that a line without a usable number can be told from one that was read
        // as 0.
        info.parseLine(QString("ID_VIDEO_WIDTH=7\n"));
        info.parseLine(QString(c.line));
        EXPECT_EQ(info.width(), c.width) << c.line;
    }
    MediaInfo info(QString("/dev/null"), QString::fromUtf8(silent.c_str()));
    // This is 1000 times 2 to the power 32, so its low 32 bits are all zero: merely cutting the
    // value down to an int would give 0 here and for the height below, not the limits.
    info.parseLine(QString("ID_VIDEO_BITRATE=4294967296000\n"));
    info.parseLine(QString("ID_VIDEO_HEIGHT=-4294967296000\n"));
    EXPECT_EQ(info.bitrate(), 2147483647);
    EXPECT_EQ(info.height(), -2147483647 - 1);
}

// A player that never ends (a FIFO it opened, a share that stopped answering) is ended at
// the deadline; what it printed before counts, and it is said on standard error.
TEST_F(MediaInfoTest, AProbeThatHangsIsEndedAtItsDeadline) {
    // The width is printed before the script hangs, to show that output from before the deadline
    // is kept. With exec the script's shell becomes the sleep, so no second process is left
    // waiting behind it.
    std::string hanging = dir.write("it's a player/hangs",
                                    "#!/bin/sh\necho ID_VIDEO_WIDTH=640\nexec sleep 600\n", 0755);
    CapturedOutput err(2, dir.path() + "/stderr");
    auto started = std::chrono::steady_clock::now();
    // The escape byte in the name checks that the message on standard error is escaped like the
    // trace on standard output.
    MediaInfo info(QString("/media/\x1b[2Jclip.avi"), local(hanging));
    auto took = std::chrono::steady_clock::now() - started;
    std::string said = err.text();
    err.stop();
    EXPECT_EQ(info.width(), 640);
    EXPECT_EQ(info.height(), 0);
    // A wide bound on purpose: far above the 10 s deadline, so a slow machine passes, and far
    // below the 600 s the player would sleep.
    EXPECT_LT(took, std::chrono::seconds(60)) << "the probe was not ended";
    EXPECT_EQ(said,
              "ombrivane: the probe of /media/\\x1b[2Jclip.avi gave no answer within 10 s and was "
              "ended\n");
}

// Keys typed during the probe are the program's, not the probe's.
TEST_F(MediaInfoTest, TheProbeReadsNothingOfTheProgramsInput) {
    // Reads its input to the end before it prints the width, so a width of 320 also proves that
    // the probe's input does end.
    std::string reader = dir.write("it's a player/reader",
                                   "#!/bin/sh\ncat >\"$(dirname \"$0\")/read\"\n"
                                   "echo ID_VIDEO_WIDTH=320\n",
                                   0755);
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    // Two bytes stand in for typed keys. The write end stays open during the probe, so a player
    // that inherited this input would take them and then wait for more.
    ASSERT_EQ(write(keys[1], "q\n", 2), 2);
    int savedInput = dup(STDIN_FILENO);
    dup2(keys[0], STDIN_FILENO);
    MediaInfo info(QString("/media/clip.avi"), local(reader));
    char left[4] = {};
    // Asks the pipe itself after the probe: both bytes must still be there, in addition to the
    // player having recorded none.
    ssize_t stillThere = read(STDIN_FILENO, left, sizeof left);
    dup2(savedInput, STDIN_FILENO);
    for (int fd : {savedInput, keys[0], keys[1]}) close(fd);
    EXPECT_EQ(info.width(), 320);
    EXPECT_EQ(readFile(playerDir + "/read"), "");
    EXPECT_EQ(stillThere, 2);
}

// A damaged file can make the player complain about every frame: the log gets the first
// few kilobytes in one piece and a count of the rest.
TEST_F(MediaInfoTest, ErrorOutputReachesStandardErrorOnceAndCapped) {
    struct Case {
        const char* what;
        int lines;
        bool capped;
    };
    // Each line is at least 16 bytes, so three lines are 48 bytes and pass through whole, while
    // 20000 lines are more than 320000 bytes and go far beyond what is kept.
    const Case cases[] = {{"a few lines", 3, false}, {"one line a frame", 20000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string noisy = dir.write(
            "it's a player/noisy",
            "#!/bin/sh\necho ID_VIDEO_WIDTH=640\ni=0\nwhile [ $i -lt " + std::to_string(c.lines) +
                " ]; do echo \"frame $i: broken\" >&2; i=$((i+1)); done\n",
            0755);
        CapturedOutput err(2, dir.path() + "/stderr");
        MediaInfo info(QString("/media/clip.avi"), local(noisy));
        std::string said = err.text();
        err.stop();
        EXPECT_EQ(info.width(), 640);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the first two lines.
        EXPECT_EQ(said.rfind("frame 0: broken\nframe 1: broken\n", 0), 0u) << said.substr(0, 80);
        bool noted = said.find("more bytes of errors, not kept\n") != std::string::npos;
        EXPECT_EQ(noted, c.capped);
        if (c.capped) {
            // 4096 bytes of the player's errors at most, with up to 100 more allowed for the note
            // that counts the rest.
            EXPECT_LT(said.size(), 4096u + 100u);
        } else {
            EXPECT_EQ(said, "frame 0: broken\nframe 1: broken\nframe 2: broken\n");
        }
    }
}

// A termination request during the probe ends it at once and stays for the loop; a resize
// lets it finish and stays too.
TEST_F(MediaInfoTest, ATerminationRequestEndsTheProbeAndIsLeftForTheLoop) {
    struct Case {
        const char* signal;
        int signo;
        bool interrupted;
        int width;
    };
    const Case cases[] = {
        {"TERM", SIGTERM, true, 0}, {"HUP", SIGHUP, true, 0}, {"WINCH", SIGWINCH, false, 640}};
    // Has to come before the first script runs: by default SIGTERM and SIGHUP end the process that
    // receives them, which here is the test itself.
    ASSERT_GE(platform::installSignalPipe(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        // Without the request it would be ended only at the 10 s deadline, its width read.
        std::string asks = dir.write("it's a player/asks",
                                     std::string("#!/bin/sh\nkill -") + c.signal +
                                         " $PPID\necho ID_VIDEO_WIDTH=640\n"
                                         "[ " +
                                         c.signal + " = WINCH ] || exec sleep 600\n",
                                     0755);
        MediaInfo info(QString("/media/clip.avi"), local(asks));
        EXPECT_EQ(info.interrupted(), c.interrupted);
        EXPECT_EQ(info.width(), c.width);
        // Taken exactly once: the first call returns the signal that the probe left in place, the
        // second finds nothing. This also leaves no signal over for the next row.
        EXPECT_EQ(platform::takePendingSignal(), c.signo);
        EXPECT_EQ(platform::takePendingSignal(), 0);
    }
    platform::removeSignalPipe();
}

TEST_F(MediaInfoTest, FailedStartKeepsDefaultsAfterTheTrace) {
    // Gives the printer something to say: had the player started after all, the width would be 320
    // and not the default 0.
    dir.write("it's a player/output", "ID_VIDEO_WIDTH=320\n");
    // Set up while descriptors can still be opened; its text is likewise read only after the limit
    // has been restored.
    CapturedOutput out(1, dir.path() + "/stdout");
    // No descriptor left for the pipe: popen fails.
    rlimit saved;
    getrlimit(RLIMIT_NOFILE, &saved);
    // dup returns the lowest free number, so every descriptor below it is in use. The limit is one
    // above the highest number allowed: if 5 is the lowest free, a limit of 5 permits 0 to 4, all
    // taken, and nothing more can be opened.
    int lowestFree = dup(0);
    close(lowestFree);
    rlimit tight = saved;
    // Only the soft limit is lowered, so the old value can be set again without special rights.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    setrlimit(RLIMIT_NOFILE, &tight);
    MediaInfo info(QString("/media/clip.avi"), local(printer));
    setrlimit(RLIMIT_NOFILE, &saved);
    std::string trace = out.text();
    out.stop();

    expectFields(info, kDefaults);
    EXPECT_EQ(trace, "'" + dir.path() +
                         "/it'\\''s a player/printer' -identify '/media/clip.avi'"
                         " -nosound -vc null -vo null -frames 0\n");
}

TEST(FrameSizeTest, SizeAndScalingFollowTheDecodersArithmetic) {
    struct Case {
        int width, height;
        int32_t size;
        bool scaled;
    };
    // Each side is rounded up to a multiple of 8, the area is multiplied by 3 and halved, and the
    // result is rounded up to a multiple of 64. For 720 by 540 that is 720 * 544 * 3 / 2 = 587520.
    // The arithmetic wraps at 32 bits before the halving: 30000 * 30000 * 3 is 2700000000, which
    // wraps to -1594967296 and halves to -797483648. Scaling starts above 585728, so a size that
    // wrapped to a negative value or to 0 does not ask for it.
    const Case cases[] = {
        {640, 480, 460800, false},
        {720, 480, 518400, false},
        {800, 480, 576000, false},
        {720, 576, 622080, true},
        {800, 600, 720000, true},
        {720, 540, 587520, true},  // counts as 720 by 544
        {0, 0, 0, false},
        {1, 1, 128, false},                 // 8 by 8, then up to a multiple of 64
        {8, 48808, 585728, false},          // exactly the threshold
        {8, 48816, 585792, true},           // the next size up
        {30000, 30000, -797483648, false},  // the product wraps negative
        {65536, 65536, 0, false},           // ... and to 0
        {40000, 40000, 252516352, true},    // ... and to a large positive
        {-16, 240, -5760, false},           // a negative side, as a probe may report it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(frameSize(c.width, c.height), c.size);
        EXPECT_EQ(frameNeedsScaling(c.width, c.height), c.scaled);
    }
}

TEST(FitPictureTest, TheLargestPictureOfTheSameShapeInsideTheBox) {
    struct Case {
        int width, height, boxWidth, boxHeight;
        bool fits;
        int fittedWidth, fittedHeight;
    };
    // The side that meets the box first is taken whole and the other follows from the shape: 1280
    // by 720 at width 320 gives 320 * 720 / 1280 = 180. The result is then made even, downwards,
    // but never below 2. In the row with the largest ints the products need more than 32 bits.
    const Case cases[] = {
        {1280, 720, 320, 240, true, 320, 180},   // meets the sides first
        {720, 1280, 320, 240, true, 134, 240},   // meets the top first; 135 made even
        {640, 480, 320, 240, true, 320, 240},    // the box's own shape
        {160, 120, 1024, 768, true, 1024, 768},  // scaled up
        {1, 100000, 1024, 768, true, 2, 768},    // no side below 2
        {2147483647, 2147483647, 2147483647, 1000, true, 1000, 1000},  // no overflow
        {0, 480, 320, 240, false, -1, -1},
        {640, -480, 320, 240, false, -1, -1},
        {640, 480, 0, 240, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight));
        // Values no fitted picture can have: a call that returns false must leave both outputs
        // untouched.
        int w = -1, h = -1;
        EXPECT_EQ(fitPicture(c.width, c.height, c.boxWidth, c.boxHeight, &w, &h), c.fits);
        EXPECT_EQ(w, c.fittedWidth);
        EXPECT_EQ(h, c.fittedHeight);
    }
}

TEST(ShownPictureSizeTest, TheSizeAsThePictureShowsTurnedAndInItsSamplesShape) {
    struct Case {
        const char* what;
        int width, height;
        double aspect;
        int turns;
        bool known;
        int shownWidth, shownHeight;
    };
    // The height is kept and the width follows from the aspect, rounded: 576 * 1.7778 is 1024.01,
    // so 1024. An aspect of 0 keeps the width, and so does one whose result is out of range, as
    // 100000 * 1e6 would be. The turn comes last: an odd number of quarter turns, -1 included,
    // swaps the sides, so 720 by 576 becomes 1024 by 576 and then 576 by 1024.
    const Case cases[] = {
        {"square samples", 320, 180, 16.0 / 9, 0, true, 320, 180},
        {"no aspect said", 320, 180, 0, 0, true, 320, 180},
        {"the player's four digits", 1920, 1080, 1.7778, 0, true, 1920, 1080},
        {"PAL 16:9, samples 64:45 wide", 720, 576, 1.7778, 0, true, 1024, 576},
        {"NTSC 4:3, narrow samples", 720, 480, 4.0 / 3, 0, true, 640, 480},
        {"a phone's portrait clip, a quarter turn", 1920, 1080, 16.0 / 9, 1, true, 1080, 1920},
        {"three quarters", 320, 180, 0, 3, true, 180, 320},
        {"upside down", 320, 180, 0, 2, true, 320, 180},
        {"turned back", 320, 180, 0, -1, true, 180, 320},
        {"anamorphic and turned", 720, 576, 1.7778, 1, true, 576, 1024},
        {"an aspect beyond any screen keeps the samples", 2, 100000, 1e6, 0, true, 2, 100000},
        {"no size", 0, 576, 1.7778, 0, false, -1, -1},
        {"a negative side", 720, -576, 0, 0, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int w = -1, h = -1;
        EXPECT_EQ(shownPictureSize(c.width, c.height, c.aspect, c.turns, &w, &h), c.known);
        EXPECT_EQ(w, c.shownWidth);
        EXPECT_EQ(h, c.shownHeight);
    }
}

}  // namespace
