// Where the program's settings live: files, groups, keys and the defaults of every read.
#ifndef OMBRIVANE_SETTINGS_SETTINGS_H
#define OMBRIVANE_SETTINGS_SETTINGS_H

#include "QString.h"

namespace settings {

// The application settings file, joined to the application directory by "%1%2".
inline const char kAppFileName[] = "ombrivane.ini";
// The shipped settings in the installed tree, under its prefix.
inline const char kInstalledFile[] = "share/ombrivane/ombrivane.ini";
// The phone's own settings, opened read-only.
inline const char kSystemFile[] = "/ezxlocal/download/appwrite/setup/ezx_system.cfg";

inline const char kFileSelectGroup[] = "FILESELECT";
inline const char kFilterKey[] = "FILTER";
inline const char kLastDirKey[] = "LASTDIR";

inline const char kHiSpeedGroup[] = "HiSpeedMode";
inline const char kHiSpeedKey[] = "Enabled";
inline constexpr bool kHiSpeedDefault = false;

inline const char kLanguageGroup[] = "LANGUAGE";
inline const char kOptionsKey[] = "OPTIONS";
inline const char kExitKey[] = "EXIT";
inline const char kCpuSpeedKey[] = "CPUSPEED";
inline const char kAboutKey[] = "ABOUT";
inline const char kEnableKey[] = "ENABLE";
inline const char kDisableKey[] = "DISABLE";
// What each playback key does, as the playing screen explains it.
inline const char kHelpVolumeUpKey[] = "HELP_VOLUME_UP";
inline const char kHelpVolumeDownKey[] = "HELP_VOLUME_DOWN";
inline const char kHelpSeekBack30Key[] = "HELP_SEEK_BACK_30";
inline const char kHelpSeekForward30Key[] = "HELP_SEEK_FORWARD_30";
inline const char kHelpSeekBack300Key[] = "HELP_SEEK_BACK_300";
inline const char kHelpSeekForward300Key[] = "HELP_SEEK_FORWARD_300";
inline const char kHelpPauseKey[] = "HELP_PAUSE";
inline const char kHelpOsdKey[] = "HELP_OSD";
inline const char kHelpStopKey[] = "HELP_STOP";
// The labels of the playing screen's buttons and of its soft keys (pause while playing,
// resume while paused, stop), for a touch.
inline const char kControlSeekBack300Key[] = "CONTROL_SEEK_BACK_300";
inline const char kControlSeekBack30Key[] = "CONTROL_SEEK_BACK_30";
inline const char kControlSeekForward30Key[] = "CONTROL_SEEK_FORWARD_30";
inline const char kControlSeekForward300Key[] = "CONTROL_SEEK_FORWARD_300";
inline const char kControlVolumeDownKey[] = "CONTROL_VOLUME_DOWN";
inline const char kControlVolumeUpKey[] = "CONTROL_VOLUME_UP";
inline const char kControlOsdKey[] = "CONTROL_OSD";
inline const char kControlPauseKey[] = "CONTROL_PAUSE";
inline const char kControlResumeKey[] = "CONTROL_RESUME";
inline const char kControlStopKey[] = "CONTROL_STOP";
// Messages: the title of the message dialog, and its texts with their "%1" and "%2".
inline const char kErrorTitleKey[] = "ERROR";
inline const char kCannotOpenKey[] = "CANNOTOPEN";
// %1: the settings file, held locked by another program past the wait.
inline const char kSettingsBusyKey[] = "SETTINGSBUSY";
inline const char kCannotPlayKey[] = "CANNOTPLAY";
// %1: the settings file; %2: why it cannot be written.
inline const char kCannotSaveKey[] = "CANNOTSAVE";
// %2: the system's word for running out of memory (what ran out, %1, is not known).
inline const char kNoMemoryKey[] = "NOMEMORY";
// The playing screen's status: a file without a picture, the player's state; %1 in
// ENDEDWITH is the last line the player wrote to its error output.
inline const char kAudioKey[] = "AUDIO";
inline const char kPlayingKey[] = "PLAYING";
inline const char kPausedKey[] = "PAUSED";
inline const char kEndedKey[] = "ENDED";
inline const char kEndedWithKey[] = "ENDEDWITH";

// How large the window draws (2: everything twice as tall); without it, the desktop's scale.
inline const char kDisplayGroup[] = "DISPLAY";
inline const char kScaleKey[] = "SCALE";

inline const char kSystemGroup[] = "SYS_SYSTEM_SET";
inline const char kDisplayTimeoutKey[] = "DisplayTimeout";
inline constexpr int kDisplayTimeoutDefault = -1;

// The application settings file beside the program in a given application directory.
QString appFilePath(const QString& applicationDir);
// The shipped settings (defaults and wording) for a program in applicationDir: the file beside
// it (the portable layout), else share/ombrivane/ombrivane.ini of the installed tree it is in.
QString shippedFilePath(const QString& applicationDir);
// The user's own settings file, read over the shipped one: $XDG_CONFIG_HOME/ombrivane/
// ombrivane.ini, by default ~/.config/ombrivane/ombrivane.ini; null text when no home is known.
QString userFilePath();

}  // namespace settings

#endif
