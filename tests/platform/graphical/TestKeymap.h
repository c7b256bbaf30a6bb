// A keymap of six keys as a compositor hands it over: whole, in the text form. Shared by the
// tests of the window's keyboard (WaylandKeyboardTest.cpp, WaylandSeatTest.cpp).
#ifndef OMBRIVANE_TESTS_PLATFORM_GRAPHICAL_TESTKEYMAP_H
#define OMBRIVANE_TESTS_PLATFORM_GRAPHICAL_TESTKEYMAP_H

#include <cstdint>

namespace {

const char kKeymap[] = R"(xkb_keymap {
xkb_keycodes "test" {
    minimum = 8; maximum = 255;
    <ESC> = 9; <RTRN> = 36; <AC01> = 38; <LFSH> = 50; <DOWN> = 116; <I172> = 172;
};
xkb_types "test" {
    type "ONE_LEVEL" { modifiers = none; level_name[Level1] = "Any"; };
    type "ALPHABETIC" {
        modifiers = Shift; map[Shift] = Level2;
        level_name[Level1] = "Base"; level_name[Level2] = "Caps";
    };
};
xkb_compatibility "test" {
    interpret Shift_L { action = SetMods(modifiers = Shift); };
};
xkb_symbols "test" {
    key <ESC> { [ Escape ] };
    key <RTRN> { [ Return ] };
    key <AC01> { type = "ALPHABETIC", [ a, A ] };
    key <LFSH> { [ Shift_L ] };
    key <DOWN> { [ Down ] };
    key <I172> { [ XF86AudioPlay ] };
    modifier_map Shift { <LFSH> };
};
};
)";

// The evdev codes of those keys (the keymap's less 8).
constexpr uint32_t kEsc = 1, kReturn = 28, kA = 30, kDown = 108, kPlay = 164;

}  // namespace

#endif
