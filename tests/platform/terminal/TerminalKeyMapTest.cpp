/*
 * Checks the way from terminal bytes to key codes in two halves. The first feeds byte strings to
 * an InputDecoder, whole and in pieces, and compares the decoded keys with a table. The second
 * starts from decoded keys and checks the bindings: the code a key gives, that no key is bound
 * twice, and the texts made from the bindings for people to read. A decoded key is a PhysicalKey
 * plus a character, and the character matters only when the key is Char; both halves build their
 * expected values with the same two small helpers.
 */
#include "KeyMap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QEvent.h"
#include "InputDecoder.h"

namespace terminal {

// Readable failure messages.
void PrintTo(const DecodedKey& key, std::ostream* os) {
    *os << "key " << static_cast<int>(key.key) << " char " << static_cast<int>(key.ch);
}

}  // namespace terminal

namespace {

using platform::DecodedKey;
using platform::PhysicalKey;
using terminal::InputDecoder;

// A key that is not a character, with 0 in the character's place.
DecodedKey k(PhysicalKey key) {
    return {key, 0};
}
// A typed character: the key part is fixed to Char and c tells which one.
DecodedKey ch(char32_t c) {
    return {PhysicalKey::Char, c};
}

// Feeds everything at once and then flushes, as if the terminal had gone quiet. The flush is what
// makes a trailing ESC an Escape and drops a tail such as "\033[1;".
std::vector<DecodedKey> decodeAll(InputDecoder& decoder, const std::string& bytes) {
    std::vector<DecodedKey> out;
    decoder.feed(bytes.data(), bytes.size(), out);
    decoder.flush(out);
    return out;
}

// One row: the bytes sent and the exact keys, in order, that must come out of them. what only
// names the row when a check fails.
struct DecodeCase {
    const char* what;
    std::string bytes;
    std::vector<DecodedKey> keys;
};

// What the common terminals send, including forms their descriptions may not name.
const DecodeCase kDecodeCases[] = {
    {"cursor keys, both modes",
     "\033[A\033OB\033[C\033OD",
     {k(PhysicalKey::Up), k(PhysicalKey::Down), k(PhysicalKey::Right), k(PhysicalKey::Left)}},
    {"xterm Shift-arrows (missing from screen's description)",
     "\033[1;2D\033[1;2C",
     {k(PhysicalKey::ShiftLeft), k(PhysicalKey::ShiftRight)}},
    {"rxvt Shift-arrows", "\033[d\033[c", {k(PhysicalKey::ShiftLeft), k(PhysicalKey::ShiftRight)}},
    {"page keys", "\033[5~\033[6~", {k(PhysicalKey::PageUp), k(PhysicalKey::PageDown)}},
    {"Home and End, four spellings each",
     "\033[H\033OH\033[1~\033[7~\033[F\033OF\033[4~\033[8~",
     {k(PhysicalKey::Home), k(PhysicalKey::Home), k(PhysicalKey::Home), k(PhysicalKey::Home),
      k(PhysicalKey::End), k(PhysicalKey::End), k(PhysicalKey::End), k(PhysicalKey::End)}},
    {"F1 and F2: xterm, vt220, Linux console",
     "\033OP\033[11~\033[[A\033OQ\033[12~\033[[B",
     {k(PhysicalKey::F1), k(PhysicalKey::F1), k(PhysicalKey::F1), k(PhysicalKey::F2),
      k(PhysicalKey::F2), k(PhysicalKey::F2)}},
    {"soft keys", "\033[20~\033[21~", {k(PhysicalKey::F9), k(PhysicalKey::F10)}},
    {"focus reports", "\033[I\033[O", {k(PhysicalKey::FocusIn), k(PhysicalKey::FocusOut)}},
    {"Enter as CR, LF and keypad Enter",
     "\r\n\033OM",
     {k(PhysicalKey::Enter), k(PhysicalKey::Enter), k(PhysicalKey::Enter)}},
    {"characters, UTF-8 of every length",
     "q \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
     {ch(U'q'), ch(U' '), ch(U'\u00E9'), ch(U'\u20AC'), ch(U'\U0001F600')}},
    {"unknown control sequences are dropped whole",
     "\033[1;5Dx\033[200~y\033Ox",
     {ch(U'x'), ch(U'y')}},
    {"invalid UTF-8 is dropped, the next byte is read anew",
     "\xFF"
     "a\xC3(\xE2\x82q",
     {ch(U'a'), ch(U'('), ch(U'q')}},
    {"overlong and surrogate encodings are not characters", "\xC0\xAF\xED\xB2\x80z", {ch(U'z')}},
    {"ESC before a character is Escape, then the character",
     "\033q",
     {k(PhysicalKey::Escape), ch(U'q')}},
    {"ESC ESC is two Escapes", "\033\033", {k(PhysicalKey::Escape), k(PhysicalKey::Escape)}},
    {"a lone ESC is Escape once nothing more comes", "\033", {k(PhysicalKey::Escape)}},
    {"a cut-off sequence that nothing completes is dropped", "a\033[1;", {ch(U'a')}},
};

TEST(TerminalInputDecoder, DecodesWhatTerminalsSend) {
    for (const DecodeCase& c : kDecodeCases) {
        // Made anew for each row, so a failing row cannot leave bytes behind that spoil the ones
        // after it.
        InputDecoder decoder;
        EXPECT_EQ(decodeAll(decoder, c.bytes), c.keys) << c.what;
        EXPECT_FALSE(decoder.waiting()) << c.what;
    }
}

// A terminal may deliver a sequence in pieces; a read never splits a key in two.
TEST(TerminalInputDecoder, SameKeysWhenBytesComeOneByOne) {
    for (const DecodeCase& c : kDecodeCases) {
        InputDecoder decoder;
        std::vector<DecodedKey> out;
        // One byte at a time makes the decoder keep its place inside sequences and inside UTF-8:
        // the three bytes of U+20AC arrive in three feeds and must still give one character.
        for (char b : c.bytes) decoder.feed(&b, 1, out);
        decoder.flush(out);
        EXPECT_EQ(out, c.keys) << c.what;
    }
}

TEST(TerminalInputDecoder, WaitsForTheRestOfASequence) {
    InputDecoder decoder;
    std::vector<DecodedKey> out;
    // ESC, [, 1 and ; are four bytes that so far name no key, so nothing comes out and the decoder
    // says it is waiting.
    decoder.feed("\033[1;", 4, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(decoder.waiting());
    decoder.feed("2D", 2, out);
    // The held bytes and these two make "\033[1;2D", and the key comes out without a flush because
    // the sequence is complete.
    EXPECT_EQ(out, std::vector<DecodedKey>{k(PhysicalKey::ShiftLeft)});
    EXPECT_FALSE(decoder.waiting());

    decoder.feed("\033", 1, out);
    EXPECT_TRUE(decoder.waiting()) << "a lone ESC may be the start of a sequence";
    // The count stays at one, the ShiftLeft from before: the ESC is neither given as Escape nor
    // dropped while more may come.
    EXPECT_EQ(out.size(), 1u);
}

TEST(TerminalInputDecoder, TerminalDescriptionAddsAndOverridesSequences) {
    // Added sequences are looked at beside the built-in ones: "\033[99~" is new, while "\033[H"
    // gives Home in the table above and must give End here. The last two calls must change
    // nothing, so x stays a character and F1 and F2 do not turn up.
    InputDecoder decoder;
    decoder.addSequence("\033[99~", PhysicalKey::F9);
    decoder.addSequence("\033[H", PhysicalKey::End);  // the description's word wins
    decoder.addSequence("", PhysicalKey::F1);         // a key the description lacks
    decoder.addSequence("x", PhysicalKey::F2);        // not a sequence: characters stay characters
    EXPECT_EQ(decodeAll(decoder, "\033[99~\033[Hx"),
              (std::vector<DecodedKey>{k(PhysicalKey::F9), k(PhysicalKey::End), ch(U'x')}));
}

// A decoded key and the Qt key code it must give, or -1 for a key that is bound to nothing.
struct CodeCase {
    DecodedKey key;
    int code;
};

TEST(TerminalKeyMap, KeysGiveTheirCodes) {
    // Several keys may share a code: F2 and q both give Key_F2. Letters are told apart by case, so
    // q has a code and Q has none. The rows at the end give -1, among them FocusIn, which the
    // decoder does report but which is no key press to act on.
    const CodeCase cases[] = {
        // Browsing.
        {k(PhysicalKey::Up), Qt::Key_Up},
        {k(PhysicalKey::Down), Qt::Key_Down},
        {k(PhysicalKey::PageUp), Qt::Key_Prior},
        {k(PhysicalKey::PageDown), Qt::Key_Next},
        {k(PhysicalKey::Home), Qt::Key_Home},
        {k(PhysicalKey::End), Qt::Key_End},
        {k(PhysicalKey::Enter), Qt::Key_Return},
        {k(PhysicalKey::F9), Qt::Key_F9},
        {k(PhysicalKey::F10), Qt::Key_F10},
        {k(PhysicalKey::Escape), Qt::Key_Escape},
        // Playing.
        {k(PhysicalKey::Left), Qt::Key_Left},
        {k(PhysicalKey::Right), Qt::Key_Right},
        {k(PhysicalKey::F1), Qt::Key_F1},
        {k(PhysicalKey::F2), Qt::Key_F2},
        {ch(U' '), Qt::Key_F26},
        {k(PhysicalKey::ShiftLeft), Qt::Key_F28},
        {k(PhysicalKey::ShiftRight), Qt::Key_F29},
        // Aliases.
        {ch(U'q'), Qt::Key_F2},
        {ch(U'p'), Qt::Key_F26},
        {ch(U'o'), Qt::Key_F1},
        {ch(U'+'), Qt::Key_Prior},
        {ch(U'*'), Qt::Key_Prior},
        {ch(U'-'), Qt::Key_Next},
        {ch(U'/'), Qt::Key_Next},
        {ch(U'<'), Qt::Key_F28},
        {ch(U'>'), Qt::Key_F29},
        {ch(U'j'), Qt::Key_Down},
        {ch(U'k'), Qt::Key_Up},
        // Nothing else.
        {ch(U'a'), -1},
        {ch(U'Q'), -1},
        {ch(U'\u00E9'), -1},
        {k(PhysicalKey::F3), -1},
        {k(PhysicalKey::FocusIn), -1},
        {k(PhysicalKey::None), -1},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(platform::keyCode(c.key), c.code)
            << "key " << static_cast<int>(c.key.key) << " char " << static_cast<int>(c.key.ch);
}

// Two bindings for one key would make its code depend on which is found first.
TEST(TerminalKeyMap, EveryKeyHasOneCode) {
    // j starts after i, so a pair is compared once and an entry not with itself. Entries with the
    // same named key clash whatever their character is, but two Char entries clash only on the
    // same character: q and p may both be bound.
    const auto& map = platform::keyBindings();
    for (size_t i = 0; i < map.size(); ++i)
        for (size_t j = i + 1; j < map.size(); ++j)
            EXPECT_FALSE(map[i].key == map[j].key &&
                         (map[i].key != PhysicalKey::Char || map[i].ch == map[j].ch))
                << map[i].name << " is bound twice";
}

// The text is a table with a row per code: its keys, its name, a use that comes with the bindings,
// and the use the caller passed in. Key_Left has neither use and still gets its row, while Key_F3
// has a use but no key and gets none.
TEST(TerminalKeyMap, TextJoinsAliasesAndNamesCodes) {
    // The uses while playing are the caller's; a code no key gives has no row.
    std::string text = platform::keyMapText({{Qt::Key_Prior, "volume up"},
                                             {Qt::Key_F28, "seek back 300 s"},
                                             {Qt::Key_F2, "stop"},
                                             {Qt::Key_F3, "nothing on this terminal"}});
    // Rows are searched for one by one, so the test leaves their order and the heading free. A row
    // is matched through its line feed, so nothing may follow the last column.
    for (const char* row : {
             "| PgUp, +, * | `Key_Prior` | page up | volume up |\n",
             "| Shift-Left, < | `Key_F28` |  | seek back 300 s |\n",
             "| F2, q | `Key_F2` |  | stop |\n",
             "| F9 | `Key_F9` | left soft key (options menu) |  |\n",
             "| Left | `Key_Left` |  |  |\n",
         })
        EXPECT_NE(text.find(row), std::string::npos) << row << "in\n" << text;
    // Looks for the use rather than the code's name, so it would be found in whatever form it had
    // slipped in.
    EXPECT_EQ(text.find("nothing on this terminal"), std::string::npos) << text;
}

// The names are joined in the same order as in the first column of the table above, the named key
// before its aliases. A code without keys gives an empty string, not an error.
TEST(TerminalKeyMap, KeyNamesJoinTheKeysOfOneCode) {
    const std::pair<int, const char*> cases[] = {
        {Qt::Key_Prior, "PgUp, +, *"},  {Qt::Key_Next, "PgDn, -, /"}, {Qt::Key_F2, "F2, q"},
        {Qt::Key_F28, "Shift-Left, <"}, {Qt::Key_Home, "Home"},       {Qt::Key_F3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::keyNames(c.first), c.second) << c.first;
}

}  // namespace
