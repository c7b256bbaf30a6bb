// Terminal text: widths in columns, replacements, cutting and wrapping, by locale.
#include "TerminalText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QString.h"
#include "TerminalClusters.h"
#include "TerminalLog.h"
#include "support/Files.h"
#include "support/ProcessCheck.h"
#include "support/Scoped.h"

namespace {

using terminal::columns;
using terminal::displayText;
using terminal::fitColumns;
using terminal::wrapColumns;

// Sets LC_CTYPE for one test and puts the old one back.
class Locale {
  public:
    // The name is copied into a string before the body runs, because a later setlocale may
    // overwrite the text behind the pointer it returned. Passing nullptr only asks for the current
    // name. If the wanted locale is not installed, ok is false and the locale stays as it was, so
    // tests check ok first.
    explicit Locale(const char* name) : old(std::setlocale(LC_CTYPE, nullptr)) {
        ok = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    // Runs also when an ASSERT leaves the test early, so the next test does not inherit this one's
    // locale.
    ~Locale() { std::setlocale(LC_CTYPE, old.c_str()); }
    bool ok;

  private:
    std::string old;
};

TEST(TerminalText, ShowsUtf8AndReplacesWhatCannotShow) {
    Locale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok);
    struct Case {
        const char* what;
        QString text;
        std::wstring shown;
    };
    // A high surrogate followed by an ordinary letter instead of its low half. The array has no
    // terminator, so its length is passed along with it.
    const char16_t loneHigh[] = {u'a', 0xD83D, u'b'};
    const Case cases[] = {
        {"ASCII", QString("plain.mp3"), L"plain.mp3"},
        {"UTF-8 name", QString::fromUtf8("Zażółć ★.ogg"), L"Za\u017C\u00F3\u0142\u0107 \u2605.ogg"},
        {"beyond U+FFFF", QString::fromUtf8("\xF0\x9F\x8E\xB5"), L"\U0001F3B5"},
        {"a byte that was not UTF-8",
         QString::fromLocal8Bit("a\xFF"
                                "b"),
         L"a\uFFFDb"},
        {"a lone surrogate", QString::fromUtf16(loneHigh, 3), L"a\uFFFDb"},
        {"escape sequences cannot reach the terminal", QString("\x1B[2Jx\t\x7F"),
         L"\uFFFD[2Jx\uFFFD\uFFFD"},
        {"C1 controls",
         QString::fromUtf8("\xC2\x9B"
                           "1m"),
         L"\uFFFD1m"},
        // "evil\u202Egpj.exe" would show as "evilexe.jpg".
        {"a right-to-left override", QString::fromUtf8("evil\u202Egpj.exe"), L"evil\uFFFDgpj.exe"},
        {"isolates and marks", QString::fromUtf8("\u2066a\u2069\u200Eb\u200F\u202Ac\u202C"),
         L"\uFFFDa\uFFFD\uFFFDb\uFFFD\uFFFDc\uFFFD"},
        {"an invisible space", QString::fromUtf8("a\u200Bb"), L"a\uFFFDb"},
    };
    for (const Case& c : cases) EXPECT_EQ(displayText(c.text), c.shown) << c.what;
}

TEST(TerminalText, OutsideAUtf8LocaleNonAsciiIsAQuestionMark) {
    Locale plain("C");
    ASSERT_TRUE(plain.ok);
    // Replacement goes by character, not by byte: é is two bytes in UTF-8 but gives one question
    // mark, and the ESC gives the other. The a stays.
    EXPECT_EQ(displayText(QString::fromUtf8("é\x1B"
                                            "a")),
              L"??a");
}

TEST(TerminalText, FitsColumnsOfWideCharacters) {
    Locale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok);
    const std::wstring cjk = L"\u65E5\u672C\u8A9E.mp3";  // three characters of two columns
    // Three characters of two columns and the four of the extension: 6 + 4 = 10.
    EXPECT_EQ(columns(cjk), 10);
    // When the text is too wide, the ellipsis takes one of the columns. At width 9 that leaves 8,
    // enough for the three wide characters, the dot and the m. At width 6 it leaves 5: two wide
    // characters take 4 and a third would need 6, so the result is only 5 columns wide. At width
    // 10 or more the text comes back unchanged, and at 0 there is no room even for the ellipsis.
    struct Case {
        int width;
        std::wstring fitted;
    };
    const Case cases[] = {
        {10, cjk},
        {20, cjk},
        {9, L"\u65E5\u672C\u8A9E.m\u2026"},
        {6, L"\u65E5\u672C\u2026"},  // a wide character does not straddle the edge
        {4, L"\u65E5\u2026"},
        {1, L"\u2026"},
        {0, L""},
    };
    for (const Case& c : cases) {
        std::wstring fitted = fitColumns(cjk, c.width);
        EXPECT_EQ(fitted, c.fitted) << c.width;
        // At most the width, not exactly: a wide character that does not fit leaves a column
        // unused, as at width 6.
        EXPECT_LE(columns(fitted), c.width);
    }
}

// Clusters, their columns and their cut, name by name: a base keeps its marks, a conjunct
// stays one, an emoji sequence that terminals count differently comes apart into emoji of
// two columns each, and the ellipsis falls between clusters.
TEST(TerminalText, ClustersKeepTogetherAndTakeTheirColumns) {
    Locale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok);
    // The clusters, columns and cut all describe the shown text, not the name it came from. In the
    // vowel sign case the first cluster takes two columns; cut to 2, the ellipsis leaves only one,
    // so nothing but the ellipsis remains. In the case of the conjunct cut whole, the first
    // cluster takes three, which with the ellipsis fills the 4 exactly.
    struct Case {
        const char* what;
        const char* name;
        std::wstring shown;
        std::vector<std::wstring> clusters;
        int columns;
        int cutTo;
        std::wstring cut;
    };
    const Case cases[] = {
        {"CJK", "日本語", L"日本語", {L"日", L"本", L"語"}, 6, 5, L"日本…"},
        {"combining marks take no column",
         "e\u0301e\u0301e\u0301",
         L"e\u0301e\u0301e\u0301",
         {L"e\u0301", L"e\u0301", L"e\u0301"},
         3,
         2,
         L"e\u0301…"},
        {"a vowel sign stays with its consonant",
         "\u0915\u093F\u0932",
         L"\u0915\u093F\u0932",
         {L"\u0915\u093F", L"\u0932"},
         3,
         2,
         L"…"},
        {"a conjunct is one cluster",
         "\u0915\u094D\u0932\u093F\u092A",
         L"\u0915\u094D\u0932\u093F\u092A",
         {L"\u0915\u094D\u0932\u093F", L"\u092A"},
         4,
         4,
         L"\u0915\u094D\u0932\u093F\u092A"},
        {"the conjunct cut whole",
         "\u0915\u094D\u0932\u093F\u092A\u0932",
         L"\u0915\u094D\u0932\u093F\u092A\u0932",
         {L"\u0915\u094D\u0932\u093F", L"\u092A", L"\u0932"},
         5,
         4,
         L"\u0915\u094D\u0932\u093F…"},
        {"a flag is one cluster",
         "\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7",
         L"\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7",
         {L"\U0001F1EF\U0001F1F5", L"\U0001F1EB\U0001F1F7"},
         4,
         3,
         L"\U0001F1EF\U0001F1F5…"},
        {"a joined family comes apart",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467",
         L"\U0001F468\U0001F469\U0001F467",
         {L"\U0001F468", L"\U0001F469", L"\U0001F467"},
         6,
         5,
         L"\U0001F468\U0001F469…"},
        {"a skin tone is left out",
         "\U0001F44D\U0001F3FD ok",
         L"\U0001F44D ok",
         {L"\U0001F44D", L" ", L"o", L"k"},
         5,
         3,
         L"\U0001F44D…"},
        {"the emoji selector of a narrow heart is left out",
         "\u2764\uFE0Fx",
         L"\u2764x",
         {L"\u2764", L"x"},
         2,
         2,
         L"\u2764x"},
        {"Arabic letters take a column each",
         "\u0645\u0631\u062D\u0628\u0627",
         L"\u0645\u0631\u062D\u0628\u0627",
         {L"\u0645", L"\u0631", L"\u062D", L"\u0628", L"\u0627"},
         5,
         3,
         L"\u0645\u0631…"},
    };
    for (const Case& c : cases) {
        // Everything below works on what displayText returned. The joiners of the family and the
        // skin tone are already gone by then, so clusterEnds and columns see separate emoji.
        std::wstring shown = displayText(QString::fromUtf8(c.name));
        EXPECT_EQ(shown, c.shown) << c.what;
        std::vector<std::wstring> clusters;
        size_t from = 0;
        // The ends are offsets into shown, each one also the start of the next cluster. If the
        // last end fell short of the text, the tail would be missing from the list and the
        // comparison would fail.
        for (size_t end : terminal::clusterEnds(shown)) {
            clusters.push_back(shown.substr(from, end - from));
            from = end;
        }
        EXPECT_EQ(clusters, c.clusters) << c.what;
        EXPECT_EQ(columns(shown), c.columns) << c.what;
        std::wstring cut = fitColumns(shown, c.cutTo);
        EXPECT_EQ(cut, c.cut) << c.what;
        EXPECT_LE(columns(cut), c.cutTo) << c.what;
    }
}

TEST(TerminalText, WrapsAtBlanksAndLineFeeds) {
    Locale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok);
    struct Case {
        // The blank or line feed a line ends at belongs to neither line. A word longer than the
        // width is cut at the width. A character of two columns still gets a line of its own at
        // width 1, though it does not fit, so wrapping always moves forward. Two syllables of two
        // columns each do not fit in 3, so the second starts a new line and leaves a column
        // unused. Empty text gives one empty line, not none.
        std::wstring text;
        int width;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {L"one two three", 7, {L"one two", L"three"}},
        {L"one two three", 20, {L"one two three"}},
        {L"first\nsecond line", 6, {L"first", L"second", L"line"}},
        {L"abcdefghij", 4, {L"abcd", L"efgh", L"ij"}},
        {L"\u65E5\u672C", 1, {L"\u65E5", L"\u672C"}},
        // A line never ends between a consonant and its vowel sign.
        {L"\u0915\u093F\u0915\u093F", 3, {L"\u0915\u093F", L"\u0915\u093F"}},
        {L"", 5, {L""}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapColumns(c.text, c.width), c.lines);
}

// A message near the settings' size limit, of words and of runs without a blank: every line
// fits, and the lines and the blanks they ended at give the text back whole. (Cut by
// measuring and copying the rest again for every line, this took seconds a frame.)
TEST(TerminalText, AMegabyteMessageWrapsWholeAndEveryLineFits) {
    Locale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok);
    std::wstring text;
    // Each seventh piece, starting with the first, is a run of 300 wide characters, 600 columns
    // with no blank to break at, and the word after it follows directly. The other pieces are
    // numbered words, so a line taken from the wrong place does not match by chance.
    for (int i = 0; text.size() < 1000000; ++i)
        text += i % 7 == 0 ? std::wstring(300, L'\u65E5') : L"word" + std::to_wstring(i) + L" ";
    const std::vector<std::wstring> lines = wrapColumns(text, 72);
    // The place in text where the next line has to start.
    size_t at = 0;
    for (const std::wstring& line : lines) {
        // Fatal checks, so that one wrong break ends the test instead of failing again for
        // thousands of lines after it.
        ASSERT_LE(columns(line), 72);
        ASSERT_EQ(text.compare(at, line.size(), line), 0) << "line " << &line - &lines[0];
        at += line.size();
        // Skipping a single blank is enough because the text never has two in a row. A line cut
        // inside a run of wide characters has no blank after it, and the next line starts right
        // there.
        if (at < text.size() && text[at] == L' ') ++at;  // the blank the line ended at
    }
    // Catches a lost tail, which the loop cannot see because it only checks the lines it was
    // given.
    EXPECT_EQ(at, text.size());
}

// The home folder of this process's user as /etc/passwd gives it (the test machines keep
// their users there), read field by field.
std::string homeInPasswd() {
    // The expected value comes from the file itself rather than from the code under test, so the
    // two can disagree.
    std::ifstream in("/etc/passwd");
    const std::string uid = std::to_string(getuid());
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, ':');) fields.push_back(f);
        // In a passwd line the third field is the numeric user id and the sixth the home folder.
        // Empty fields between colons still count, so the indexes hold. Six fields are enough
        // because an empty shell at the end of the line gives no seventh.
        if (fields.size() >= 6 && fields[2] == uid) return fields[5];
    }
    // Marks the test as failed but lets it go on, with an empty home in the expected paths.
    ADD_FAILURE() << "uid " << uid << " is not in /etc/passwd";
    return "";
}

TEST(TerminalLog, PathFollowsTheStateDirectory) {
    struct Case {
        // A nullptr stands for a variable that is not set. An absolute state folder wins; an empty
        // or relative one counts as unset, and the home folder is used with .local/state below it.
        // A home that is unset or relative gives way in turn to the one in passwd. A slash at the
        // end, or a home of just a slash, must not lead to a doubled slash.
        const char* stateHome;
        const char* home;
        std::string path;
    };
    const Case cases[] = {
        {"/x/state", "/home/u", "/x/state/ombrivane/ombrivane.log"},
        {"/x/state/", "/home/u", "/x/state/ombrivane/ombrivane.log"},
        {nullptr, "/home/u", "/home/u/.local/state/ombrivane/ombrivane.log"},
        {"", "/home/u/", "/home/u/.local/state/ombrivane/ombrivane.log"},
        {"relative/state", "/home/u", "/home/u/.local/state/ombrivane/ombrivane.log"},
        {nullptr, "/", "/.local/state/ombrivane/ombrivane.log"},
        {nullptr, nullptr, homeInPasswd() + "/.local/state/ombrivane/ombrivane.log"},
        {nullptr, "relative/home", homeInPasswd() + "/.local/state/ombrivane/ombrivane.log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminal::logFilePath(c.stateHome, c.home), c.path)
            << (c.stateHome ? c.stateHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

// A file that cannot be opened reads as an empty string, which is how a test below expects that no
// old log exists yet.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tells where a descriptor leads. Standard error keeps the number 2 through a redirect, so only
// the file behind it shows whether it was moved and put back.
ino_t inodeOf(int fd) {
    struct stat st {};
    fstat(fd, &st);
    return st.st_ino;
}

// Gives each test a folder of its own and a pipe whose writing end is passed to begin() as the
// descriptor of the terminal. Standard output does not lead to that pipe, so the tests can expect
// it to be left alone.
class TerminalLogRedirect : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(tmp.path().empty());
        dir = tmp.path();
        ASSERT_EQ(pipe(notTty), 0);
    }
    void TearDown() override {
        close(notTty[0]);
        close(notTty[1]);
    }
    testsupport::TempDir tmp;
    std::string dir;
    // The -1 matters when SetUp fails before the pipe exists: TearDown still runs, and closing -1
    // merely fails instead of closing somebody's descriptor.
    int notTty[2] = {-1, -1};
};

TEST_F(TerminalLogRedirect, StandardErrorGoesToTheLogAndComesBack) {
    // Neither folder below dir exists yet, so begin() has to make them.
    const std::string path = dir + "/state/ombrivane/ombrivane.log";
    { std::ofstream(dir + "/placeholder") << ""; }
    ino_t errBefore = inodeOf(STDERR_FILENO);
    ino_t outBefore = inodeOf(STDOUT_FILENO);
    // Two full rounds, each with a new OutputRedirect: the second must find standard error
    // restored, and must add to the log instead of replacing it.
    for (const char* message : {"first run\n", "second run\n"}) {
        terminal::OutputRedirect redirect;
        redirect.begin(path, notTty[1]);
        EXPECT_EQ(inodeOf(STDOUT_FILENO), outBefore) << "standard output is not the terminal";
        std::fputs(message, stderr);
        redirect.end();
        EXPECT_EQ(inodeOf(STDERR_FILENO), errBefore);
    }
    EXPECT_EQ(readFile(path), "first run\nsecond run\n") << "the log is appended to";
    struct stat st {};
    ASSERT_EQ(stat((dir + "/state/ombrivane").c_str(), &st), 0);
    // The folder made for the log is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TerminalLogRedirect, UnopenableLogSwallowsTheOutput) {
    // A regular file where a folder is needed: nothing can be created below it, not even by root,
    // so opening the log fails on any machine.
    const std::string blocker = dir + "/file";
    std::ofstream(blocker) << "not a directory";
    ino_t errBefore = inodeOf(STDERR_FILENO);
    terminal::OutputRedirect redirect;
    redirect.begin(blocker + "/ombrivane/ombrivane.log", notTty[1]);
    struct stat err {
    }, null{};
    fstat(STDERR_FILENO, &err);
    stat("/dev/null", &null);
    // The device number is compared because it identifies the null device itself, whichever node
    // leads to it.
    EXPECT_EQ(err.st_rdev, null.st_rdev) << "standard error should be /dev/null";
    std::fputs("lost\n", stderr);
    redirect.end();
    EXPECT_EQ(inodeOf(STDERR_FILENO), errBefore);
    EXPECT_EQ(readFile(blocker), "not a directory");
}

// A log that another user, a link or a FIFO decides where it goes is no log: nothing is
// written there, the program says so on standard error, and the user's files stay as they were.
TEST_F(TerminalLogRedirect, HostileLogPlacesAreRefused) {
    struct Case {
        const char* what;
        // Changes one thing in an otherwise proper setup. The lambdas capture nothing, so they fit
        // a plain function pointer, and they return nothing, which ASSERT requires. Folder is
        // where the log would be; victim is a file of the user's outside it.
        void (*plant)(const std::string& folder, const std::string& victim);
    };
    const Case cases[] = {
        {"the log is a link to a file of the user's",
         [](const std::string& f, const std::string& v) {
             ASSERT_EQ(symlink(v.c_str(), (f + "/ombrivane.log").c_str()), 0);
         }},
        {"the log is a hard link to it",
         [](const std::string& f, const std::string& v) {
             // A hard link is a second name for the same file, so unlike a symbolic link it cannot
             // be told by its type: it looks like a regular file with the right owner.
             ASSERT_EQ(link(v.c_str(), (f + "/ombrivane.log").c_str()), 0);
         }},
        {"the log is a FIFO",
         [](const std::string& f, const std::string&) {
             // A blocking open for writing waits until a FIFO has a reader, and here there is
             // none, so an open that went ahead that way would hang the test.
             ASSERT_EQ(mkfifo((f + "/ombrivane.log").c_str(), 0600), 0);
         }},
        {"the log belongs to another user",
         [](const std::string& f, const std::string&) {
             std::string log = f + "/ombrivane.log";
             std::ofstream(log) << "theirs\n";
             // Anyone may write to the file, so its permissions give no reason to refuse it; the
             // owner has to be the reason.
             ASSERT_EQ(chmod(log.c_str(), 0666), 0);
             ASSERT_EQ(chown(log.c_str(), testsupport::kNobody, testsupport::kNoGroup), 0);
         }},
        {"the folder belongs to another user",
         [](const std::string& f, const std::string&) {
             ASSERT_EQ(chown(f.c_str(), testsupport::kNobody, testsupport::kNoGroup), 0);
         }},
        {"the folder can be written by others",
         [](const std::string& f, const std::string&) { ASSERT_EQ(chmod(f.c_str(), 0777), 0); }},
        {"the folder is a link to another folder",
         [](const std::string& f, const std::string&) {
             // The real folder keeps its owner and mode under another name, and the link takes its
             // place. What the link leads to is in order, so only the link itself can be the
             // ground for refusing.
             std::string elsewhere = f + ".elsewhere";
             ASSERT_EQ(rename(f.c_str(), elsewhere.c_str()), 0);
             ASSERT_EQ(symlink(elsewhere.c_str(), f.c_str()), 0);
         }},
    };
    // Stands before the loop, so without root none of the cases run, including those that change
    // no owner.
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each case, so that what one case plants cannot make the next one pass.
        testsupport::TempDir home;
        const std::string folder = home.path() + "/state/ombrivane";
        const std::string victim = home.write("victim.txt", "the user's own words\n");
        ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
        // Set explicitly, because the mode mkdir gives depends on the umask. The folder must be
        // acceptable before plant() spoils it, or the refusal would prove nothing about the case.
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
        c.plant(folder, victim);
        const std::string path = folder + "/ombrivane.log";

        // A value openLog could not have left by chance: the -1 below shows that it sets the
        // descriptor on refusal too.
        int fd = 12345;
        EXPECT_NE(terminal::openLog(path, &fd), "");
        EXPECT_EQ(fd, -1);
        {
            // Capturing starts before begin() so that the refusal is caught as well, and the text
            // is taken only after end(), when both messages must have been said.
            testsupport::CapturedOutput said(2, home.path() + "/stderr");
            terminal::OutputRedirect redirect;
            redirect.begin(path, notTty[1]);
            std::fputs("a line for the log\n", stderr);
            redirect.end();
            std::string text = said.text();
            said.stop();
            // Position 0: the refusal is the first thing said. The reason follows the colon and
            // differs by case, so only the start is compared.
            EXPECT_EQ(text.find("ombrivane: not logging: "), 0u) << text;
            EXPECT_NE(text.find("ombrivane: nothing was logged: "), std::string::npos) << text;
            EXPECT_EQ(text.find("a line for the log"), std::string::npos) << text;
        }
        EXPECT_EQ(readFile(victim), "the user's own words\n");
    }
}

TEST_F(TerminalLogRedirect, ALogPastItsSizeStartsAfreshKeepingOneOld) {
    const std::string folder = dir + "/ombrivane";
    const std::string path = folder + "/ombrivane.log";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // One byte more than 4 MiB.
    const std::string big(4 * 1024 * 1024 + 1, 'x');
    // The steps build on each other: each rewrites the log but leaves the old one where the step
    // before put it. The third step's log is small, so the old one from the second must survive;
    // the fourth is too big again, and its extra y shows that the old log really was replaced.
    struct Step {
        std::string before;  // what the log holds before the start
        std::string log;     // what it holds after one line was logged
        std::string old;     // what the one kept holds
    };
    const Step steps[] = {
        {"small\n", "small\nline\n", ""},
        {big, "line\n", big},
        {"a little more\n", "a little more\nline\n", big},
        {big + "y", "line\n", big + "y"},  // the older one gives way
    };
    for (const Step& step : steps) {
        { std::ofstream(path, std::ios::trunc) << step.before; }
        terminal::OutputRedirect redirect;
        redirect.begin(path, notTty[1]);
        std::fputs("line\n", stderr);
        redirect.end();
        EXPECT_EQ(readFile(path), step.log);
        EXPECT_EQ(readFile(path + ".1"), step.old);
    }
}

// What reaches the log, from the program or from a child that inherited its standard error,
// is escaped a line at a time: `cat` of the log cannot drive the terminal.
TEST_F(TerminalLogRedirect, TheLogEscapesEveryonesControlBytes) {
    // ESC becomes the four characters \x1b and a carriage return \x0d, while line feeds stay. The
    // C1 control is escaped as its two bytes, c2 and 9b, yet the star, also several bytes of
    // UTF-8, passes unchanged. The last case has no line feed, so its text must still reach the
    // log by the time the redirect ends.
    struct Case {
        const char* what;
        std::string written;
        std::string logged;
    };
    const Case cases[] = {
        {"a title escape", "\x1b]0;owned\x07 name\n", "\\x1b]0;owned\\x07 name\n"},
        {"cursor moves and a return", "a\x1b[2J\rb\n", "a\\x1b[2J\\x0db\n"},
        {"C1 and DEL",
         "\xc2\x9b"
         "1m\x7f\n",
         "\\xc2\\x9b1m\\x7f\n"},
        {"plain UTF-8 lines", "Señorita ★\nsecond\n", "Señorita ★\nsecond\n"},
        {"no line end at the end", "cut", "cut"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir home;
        const std::string path = home.path() + "/ombrivane/ombrivane.log";
        terminal::OutputRedirect redirect;
        redirect.begin(path, notTty[1]);
        // A child, as the player is: it writes to the standard error it inherited.
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            (void)!write(STDERR_FILENO, c.written.data(), c.written.size());
            // Leaves at once, without the exit handlers and stream flushing that belong to the
            // parent's copy of the test program.
            _exit(0);
        }
        ASSERT_GT(pid, 0);
        // The child must be done before end(), or its bytes might come after the log was closed.
        ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
        redirect.end();
        EXPECT_EQ(readFile(path), c.logged) << c.what;
    }
}

TEST_F(TerminalLogRedirect, ALogThatGrowsPastItsSizeWhileOpenStartsAfresh) {
    const std::string path = dir + "/ombrivane/ombrivane.log";
    // With its line feed each line is 1024 bytes, so the loop below writes exactly 5 MiB: enough
    // to pass the 4 MiB limit once, but not twice.
    const std::string line(1023, 'x');
    terminal::OutputRedirect redirect;
    redirect.begin(path, notTty[1]);
    for (int i = 0; i < 5 * 1024; ++i) std::fprintf(stderr, "%s\n", line.c_str());
    std::fputs("last\n", stderr);
    redirect.end();
    std::string fresh = readFile(path), old = readFile(path + ".1");
    // The change of logs happens in the middle of the writing, under one begin(): the old log
    // holds more than 4 MiB and the fresh one the rest, ending with the last line. The sum of both
    // sizes is 5 MiB and the five bytes of that line, so no line may be dropped or repeated, nor
    // any note added, at the change.
    EXPECT_GT(old.size(), 4u * 1024 * 1024);
    EXPECT_LT(fresh.size(), 2u * 1024 * 1024);
    EXPECT_EQ(fresh.substr(fresh.size() - 5), "last\n");
    // Nothing lost between the two.
    EXPECT_EQ(old.size() + fresh.size(), 5u * 1024 * 1024 + 5);
}

}  // namespace
