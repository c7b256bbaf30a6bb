// Which characters plain-text output escapes and every screen draws as a replacement.
#include "VisibleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::escapeControls;

// Escaping goes byte by byte: each byte of a control or of a malformed sequence becomes \x and two
// lowercase hex digits, so U+009B, the bytes c2 9b, comes out as \xc2\x9b. A backslash in the
// input stays single, so the output alone does not tell an escape from the same text in the input.
TEST(VisibleText, ControlsAreEscapedAndTheRestIsUnchanged) {
    struct Case {
        const char* what;
        // A std::string and not a const char*, so that a row can give a length and keep a NUL
        // inside: a, LF, b, CR, c, TAB, d, NUL, e are nine bytes.
        std::string in;
        std::string out;
    };
    // A hex escape in a literal takes in all the hex digits after it, so literals are split where
    // the text goes on with 1 or b: unsplit, \x9b and 1m would be read as \x9b1.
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

// The characters that every screen shows as a replacement: those that reorder or hide the
// text around them, and none that a script needs or a name may hold.
TEST(VisibleText, InvisibleFormatCharactersAreTheOnesThatHideOrReorderText) {
    struct Case {
        const char* what;
        char32_t first, last;  // every code point from first to last
        bool invisible;
    };
    // False rows sit in the gaps between true ranges: 0x2065 parts 0x2060-0x2064 from
    // 0x2066-0x2069, and 0x200C-0x200D part 0x200B from 0x200E, so those ranges must not be
    // merged.
    const Case cases[] = {
        {"the Arabic letter mark", 0x061C, 0x061C, true},
        {"the zero-width space", 0x200B, 0x200B, true},
        {"the left-to-right and right-to-left marks", 0x200E, 0x200F, true},
        {"every embedding and override", 0x202A, 0x202E, true},
        {"the word joiner and the invisible operators", 0x2060, 0x2064, true},
        {"every isolate", 0x2066, 0x2069, true},
        {"the byte order mark", 0xFEFF, 0xFEFF, true},
        {"the joiners that scripts need", 0x200C, 0x200D, false},
        {"the neighbours of the ranges", 0x200A, 0x200A, false},
        {"the neighbours of the ranges", 0x2029, 0x2029, false},
        {"the neighbours of the ranges", 0x202F, 0x202F, false},
        {"the neighbours of the ranges", 0x2065, 0x2065, false},
        {"the neighbours of the ranges", 0x206A, 0x206A, false},
        {"the neighbours of the ranges", 0xFEFE, 0xFEFE, false},
        {"letters, right-to-left ones too", 0x05E9, 0x05EA, false},
        {"plain text", 0x20, 0x7E, false},
    };
    // Both ends count, so a row with first equal to last checks one code point.
    for (const Case& c : cases)
        for (char32_t cp = c.first; cp <= c.last; ++cp)
            EXPECT_EQ(platform::isInvisibleFormat(cp), c.invisible)
                << c.what << " U+" << std::hex << static_cast<unsigned>(cp);
}

}  // namespace
