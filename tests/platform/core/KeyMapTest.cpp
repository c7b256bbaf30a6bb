// The key map: every key gives its code, one code per key, and its table as text.
#include "KeyMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "KeyNames.h"
#include "QEvent.h"
#include "WindowKeys.h"
#include "support/Keys.h"

namespace {

using platform::DecodedKey;
using platform::PhysicalKey;

using testsupport::ch;
using testsupport::k;

// One expected lookup; a code of -1 means that the key is not bound.
struct CodeCase {
    DecodedKey key;
    int code;
};

TEST(KeyMap, KeysGiveTheirCodes) {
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
        {ch(U'n'), Qt::Key_MediaNext},
        {ch(U'b'), Qt::Key_MediaPrev},
        {ch(U'm'), Qt::Key_VolumeMute},
        // A window's own keys come by their name there, never from a terminal.
        {k(PhysicalKey::Window), -1},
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

TEST(KeyMap, EveryKeyHasOneCode) {
    const auto& map = platform::keyBindings();
    for (size_t i = 0; i < map.size(); ++i)
        for (size_t j = i + 1; j < map.size(); ++j)
            EXPECT_FALSE(map[i].key == map[j].key &&
                         (map[i].key != PhysicalKey::Char || map[i].ch == map[j].ch) &&
                         (map[i].key != PhysicalKey::Window ||
                          std::string(map[i].windowKey) == map[j].windowKey))
                << map[i].name << " is bound twice";
}

// A window's key with a code of its own is one row of its list: the row gives the key its
// code, a name in scripts both ways, and its one row of the key map, joined in the README
// with the terminal's keys of that code. A value given twice is caught: the name of the
// value is the first row's.
TEST(KeyMap, AWindowsOwnKeyIsOneRow) {
    struct Row {
        int code;
        const char* codeName;
        const char* name;
        const char* windowName;
    };
#define OMBRIVANE_TEST_ROW(code, value, name, windowName, inTheList) \
    {value, #code, name, windowName},
    const Row rows[] = {OMBRIVANE_WINDOW_KEYS(OMBRIVANE_TEST_ROW)};
#undef OMBRIVANE_TEST_ROW
    for (const Row& row : rows) {
        SCOPED_TRACE(row.codeName);
        EXPECT_EQ(platform::keyName(row.code), row.codeName);
        EXPECT_EQ(platform::keyCodeFromName(row.codeName), row.code);
        int bound = 0;
        for (const platform::KeyBinding& b : platform::keyBindings())
            if (b.code == row.code && b.key == PhysicalKey::Window) {
                ++bound;
                EXPECT_STREQ(b.name, row.name);
                EXPECT_STREQ(b.windowKey, row.windowName);
                EXPECT_TRUE(b.windowOnly);
            }
        EXPECT_EQ(bound, 1);
    }
    // Joined with the terminal's key of its code, in the terminal key's place.
    const std::string text = platform::keyMapText({});
    EXPECT_NE(text.find("| n, Next | `Key_MediaNext` |"), std::string::npos) << text;
    EXPECT_LT(text.find("| m, Mute |"), text.find("| Space, p, Play/Pause |")) << text;
}

TEST(KeyMap, TextJoinsAliasesAndNamesCodes) {
    // The uses while playing are the caller's; a code no key gives has no row.
    std::string text = platform::keyMapText({{Qt::Key_Prior, "volume up"},
                                             {Qt::Key_F28, "seek back 300 s"},
                                             {Qt::Key_F2, "stop"},
                                             {Qt::Key_F3, "nothing on this terminal"}});
    // Each row is looked up as a substring, so spacing and the order of names within a cell
    // matter, but the order of the rows does not. A code without a given use keeps its row with an
    // empty last cell, as Key_Left does.
    for (const char* row : {
             // The keys only a window gets join the README's rows.
             "| PgUp, +, *, Volume Up | `Key_Prior` | page up | volume up |\n",
             "| F2, q, Stop | `Key_F2` |  | stop |\n",
             "| Back | `Key_Back` | the parent folder (the back row); close the menu or dialog |  "
             "|\n",
             "| Shift-Left, < | `Key_F28` |  | seek back 300 s |\n",
             "| F9 | `Key_F9` | left soft key (options menu) |  |\n",
             "| Left | `Key_Left` |  |  |\n",
         })
        EXPECT_NE(text.find(row), std::string::npos) << row << "in\n" << text;
    EXPECT_EQ(text.find("nothing on this terminal"), std::string::npos) << text;
}

TEST(KeyMap, KeyNamesJoinTheKeysOfOneCode) {
    // A terminal's help names only what a terminal sends: no media keys, no Back.
    const std::pair<int, const char*> cases[] = {
        {Qt::Key_F26, "Space, p"},    {Qt::Key_Back, ""},    {Qt::Key_Prior, "PgUp, +, *"},
        {Qt::Key_Next, "PgDn, -, /"}, {Qt::Key_F2, "F2, q"}, {Qt::Key_F28, "Shift-Left, <"},
        {Qt::Key_Home, "Home"},       {Qt::Key_F3, ""},
    };
    // Key_F3 gives an empty text because no key is bound to it. Key_Back is bound but gives one
    // too, since its key comes only from a window.
    for (const auto& c : cases) EXPECT_EQ(platform::keyNames(c.first), c.second) << c.first;
}

}  // namespace
