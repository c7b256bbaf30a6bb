#include "TerminalText.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "QString.h"
#include "support/Files.h"
#include "TerminalLog.h"

namespace {

using terminal::columns;
using terminal::displayText;
using terminal::fitColumns;
using terminal::wrapColumns;

// Sets LC_CTYPE for one test and puts the old one back.
class Locale {
  public:
    explicit Locale(const char* name) : old(std::setlocale(LC_CTYPE, nullptr)) {
        ok = std::setlocale(LC_CTYPE, name) != nullptr;
    }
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
    EXPECT_EQ(displayText(QString::fromUtf8("é\x1B"
                                            "a")),
              L"??a");
}

TEST(TerminalText, FitsColumnsOfWideCharacters) {
    Locale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok);
    const std::wstring cjk = L"\u65E5\u672C\u8A9E.mp3";  // three characters of two columns
    EXPECT_EQ(columns(cjk), 10);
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
        EXPECT_LE(columns(fitted), c.width);
    }
}

TEST(TerminalText, WrapsAtBlanksAndLineFeeds) {
    Locale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok);
    struct Case {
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
        {L"", 5, {L""}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapColumns(c.text, c.width), c.lines);
}

TEST(TerminalLog, PathFollowsTheStateDirectory) {
    struct Case {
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminal::logFilePath(c.stateHome, c.home), c.path)
            << (c.stateHome ? c.stateHome : "(unset)") << " " << c.home;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ino_t inodeOf(int fd) {
    struct stat st {};
    fstat(fd, &st);
    return st.st_ino;
}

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
    int notTty[2] = {-1, -1};
};

TEST_F(TerminalLogRedirect, StandardErrorGoesToTheLogAndComesBack) {
    const std::string path = dir + "/state/ombrivane/ombrivane.log";
    { std::ofstream(dir + "/placeholder") << ""; }
    ino_t errBefore = inodeOf(STDERR_FILENO);
    ino_t outBefore = inodeOf(STDOUT_FILENO);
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
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TerminalLogRedirect, UnopenableLogSwallowsTheOutput) {
    const std::string blocker = dir + "/file";
    std::ofstream(blocker) << "not a directory";
    ino_t errBefore = inodeOf(STDERR_FILENO);
    terminal::OutputRedirect redirect;
    redirect.begin(blocker + "/ombrivane/ombrivane.log", notTty[1]);
    struct stat err {
    }, null{};
    fstat(STDERR_FILENO, &err);
    stat("/dev/null", &null);
    EXPECT_EQ(err.st_rdev, null.st_rdev) << "standard error should be /dev/null";
    std::fputs("lost\n", stderr);
    redirect.end();
    EXPECT_EQ(inodeOf(STDERR_FILENO), errBefore);
    EXPECT_EQ(readFile(blocker), "not a directory");
}

}  // namespace
