// The one table of keyboard keys, their key codes and what they do in the list.
#include "KeyMap.h"

#include <algorithm>
#include <cstring>

#include "KeyNames.h"
#include "QEvent.h"

namespace platform {

namespace {

// For keys without a use in the list; keyMapText leaves their cell empty.
const char* const kNothing = nullptr;

// The keys of one code are joined by keyGroups() in the order of this table; a key of a
// window's own with a code of its own is a row of WindowKeys.h, at the end.
const std::vector<KeyBinding> kBindings = {
    {"Up", PhysicalKey::Up, 0, Qt::Key_Up, "previous row or entry"},
    {"k", PhysicalKey::Char, U'k', Qt::Key_Up, "previous row or entry"},
    {"Down", PhysicalKey::Down, 0, Qt::Key_Down, "next row or entry"},
    {"j", PhysicalKey::Char, U'j', Qt::Key_Down, "next row or entry"},
    {"PgUp", PhysicalKey::PageUp, 0, Qt::Key_Prior, "page up"},
    {"+", PhysicalKey::Char, U'+', Qt::Key_Prior, "page up"},
    {"*", PhysicalKey::Char, U'*', Qt::Key_Prior, "page up"},
    // A phone's volume rocker is its page keys, as on the phone the table was made for.
    {"Volume Up", PhysicalKey::Window, 0, Qt::Key_Prior, "page up", true, "VolumeUp"},
    {"PgDn", PhysicalKey::PageDown, 0, Qt::Key_Next, "page down"},
    {"-", PhysicalKey::Char, U'-', Qt::Key_Next, "page down"},
    {"/", PhysicalKey::Char, U'/', Qt::Key_Next, "page down"},
    {"Volume Down", PhysicalKey::Window, 0, Qt::Key_Next, "page down", true, "VolumeDown"},
    {"Home", PhysicalKey::Home, 0, Qt::Key_Home, "first row"},
    {"End", PhysicalKey::End, 0, Qt::Key_End, "last row"},
    {"Enter", PhysicalKey::Enter, 0, Qt::Key_Return,
     "open the folder or play the file; choose in a menu or dialog"},
    {"Esc", PhysicalKey::Escape, 0, Qt::Key_Escape, "close the menu or dialog"},
    {"F9", PhysicalKey::F9, 0, Qt::Key_F9, "left soft key (options menu)"},
    {"F10", PhysicalKey::F10, 0, Qt::Key_F10, "right soft key (quit)"},
    {"Left", PhysicalKey::Left, 0, Qt::Key_Left, kNothing},
    {"Right", PhysicalKey::Right, 0, Qt::Key_Right, kNothing},
    {"Shift-Left", PhysicalKey::ShiftLeft, 0, Qt::Key_F28, kNothing},
    {"<", PhysicalKey::Char, U'<', Qt::Key_F28, kNothing},
    {"Shift-Right", PhysicalKey::ShiftRight, 0, Qt::Key_F29, kNothing},
    {">", PhysicalKey::Char, U'>', Qt::Key_F29, kNothing},
    {"m", PhysicalKey::Char, U'm', Qt::Key_VolumeMute, kNothing},
    {"b", PhysicalKey::Char, U'b', Qt::Key_MediaPrev, kNothing},
    {"n", PhysicalKey::Char, U'n', Qt::Key_MediaNext, kNothing},
    {"Space", PhysicalKey::Char, U' ', Qt::Key_F26, kNothing},
    {"p", PhysicalKey::Char, U'p', Qt::Key_F26, kNothing},
    {"Play/Pause", PhysicalKey::Window, 0, Qt::Key_F26, kNothing, true, "AudioPlay"},
    {"F1", PhysicalKey::F1, 0, Qt::Key_F1, kNothing},
    {"o", PhysicalKey::Char, U'o', Qt::Key_F1, kNothing},
    {"F2", PhysicalKey::F2, 0, Qt::Key_F2, kNothing},
    {"q", PhysicalKey::Char, U'q', Qt::Key_F2, kNothing},
    {"Stop", PhysicalKey::Window, 0, Qt::Key_F2, kNothing, true, "AudioStop"},
// Back has a code of its own: in the list it leads to the parent, not nowhere as F2 does.
#define OMBRIVANE_KEY_ROW(code, value, name, windowName, inTheList) \
    {name, PhysicalKey::Window, 0, Qt::Key_##code, inTheList, true, windowName},
    OMBRIVANE_WINDOW_KEYS(OMBRIVANE_KEY_ROW)
#undef OMBRIVANE_KEY_ROW
};

// Compares the characters, since equal literals in different rows need not share an address. Null
// equals only null.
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
        // A window's own keys go by their name there (graphical/GraphicalKeys).
        if (b.key != key.key || b.key == PhysicalKey::Window) continue;
        if (b.key == PhysicalKey::Char && b.ch != key.ch) continue;
        return b.code;
    }
    return -1;
}

std::vector<KeyGroup> keyGroups(bool windowOnly) {
    std::vector<KeyGroup> groups;
    for (const KeyBinding& b : kBindings) {
        if (b.windowOnly && !windowOnly) continue;
        // A group in the place of its first key, its keys in the order of the table.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const KeyGroup& g) {
            return g.code == b.code && sameText(g.browsing, b.browsing);
        });
        if (group != groups.end())
            group->names += std::string(", ") + b.name;
        else
            groups.push_back({b.name, b.code, b.browsing});
    }
    return groups;
}

// Uses the groups without window keys, so a code that only a window key gives, such as Key_Back,
// yields an empty string.
std::string keyNames(int code) {
    for (const KeyGroup& g : keyGroups())
        if (g.code == code) return g.names;
    return std::string();
}

std::string keyMapText(const std::vector<KeyUse>& playing) {
    std::string text =
        "| Key | Key code | In the list | While playing |\n"
        "|---|---|---|---|\n";
    for (const KeyGroup& g : keyGroups(true)) {
        std::string use;
        // When playing lists a code twice the last entry wins; a code it does not list leaves the
        // cell empty.
        for (const KeyUse& u : playing)
            if (u.code == g.code) use = u.text;
        // A "|" in a key name would end the cell; none of ours has one.
        text += "| " + g.names + " | `Key_" + keyName(g.code) + "` | " +
                (g.browsing ? g.browsing : "") + " | " + use + " |\n";
    }
    return text;
}

}  // namespace platform
