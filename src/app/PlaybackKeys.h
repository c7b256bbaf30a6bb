// The one table of the keys that control playback: the command each sends, and the
// settings key of the text that explains it on the playing screen.
#ifndef OMBRIVANE_APP_PLAYBACKKEYS_H
#define OMBRIVANE_APP_PLAYBACKKEYS_H

#include <vector>

enum class PlaybackKeyKind {
    Command,  // sends its command; ends a pause
    Pause,    // sends its command and toggles the pause
    Stop,     // ends playback
};

struct PlaybackKey {
    int code;  // the Qt key code
    PlaybackKeyKind kind;
    const char* command;  // the slave command line, ending in a line feed
    const char* helpKey;  // the key of its help text in the "LANGUAGE" group
    // The key of the label of its button on the playing screen, or null for none (the
    // pause and stop keys are the screen's soft keys instead).
    const char* controlKey;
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

#endif
