// The end of a file as the player's output says it, on transcripts of Debian's player.
#include "PlayerEnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What "-slave -quiet -idle -msglevel global=6" writes to its output, trimmed.
const char kPlayedToItsEnd[] =
    "MPlayer UNKNOWN-12 (C) 2000-2023 MPlayer Team\n"
    "\n"
    "Playing clip.avi.\n"
    "libavformat version 59.27.100 (external)\n"
    "AVI file format detected.\n"
    "==========================================================================\n"
    "Starting playback...\n"
    "Movie-Aspect is 1.78:1 - prescaling to correct movie aspect.\n"
    "VO: [null] 320x180 => 320x180 Planar YV12 \n"
    "EOF code: 1  \n"
    "\n";
// No "Starting playback..." comes between the "Playing" line and the empty line, which is how a
// failure shows.
const char kNotMedia[] =
    "MPlayer UNKNOWN-12 (C) 2000-2023 MPlayer Team\n"
    "\n"
    "Playing notes.txt.\n"
    "libavformat version 59.27.100 (external)\n"
    "\n";
// Ends even sooner, without the library's version line; the empty line after "Playing" is enough.
const char kMissing[] =
    "MPlayer UNKNOWN-12 (C) 2000-2023 MPlayer Team\n"
    "\n"
    "Playing /gone.avi.\n"
    "\n";

// An empty line means different things by position: nothing before "Playing", a failure between
// "Playing" and the start of playback, and nothing again once playback has started or finished.
TEST(PlayerEndTest, TheStateFollowsTheTranscript) {
    struct Case {
        const char* what;
        std::string output;
        PlayerEnd::State state;
    };
    // The second argument is a count, so this keeps what comes before "EOF" and ends with a
    // complete line.
    const std::string started(kPlayedToItsEnd, std::string(kPlayedToItsEnd).find("EOF"));
    // A carriage return also begins a new line, so the "EOF code" drawn over a status line is
    // found at a line's start.
    const Case cases[] = {
        {"nothing yet", "", PlayerEnd::Opening},
        {"the banner's empty line is no end", "MPlayer UNKNOWN-12\n\n", PlayerEnd::Opening},
        {"playing", started, PlayerEnd::Playing},
        {"played to its end", kPlayedToItsEnd, PlayerEnd::Finished},
        {"a file that is not media", kNotMedia, PlayerEnd::Failed},
        {"a file that is not there", kMissing, PlayerEnd::Failed},
        {"line ends of \\r\\n", "Playing a.\r\nStarting playback...\r\n\r\n", PlayerEnd::Playing},
        {"a status line drawn over", "Playing a.\r\nA: 1.0\rEOF code: 1\n", PlayerEnd::Finished},
        {"an unfinished line is not read", "Playing a.\nStarting playback...\nEOF code: 1",
         PlayerEnd::Playing},
        {"a line far longer than what is kept",
         "Playing a.\nStarting playback...\n" + std::string(100000, 'x') + "\nEOF code: 1\n",
         PlayerEnd::Finished},
        {"the key is looked for at the start only",
         "Playing a.\nStarting playback...\nID_FILENAME=EOF code: 1\n", PlayerEnd::Playing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, because the state builds up over the calls to feed.
        PlayerEnd whole;
        EXPECT_EQ(whole.feed(c.output.data(), c.output.size()), c.state);
        // The socket hands the output over in any pieces: a byte at a time comes to the same.
        PlayerEnd bytewise;
        // Splits every line, and "\r\n" too, across calls, so partial lines must be kept between
        // them.
        for (char ch : c.output) bytewise.feed(&ch, 1);
        EXPECT_EQ(bytewise.state(), c.state);
        // Both outcomes count as an end, whether or not anything was played.
        EXPECT_EQ(whole.ended(), c.state == PlayerEnd::Finished || c.state == PlayerEnd::Failed);
    }
}

}  // namespace
