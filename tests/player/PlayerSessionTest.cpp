// The player session: its clock from the player's answers, its state through a file's life,
// its pause, its frames, its queue, and the list of where files were left.
#include "PlayerSession.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ResumePositions.h"
#include "support/Files.h"
#include "support/Scoped.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;

TEST(PlayerSessionTest, AnswersSetTheClockAndTheVolume) {
    struct Case {
        const char* line;
        int heard;
        double position, length;
        int volume;
        bool muted;
    };
    const int C = PlayerSession::ClockChanged, V = PlayerSession::VolumeChanged;
    // One session takes the lines in order: each row is the state after its line.
    const Case cases[] = {
        {"ANS_TIME_POSITION=12.3", C, 12.3, -1, -1, false},
        {"ANS_TIME_POSITION=12.3", 0, 12.3, -1, -1, false},  // the same again: nothing new
        {"ANS_LENGTH=60.00\r", C, 12.3, 60, -1, false},
        {"ANS_TIME_POSITION=-1", 0, 12.3, 60, -1, false},  // no sign: not an answer
        {"ANS_TIME_POSITION=1e3", 0, 12.3, 60, -1, false},
        {"ANS_TIME_POSITION=", 0, 12.3, 60, -1, false},
        {"ANS_TIME_POSITION=7,5", 0, 12.3, 60, -1, false},
        {"  ANS_TIME_POSITION=3", 0, 12.3, 60, -1, false},  // answers begin their line
        {"ANS_ERROR=PROPERTY_UNAVAILABLE", 0, 12.3, 60, -1, false},
        {"ANS_volume=54.545455", V, 12.3, 60, 55, false},
        {"ANS_mute=yes", V, 12.3, 60, 55, true},
        {"ANS_mute=no", V, 12.3, 60, 55, false},
        {"ANS_TIME_POSITION=0.0", C, 0, 60, 55, false},
    };
    PlayerSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(session.takeAnswer(c.line), c.heard);
        EXPECT_DOUBLE_EQ(session.position(), c.position);
        EXPECT_DOUBLE_EQ(session.length(), c.length);
        EXPECT_EQ(session.volume(), c.volume);
        EXPECT_EQ(session.muted(), c.muted);
    }
}

TEST(PlayerSessionTest, ClockText) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},         {59.99, "0:59"}, {60, "1:00"},
        {754.5, "12:34"},    {3599, "59:59"}, {3600, "1:00:00"},
        {36125, "10:02:05"}, {-1, "-:--"},    {1e12, "277777777:46:40"},
    };
    for (const auto& c : cases) EXPECT_EQ(clockText(c.first), c.second) << c.first;
}

// A player that answers the time queries as the real one does, says its file has ended
// when told "end", and quits on "quit".
const char kAnsweringPlayer[] =
    "exec sh -c 'echo \"Playing x.\"; echo \"Starting playback...\";"
    " while read -r l; do case $l in"
    " *get_time_pos) echo ANS_TIME_POSITION=41.7 ;;"
    " *get_time_length) echo ANS_LENGTH=60.04 ;;"
    " end) printf \"EOF code: 1  \\n\\n\" ;;"
    " quit) exit 0 ;; esac; done'";

// Reads the session's output until want holds, for 10 s at most.
template <typename Want>
bool readUntil(PlayerSession& session, Want want) {
    for (int i = 0; i < 1000 && !want(); ++i) {
        pollfd p = {session.outputFd(), POLLIN, 0};
        poll(&p, 1, 10);
        session.readOutput();
    }
    return want();
}

TEST(PlayerSessionTest, APlayersLifeFromStartToTheEndOfItsFile) {
    PlayerSession session;
    EXPECT_EQ(session.state(), PlayerSession::Idle);
    ASSERT_TRUE(session.start(kAnsweringPlayer, 30));
    EXPECT_DOUBLE_EQ(session.position(), 30) << "where -ss starts it";
    EXPECT_TRUE(readUntil(session, [&] { return session.state() == PlayerSession::Playing; }));
    session.askTime();
    EXPECT_TRUE(readUntil(session, [&] { return session.length() > 0; }));
    EXPECT_DOUBLE_EQ(session.position(), 41.7);
    EXPECT_DOUBLE_EQ(session.length(), 60.04);

    // The pause and the focus: a pause of the user's own holds through a focus change.
    session.pauseKey("pause\n");
    EXPECT_EQ(session.state(), PlayerSession::Paused);
    EXPECT_FALSE(session.deactivate("pause\n"));
    EXPECT_FALSE(session.activate("pause\n"));
    EXPECT_TRUE(session.paused());
    EXPECT_TRUE(session.command("seek +30\n")) << "a command ends the pause";
    EXPECT_TRUE(session.deactivate("pause\n"));
    EXPECT_TRUE(session.activate("pause\n"));
    EXPECT_EQ(session.state(), PlayerSession::Playing);

    session.send("end\n");
    EXPECT_TRUE(readUntil(session, [&] { return session.ended(); }));
    EXPECT_EQ(session.state(), PlayerSession::Ended);
    EXPECT_DOUBLE_EQ(session.position(), 60.04) << "a file played to its end is all played";
    session.stop();
    EXPECT_EQ(session.state(), PlayerSession::Idle);
    EXPECT_FALSE(session.running());
}

TEST(PlayerSessionTest, APlayerThatEndsItselfHasFailed) {
    PlayerSession session;
    ASSERT_TRUE(session.start("exec sh -c 'echo oops >&2; exit 1'"));
    EXPECT_TRUE(readUntil(session, [&] { return session.outputEnded(); }));
    EXPECT_EQ(session.state(), PlayerSession::Failed);
    EXPECT_EQ(session.lastErrorLine().utf8(), "oops");
    session.stop();
}

// Reads the frames (and the output) until want holds, for 10 s at most.
template <typename Want>
bool readFramesUntil(PlayerSession& session, Want want) {
    for (int i = 0; i < 1000 && !want(); ++i) {
        pollfd p[2] = {{session.frameFd(), POLLIN, 0}, {session.outputFd(), POLLIN, 0}};
        poll(p, 2, 10);
        if (session.frameFd() >= 0) session.readFrames();
        if (!session.outputEnded()) session.readOutput();
    }
    return want();
}

// The frames are the session's: their pipe is made with the player, named on its command line
// between the options and the file, and removed with it; how they end is the session's news.
TEST(PlayerSessionTest, TheFramesComeAndEndWithThePlayer) {
    const std::string header = "YUV4MPEG2 W2 H2 F25:1 Ip A1:1\n";
    const std::string frame = "FRAME\nabcdef";
    struct Case {
        const char* what;
        std::string stream;   // what the player writes into the pipe, then closes it
        bool writes;          // the player opens the pipe at all
        uint64_t newest;      // the sequence of the frame kept; 0: none
        const char* failure;  // the start of frameFailure(); null: none
    };
    const Case cases[] = {
        {"two whole frames, then the end", header + frame + frame, true, 2, nullptr},
        {"a frame torn off", header + frame + "FRAME\nab", true, 1, "the picture broke off"},
        {"bytes that are no frames", "GIF89a\n", true, 0, "the picture stream is not"},
        {"a player that never opens the pipe", "", false, 0, nullptr},
    };
    TempDir dir;
    // A player that writes its stream into the FIFO of its -vo option, says what it was
    // given, and quits only when told.
    const std::string player = dir.write(
        "player",
        "#!/bin/sh\n"
        "printf '%s\\n' \"$@\" >\"$0.args.new\" && mv \"$0.args.new\" \"$0.args\"\n"
        "for a; do case $a in yuv4mpeg:file=*) v=${a#yuv4mpeg:file=%}; f=${v#*%};; esac; done\n"
        "[ -s \"$0.stream\" ] && cat \"$0.stream\" >\"$f\"\n"
        "while IFS= read -r line; do [ \"$line\" = quit ] && exit 0; done\n",
        0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(player + ".stream", c.writes ? c.stream : "");
        unlink((player + ".args").c_str());
        PlayerSession session;
        PlayerStart how;
        how.options = "exec " + player + " -quiet ";
        how.file = " 'clip.avi'";
        how.frames = true;
        std::string why;
        ASSERT_TRUE(session.start(how, &why)) << why;
        ASSERT_GE(session.frameFd(), 0);
        // Nothing read yet: the pipe is there while the player writes.
        for (int i = 0; i < 1000 && readFile(player + ".args").empty(); ++i) poll(nullptr, 0, 10);
        // The option naming the pipe stands between the options and the file.
        std::vector<std::string> args;
        std::istringstream lines(readFile(player + ".args"));
        for (std::string line; std::getline(lines, line);) args.push_back(line);
        ASSERT_EQ(args.size(), 4u);
        EXPECT_EQ(args[0], "-quiet");
        EXPECT_EQ(args[1], "-vo");
        EXPECT_EQ(args[3], "clip.avi");
        const std::string fifo = args[2].substr(args[2].find('%', 16) + 1);
        const std::string folder = fifo.substr(0, fifo.rfind('/'));
        struct stat st;
        ASSERT_EQ(lstat(fifo.c_str(), &st), 0) << args[2];
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        ASSERT_TRUE(readFramesUntil(session, [&] { return session.frameFd() < 0 || !c.writes; }));
        if (c.writes) {
            EXPECT_EQ(session.framesCame(), c.newest > 0);
            if (c.newest) {
                ASSERT_TRUE(session.newestFrame());
                EXPECT_EQ(session.newestFrame()->sequence, c.newest);
                EXPECT_EQ(session.newestFrame()->width, 2);
            }
        }
        if (c.failure) {
            EXPECT_EQ(session.frameFailure().rfind(c.failure, 0), 0u) << session.frameFailure();
            EXPECT_EQ(session.state(), PlayerSession::Failed);
            // Told to quit for it: the player's output ends without the stop key.
            EXPECT_TRUE(readUntil(session, [&] { return session.outputEnded(); }));
        } else {
            EXPECT_EQ(session.frameFailure(), "");
            EXPECT_NE(session.state(), PlayerSession::Failed);
            EXPECT_FALSE(session.outputEnded());
        }
        // Frames that have ended leave no pipe behind, and the stop key none in any case.
        EXPECT_EQ(lstat(folder.c_str(), &st) == 0, !c.writes);
        session.stop();
        EXPECT_EQ(session.frameFd(), -1);
        EXPECT_FALSE(session.framesCame());
        EXPECT_EQ(session.frameFailure(), "");
        EXPECT_NE(lstat(folder.c_str(), &st), 0) << folder;
    }
}

// A frame pipe that cannot be made starts no player and says why.
TEST(PlayerSessionTest, AFramePipeThatCannotBeMadeStartsNothing) {
    TempDir dir;
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    testsupport::ScopedEnv tmp("TMPDIR", dir.path() + "/missing");
    const std::string ran = dir.path() + "/ran";
    PlayerSession session;
    PlayerStart how;
    how.options = "exec touch " + ran + " ";
    how.frames = true;
    std::string why;
    EXPECT_FALSE(session.start(how, &why));
    EXPECT_NE(why.find("missing"), std::string::npos) << why;
    EXPECT_EQ(session.state(), PlayerSession::Idle);
    EXPECT_EQ(session.frameFd(), -1);
    struct stat st;
    EXPECT_NE(lstat(ran.c_str(), &st), 0) << "a player started without its pipe";
}

TEST(PlayerSessionTest, TheQueueStepsThroughItsFilesAndStopsAtItsEnds) {
    PlayerSession session;
    EXPECT_FALSE(session.next());
    EXPECT_FALSE(session.previous());
    EXPECT_TRUE(session.current().isNull());
    session.setQueue({QString("/m/a.ogg"), QString("/m/b.ogg"), QString("/m/c.ogg")}, 1);
    EXPECT_EQ(session.current().utf8(), "/m/b.ogg");
    EXPECT_TRUE(session.previous());
    EXPECT_FALSE(session.previous());
    EXPECT_EQ(session.current().utf8(), "/m/a.ogg");
    EXPECT_TRUE(session.next());
    EXPECT_TRUE(session.next());
    EXPECT_FALSE(session.next());
    EXPECT_EQ(session.current().utf8(), "/m/c.ogg");
}

TEST(PlayerSessionTest, ParseSecondsTakesThePlayersFormOnly) {
    const std::pair<const char*, double> good[] = {
        {"0", 0}, {"12", 12}, {"59.96", 59.96}, {"7.", 7}, {".5", 0.5}};
    for (const auto& c : good) {
        double v = -1;
        EXPECT_TRUE(parseSeconds(c.first, &v)) << c.first;
        EXPECT_DOUBLE_EQ(v, c.second) << c.first;
    }
    for (const char* bad : {"", ".", "-1", "+1", "1e3", "1,5", "1 ", "x", "9999999999"}) {
        double v = -1;
        EXPECT_FALSE(parseSeconds(bad, &v)) << bad;
        EXPECT_DOUBLE_EQ(v, -1) << bad;
    }
}

// --- Where files were left ---------------------------------------------------------

TEST(ResumePositionsTest, RemembersTheMostRecentFirstAndForgetsTheOldest) {
    TempDir dir;
    const std::string file = dir.path("state/ombrivane/positions");
    ResumePositions list(file);
    EXPECT_EQ(list.positionOf("/m/a.avi"), 0) << "nothing yet";
    ASSERT_TRUE(list.remember("/m/a.avi", 61.9));
    ASSERT_TRUE(list.remember("/m/b c.avi", 5));
    ASSERT_TRUE(list.remember("/m/a.avi", 70));
    EXPECT_EQ(readFile(file), "70 /m/a.avi\n5 /m/b c.avi\n");
    EXPECT_EQ(list.positionOf("/m/b c.avi"), 5);
    // A file watched to its end goes.
    ASSERT_TRUE(list.remember("/m/a.avi", 0));
    EXPECT_EQ(readFile(file), "5 /m/b c.avi\n");
    // A name with a line feed cannot be a line: it is not kept, and harms nothing.
    EXPECT_TRUE(list.remember("/m/x\n9 /m/b c.avi", 40));
    EXPECT_EQ(readFile(file), "5 /m/b c.avi\n");
    struct stat st;
    ASSERT_EQ(stat(dir.path("state/ombrivane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is the user's alone";

    for (int i = 0; i < kResumeKept + 20; ++i)
        ASSERT_TRUE(list.remember("/m/" + std::to_string(i), i + 1));
    const std::string text = readFile(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kResumeKept);
    EXPECT_EQ(
        text.rfind(
            std::to_string(kResumeKept + 20) + " /m/" + std::to_string(kResumeKept + 19) + "\n", 0),
        0u)
        << "newest first";
    EXPECT_EQ(list.positionOf("/m/0"), 0) << "the oldest went";
    EXPECT_EQ(list.positionOf("/m/b c.avi"), 0);
}

TEST(ResumePositionsTest, ADamagedListIsIgnoredAndReplaced) {
    const char* const damaged[] = {
        "70 /m/a.avi",                     // cut short
        "70 /m/a.avi\n\x01\x02garbage\n",  // a line of something else
        "seventy /m/a.avi\n",
        "-5 /m/a.avi\n",
        "70\n",
        "70 \n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        TempDir dir;
        const std::string file = dir.path("positions");
        testsupport::writeFile(file, text);
        ResumePositions list(file);
        EXPECT_EQ(list.positionOf("/m/a.avi"), 0);
        ASSERT_TRUE(list.remember("/m/b.avi", 12));
        EXPECT_EQ(readFile(file), "12 /m/b.avi\n");
    }
}

}  // namespace
