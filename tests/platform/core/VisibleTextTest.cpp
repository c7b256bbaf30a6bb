#include "VisibleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::escapeControls;
using platform::visibleText;

TEST(VisibleText, ControlsAreEscapedAndTheRestIsUnchanged) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain text", "'/a b/mplayer' -identify '/m/x.mp3'",
         "'/a b/mplayer' -identify '/m/x.mp3'"},
        {"UTF-8 letters and a backslash", "Señorita \\ ★.mp3", "Señorita \\ ★.mp3"},
        {"a title-setting escape", "\x1b]0;pwned\x07.mp3", "\\x1b]0;pwned\\x07.mp3"},
        {"cursor movement", "a\x1b[2J\x1b[1;1Hb", "a\\x1b[2J\\x1b[1;1Hb"},
        {"line feed, return, tab, NUL", std::string("a\nb\rc\td\0e", 9),
         "a\\x0ab\\x0dc\\x09d\\x00e"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 controls in UTF-8",
         "\xc2\x9b"
         "1m\xc2\x85",
         "\\xc2\\x9b1m\\xc2\\x85"},
        {"U+00A0 is not a control", "\xc2\xa0", "\xc2\xa0"},
        {"bytes that are not UTF-8",
         "a\x9b"
         "b\xff\xc3",
         "a\\x9bb\\xff\\xc3"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
        {"an encoded surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+FFFF", "\xf0\x9f\x8e\xb5", "\xf0\x9f\x8e\xb5"},
        {"a cut sequence at the end", "x\xe2\x98", "x\\xe2\\x98"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeControls(c.in), c.out) << c.what;
}

TEST(VisibleText, InvisibleFormatCharactersGetAVisibleReplacement) {
    struct Case {
        const char* what;
        const char* in;   // UTF-8
        const char* out;  // UTF-8
    };
    const Case cases[] = {
        {"an override that reverses the extension", "evil\u202Egpj.exe", "evil\uFFFDgpj.exe"},
        {"every embedding and override", "\u202A\u202B\u202C\u202D\u202E",
         "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"every isolate", "\u2066\u2067\u2068\u2069", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"the marks", "a\u200Eb\u200Fc\u061Cd", "a\uFFFDb\uFFFDc\uFFFDd"},
        {"invisible separators", "a\u200Bb\u2060c\uFEFFd", "a\uFFFDb\uFFFDc\uFFFDd"},
        {"joiners that scripts need stay", "\u0915\u094D\u200D\u0937", "\u0915\u094D\u200D\u0937"},
        {"right-to-left letters stay", "\u05E9\u05DC\u05D5\u05DD", "\u05E9\u05DC\u05D5\u05DD"},
        {"plain text", "song.mp3", "song.mp3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visibleText(QString::fromUtf8(c.in)).utf8(), c.out) << c.what;
    EXPECT_TRUE(visibleText(QString()).isNull());
}

}  // namespace
