// The key map: which key on the keyboard gives which key code, and what the framework's
// widgets do with it while the list is shown. One table serves every backend's input (the
// terminal's decoder, the window's key events), the key names of the help shown while
// playing and the README's key list; what a key does while playing is the program's to say.
#ifndef OMBRIVANE_PLATFORM_KEYMAP_H
#define OMBRIVANE_PLATFORM_KEYMAP_H

#include <string>
#include <vector>

namespace platform {

// A key of the keyboard, before it is given a key code.
enum class PhysicalKey {
    None,
    Char,  // a character, in DecodedKey::ch
    Enter,
    Escape,
    Up,
    Down,
    Left,
    Right,
    ShiftLeft,
    ShiftRight,
    PageUp,
    PageDown,
    Home,
    End,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    FocusIn,   // the terminal gained the focus (its focus reports)
    FocusOut,  // and lost it
    // A key of a phone, a headset or a media keyboard, which no terminal here sends: a window
    // gets it from the window system, by the name KeyBinding::windowKey gives it there.
    Window,
};

struct DecodedKey {
    PhysicalKey key = PhysicalKey::None;
    char32_t ch = 0;  // the character, for PhysicalKey::Char
    friend bool operator==(const DecodedKey& a, const DecodedKey& b) {
        return a.key == b.key && a.ch == b.ch;
    }
};

// One row of the key map.
struct KeyBinding {
    const char* name;  // the key as the user reads it: "Shift-Left", "q"
    PhysicalKey key;
    char32_t ch;              // for PhysicalKey::Char
    int code;                 // the Qt key code it gives
    const char* browsing;     // what it does while the list is shown, or nullptr
    bool windowOnly = false;  // only a window gets it (a media key): the terminal's help omits it
    // For PhysicalKey::Window, the window system's name of the key ("AudioNext"), so that a
    // new media key is this one row.
    const char* windowKey = nullptr;
};

// The whole key map, in the order it is documented.
const std::vector<KeyBinding>& keyBindings();

// The Qt key code of a decoded key, or -1 when the map has none for it.
int keyCode(const DecodedKey& key);

// Bindings with the same code, joined: "PgUp, +, *"; with windowOnly, the keys only a
// window gets too ("PgUp, +, *, Volume Up").
struct KeyGroup {
    std::string names;
    int code;
    const char* browsing;
};
std::vector<KeyGroup> keyGroups(bool windowOnly = false);

// The names of the keys a terminal can send that give code, joined as in keyGroups; empty
// when none does.
std::string keyNames(int code);

// What a key does in some use, as the user reads it (UTF-8).
struct KeyUse {
    int code;
    std::string text;
};

// The key map as the Markdown table that README.md carries, the window's own keys included,
// with playing saying what the keys do while a file plays (a code without a key here has no
// row).
std::string keyMapText(const std::vector<KeyUse>& playing);

}  // namespace platform

#endif
