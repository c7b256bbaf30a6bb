// The keys of a phone, a headset or a media keyboard that have key codes of their own: keys
// no terminal here sends, which a window gets from its window system by name. Each is one row
// of this list, from which the key codes (QEvent.h), their names (KeyNames) and the key map's
// rows (KeyMap) are made, so that a key new to the keyboard is a row here and, for what it
// does while playing, a row of the program's playback table.
//
// A row: ROW(CODE, VALUE, NAME, WINDOW_NAME, IN_THE_LIST)
//   CODE         the key code's name: Qt::Key_CODE, "CODE" in scripts, `Key_CODE` in the README
//   VALUE        the code, our own, after the phone's Back (none of the toolkit's numbering)
//   NAME         the key as the user reads it in the help and the README
//   WINDOW_NAME  the window system's name of the key (as SDL_GetKeyFromName takes it)
//   IN_THE_LIST  what it does while the list is shown, or nullptr
#ifndef OMBRIVANE_PLATFORM_WINDOWKEYS_H
#define OMBRIVANE_PLATFORM_WINDOWKEYS_H

// clang-format off
#define OMBRIVANE_WINDOW_KEYS(ROW)                                                             \
    ROW(Back, 0x1061, "Back", "AC Back",                                                       \
        "the parent folder (the back row); close the menu or dialog")                          \
    ROW(VolumeMute, 0x1062, "Mute", "AudioMute", nullptr)                                      \
    ROW(MediaPrev, 0x1063, "Previous", "AudioPrev", nullptr)                                   \
    ROW(MediaNext, 0x1064, "Next", "AudioNext", nullptr)
// clang-format on

#endif
