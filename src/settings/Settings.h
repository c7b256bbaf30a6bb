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
// The order of the rows: this value lists "Track 2" before "Track 10"; any other, or none,
// by the names' code points.
inline const char kSortKey[] = "SORT";
inline const char kNaturalSort[] = "natural";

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
// The help texts and control labels of the playback keys are named in their table
// (app/PlaybackKeys.cpp). The left soft key's labels for the states where it does more than
// pause: resume while paused, replay once the file has ended; the right soft key's once the
// file has ended, when it leads back to the list.
inline const char kControlResumeKey[] = "CONTROL_RESUME";
inline const char kControlReplayKey[] = "CONTROL_REPLAY";
inline const char kControlListKey[] = "CONTROL_LIST";
// The passing note of the volume: %1 the volume in per cent; and of the sound turned off.
inline const char kVolumeKey[] = "VOLUME";
inline const char kMutedKey[] = "MUTED";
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
inline const char kEmptyFileKey[] = "EMPTY";
// %1: the picture's size, of a video whose picture has nowhere to show (sound alone plays).
inline const char kNoPictureKey[] = "NOPICTURE";
inline const char kPlayingKey[] = "PLAYING";
inline const char kPausedKey[] = "PAUSED";
inline const char kEndedKey[] = "ENDED";
inline const char kEndedWithKey[] = "ENDEDWITH";

// How large the window draws (2: everything twice as tall); without it, the desktop's scale.
inline const char kDisplayGroup[] = "DISPLAY";
inline const char kScaleKey[] = "SCALE";

// What happens at the end of a file: "sound" (the default) starts the next file of the
// folder after a sound file and stays on a video's end; "all" goes on after every file;
// "off" stays on every file's end until the stop key. After the folder's last file the list
// shows again.
inline const char kPlaybackGroup[] = "PLAYBACK";
inline const char kPlayThroughKey[] = "PLAYTHROUGH";
inline const char kPlayThroughDefault[] = "sound";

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
