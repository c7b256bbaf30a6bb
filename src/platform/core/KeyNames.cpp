// The names of key codes, as scripts and recordings spell them, both ways.
#include "KeyNames.h"

#include <cstdio>
#include <cstdlib>

#include "QEvent.h"

namespace platform {

namespace {

// Translates key codes to names and back by scanning one table, first match first. The rows
// written out here are followed by those OMBRIVANE_WINDOW_KEYS adds, named after their enumerators
// without the Key_ prefix. When no row fits, both directions fall back to hexadecimal, so a code
// from 0 to 0xFFFF survives the trip through keyName and keyCodeFromName.
struct KeyNameEntry {
    const char* name;
    int code;
};

// clang-format off
const KeyNameEntry kKeyNames[] = {
    {"Escape", Qt::Key_Escape},
    {"Tab", Qt::Key_Tab},
    {"Backspace", Qt::Key_Backspace},
    {"Return", Qt::Key_Return},
    {"Enter", Qt::Key_Enter},
    {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},
    {"Left", Qt::Key_Left},
    {"Up", Qt::Key_Up},
    {"Right", Qt::Key_Right},
    {"Down", Qt::Key_Down},
    {"Prior", Qt::Key_Prior},
    {"Next", Qt::Key_Next},
    {"F1", Qt::Key_F1},
    {"F2", Qt::Key_F2},
    {"F3", Qt::Key_F3},
    {"F9", Qt::Key_F9},
    {"F10", Qt::Key_F10},
    {"F26", Qt::Key_F26},
    {"F28", Qt::Key_F28},
    {"F29", Qt::Key_F29},
    {"Space", Qt::Key_Space},
#define OMBRIVANE_KEY_NAME(code, ...) {#code, Qt::Key_##code},
    OMBRIVANE_WINDOW_KEYS(OMBRIVANE_KEY_NAME)
#undef OMBRIVANE_KEY_NAME
};
// clang-format on

}  // namespace

int keyCodeFromName(const std::string& name) {
    for (const KeyNameEntry& k : kKeyNames)
        if (name == k.name) return k.code;
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        char* end = nullptr;
        long code = std::strtol(name.c_str() + 2, &end, 16);
        // Text left after the digits or a code beyond 16 bits is refused: "0x1012" gives 0x1012,
        // but "0x10zz" and "0x10000" give -1.
        if (end && *end == 0 && code >= 0 && code <= 0xFFFF) return static_cast<int>(code);
    }
    return -1;
}

std::string keyName(int code) {
    // If two rows share a code, the earlier one names it.
    for (const KeyNameEntry& k : kKeyNames)
        if (code == k.code) return k.name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", code);
    return buf;
}

}  // namespace platform
