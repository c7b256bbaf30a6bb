/*
 * Ties terminal keys to key codes and help wording in one constant table, and answers every
 * question from it. keyCode() searches the rows for a decoded key, while keyGroups() folds
 * neighbouring rows into one entry and keyMapText() prints those entries as a Markdown table.
 * Because lookup and help read the same rows, a key added to the table appears in both.
 */
#include "KeyMap.h"

#include <cstring>

#include "KeyNames.h"
#include "QEvent.h"

namespace terminal {

namespace {

// Marks a column in which the key has no described use; keyMapText() turns it into an empty cell.
const char* const kNothing = nullptr;

// Aliases follow the key they stand for, so that keyGroups() joins them.
const std::vector<KeyBinding> kBindings = {
    {"Up", TermKey::Up, 0, Qt::Key_Up, "previous row or entry", kNothing},
    {"k", TermKey::Char, U'k', Qt::Key_Up, "previous row or entry", kNothing},
    {"Down", TermKey::Down, 0, Qt::Key_Down, "next row or entry", kNothing},
    {"j", TermKey::Char, U'j', Qt::Key_Down, "next row or entry", kNothing},
    {"PgUp", TermKey::PageUp, 0, Qt::Key_Prior, "page up", "volume up"},
    {"+", TermKey::Char, U'+', Qt::Key_Prior, "page up", "volume up"},
    {"*", TermKey::Char, U'*', Qt::Key_Prior, "page up", "volume up"},
    {"PgDn", TermKey::PageDown, 0, Qt::Key_Next, "page down", "volume down"},
    {"-", TermKey::Char, U'-', Qt::Key_Next, "page down", "volume down"},
    {"/", TermKey::Char, U'/', Qt::Key_Next, "page down", "volume down"},
    {"Home", TermKey::Home, 0, Qt::Key_Home, "first row", kNothing},
    {"End", TermKey::End, 0, Qt::Key_End, "last row", kNothing},
    {"Enter", TermKey::Enter, 0, Qt::Key_Return,
     "open the folder or play the file; choose in a menu or dialog", kNothing},
    {"Esc", TermKey::Escape, 0, Qt::Key_Escape, "close the menu or dialog", kNothing},
    {"F9", TermKey::F9, 0, Qt::Key_F9, "left soft key (options menu)", kNothing},
    {"F10", TermKey::F10, 0, Qt::Key_F10, "right soft key (quit)", kNothing},
    {"Left", TermKey::Left, 0, Qt::Key_Left, kNothing, "seek back 30 s"},
    {"Right", TermKey::Right, 0, Qt::Key_Right, kNothing, "seek forward 30 s"},
    {"Shift-Left", TermKey::ShiftLeft, 0, Qt::Key_F28, kNothing, "seek back 300 s"},
    {"<", TermKey::Char, U'<', Qt::Key_F28, kNothing, "seek back 300 s"},
    {"Shift-Right", TermKey::ShiftRight, 0, Qt::Key_F29, kNothing, "seek forward 300 s"},
    {">", TermKey::Char, U'>', Qt::Key_F29, kNothing, "seek forward 300 s"},
    {"Space", TermKey::Char, U' ', Qt::Key_F26, kNothing, "pause or resume"},
    {"p", TermKey::Char, U'p', Qt::Key_F26, kNothing, "pause or resume"},
    {"F1", TermKey::F1, 0, Qt::Key_F1, kNothing, "on-screen display"},
    {"o", TermKey::Char, U'o', Qt::Key_F1, kNothing, "on-screen display"},
    {"F2", TermKey::F2, 0, Qt::Key_F2, kNothing, "stop"},
    {"q", TermKey::Char, U'q', Qt::Key_F2, kNothing, "stop"},
};

// Compares contents, since equal literals need not share an address. Null equals only null and
// never reaches strcmp, which may not be given it.
bool sameText(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

}  // namespace

const std::vector<KeyBinding>& keyBindings() {
    return kBindings;
}

int keyCode(const DecodedKey& key) {
    for (const KeyBinding& b : kBindings) {
        if (b.key != key.key) continue;
        // All character rows share TermKey::Char, so the character decides between them: "j"
        // passes over the "k" row and stops at its own, giving Key_Down. For other keys ch is
        // ignored.
        if (b.key == TermKey::Char && b.ch != key.ch) continue;
        return b.code;
    }
    // Keys without a row end here, such as F3 or a capital "K", as characters match exactly.
    return -1;
}

std::vector<KeyGroup> keyGroups() {
    std::vector<KeyGroup> groups;
    for (const KeyBinding& b : kBindings) {
        // Only the last group is compared, so rows to be joined must be adjacent: PgUp, + and *
        // become "PgUp, +, *". A differing description starts a new group even under the same
        // code.
        if (!groups.empty() && groups.back().code == b.code &&
            sameText(groups.back().browsing, b.browsing) &&
            sameText(groups.back().playing, b.playing)) {
            groups.back().names += std::string(", ") + b.name;
            continue;
        }
        groups.push_back({b.name, b.code, b.browsing, b.playing});
    }
    return groups;
}

std::string keyMapText() {
    std::string text =
        "| Key | Key code | In the list | While playing |\n"
        "|---|---|---|---|\n";
    // Null descriptions are replaced before joining, as a std::string cannot be appended from a
    // null pointer.
    for (const KeyGroup& g : keyGroups()) {
        // A "|" in a key name would end the cell; none of ours has one.
        text += "| " + g.names + " | `Key_" + platform::keyName(g.code) + "` | " +
                (g.browsing ? g.browsing : "") + " | " + (g.playing ? g.playing : "") + " |\n";
    }
    return text;
}

}  // namespace terminal
