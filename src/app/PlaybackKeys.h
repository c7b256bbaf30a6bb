// The one table of what the keys do while a file plays: one row per binding, with the key
// code, the action and its slave command, the settings key of the help text that explains it,
// the settings key of its control's label and the control's place on the playing screen. The
// playing screen's help, its buttons and soft keys, and the README's key map are made from
// it; adding a playback action is one row here, its action in Playback.cpp and its wording in
// the shipped settings file.
#ifndef OMBRIVANE_APP_PLAYBACKKEYS_H
#define OMBRIVANE_APP_PLAYBACKKEYS_H

#include <vector>

enum class PlaybackKeyKind {
    Command,   // sends its command; ends a pause
    Seek,      // sends its command, a seek by seconds; after the end, replays from there
    Volume,    // sends its command, then shows the volume for a moment
    Pause,     // sends its command and toggles the pause; after the end, replays
    Stop,      // ends playback
    Next,      // the next file of the folder
    Previous,  // the one before
    Restart,   // the file again from its beginning
};

// Where a row's control shows on the playing screen, for a touch.
enum class ControlPlace {
    None,       // no control: a key alone
    Button,     // a button, in the order of the table
    LeftSoft,   // the left soft key (its label follows the state: pause, resume, replay)
    RightSoft,  // the right soft key
};

struct PlaybackKey {
    int code;  // the Qt key code
    PlaybackKeyKind kind;
    const char* command;  // the slave command line, ending in a line feed; null for none
    int seconds;          // for a seek: by how many seconds, back when negative
    const char* helpKey;  // the key of its help text in the "LANGUAGE" group
    // The key of its control's label in the "LANGUAGE" group, and where it shows; null and
    // None for a key without a control of its own (another row of the same kind has it).
    const char* controlKey;
    ControlPlace place;
    int order;  // a button's place among the buttons, from the left (seeking by the time line)
};

// The commands the window also sends without a key: pause and resume at focus changes,
// and quit from the stop sequence.
extern const char kPauseCommand[];
extern const char kQuitCommand[];

// Every playback key, in the order the playing screen's help lists them; keys that share
// a help text share its line, under the first of them.
const std::vector<PlaybackKey>& playbackKeys();

// The row of the key with that code, or null for a key that does nothing while playing.
const PlaybackKey* findPlaybackKey(int code);

// The first row of that kind, or null.
const PlaybackKey* firstPlaybackKey(PlaybackKeyKind kind);

#endif
