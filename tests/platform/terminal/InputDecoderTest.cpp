// What terminals send, decoded into keys, also when it arrives in pieces.
#include "InputDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KeyMap.h"
#include "support/Keys.h"

namespace {

using platform::DecodedKey;
using platform::PhysicalKey;
using terminal::InputDecoder;

using testsupport::ch;
using testsupport::k;

// Runs a whole input to its end: one feed, then a flush, so the result holds the keys settled
// while reading and also what the decoder was still holding back, such as the lone ESC that turns
// into Escape only at the flush. Sequences added to the decoder beforehand stay in force, since it
// belongs to the caller.
std::vector<DecodedKey> decodeAll(InputDecoder& decoder, const std::string& bytes) {
    std::vector<DecodedKey> out;
    decoder.feed(bytes.data(), bytes.size(), out);
    decoder.flush(out);
    return out;
}

// The keys are compared whole and in order, so a dropped sequence is shown by the absence of any
// key for it. A hex escape in a literal swallows each hex digit that follows, hence the split
// between \xFF and the letter a.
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
        InputDecoder decoder;
        EXPECT_EQ(decodeAll(decoder, c.bytes), c.keys) << c.what;
        // Nothing may be left pending after the flush, even for the cut-off sequence that yields
        // no key.
        EXPECT_FALSE(decoder.waiting()) << c.what;
    }
}

// A terminal may deliver a sequence in pieces; a read never splits a key in two.
TEST(TerminalInputDecoder, SameKeysWhenBytesComeOneByOne) {
    for (const DecodeCase& c : kDecodeCases) {
        InputDecoder decoder;
        std::vector<DecodedKey> out;
        // Each call brings one byte, so the decoder has to carry its state across calls: the euro
        // sign's E2 82 AC comes in three feeds and gives one key. The flush waits until the last
        // byte; after the first byte of an arrow key it would turn the ESC into Escape.
        for (char b : c.bytes) decoder.feed(&b, 1, out);
        decoder.flush(out);
        EXPECT_EQ(out, c.keys) << c.what;
    }
}

TEST(TerminalInputDecoder, WaitsForTheRestOfASequence) {
    InputDecoder decoder;
    std::vector<DecodedKey> out;
    // The four bytes are ESC, [, 1 and ;. With 2D they become the xterm form of Shift-Left, so one
    // key comes out, and none before that.
    decoder.feed("\033[1;", 4, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(decoder.waiting());
    decoder.feed("2D", 2, out);
    EXPECT_EQ(out, std::vector<DecodedKey>{k(PhysicalKey::ShiftLeft)});
    EXPECT_FALSE(decoder.waiting());

    decoder.feed("\033", 1, out);
    EXPECT_TRUE(decoder.waiting()) << "a lone ESC may be the start of a sequence";
    // Still the one key from before: without a flush the ESC is held, not reported.
    EXPECT_EQ(out.size(), 1u);
}

TEST(TerminalInputDecoder, TerminalDescriptionAddsAndOverridesSequences) {
    InputDecoder decoder;
    decoder.addSequence("\033[99~", PhysicalKey::F9);
    // ESC [ H is Home for a decoder without additions, as the table above shows.
    decoder.addSequence("\033[H", PhysicalKey::End);  // the description's word wins
    decoder.addSequence("", PhysicalKey::F1);         // a key the description lacks
    decoder.addSequence("x", PhysicalKey::F2);        // not a sequence: characters stay characters
    // Neither F1 nor F2 may appear here: the empty sequence matches nothing and x arrives as a
    // character.
    EXPECT_EQ(decodeAll(decoder, "\033[99~\033[Hx"),
              (std::vector<DecodedKey>{k(PhysicalKey::F9), k(PhysicalKey::End), ch(U'x')}));
}

}  // namespace
