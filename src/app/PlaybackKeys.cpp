// The playback key table: each key's command, help text and playing-screen button.
#include "PlaybackKeys.h"

#include "QEvent.h"

// A namespace-scope const is private to its file unless declared extern first, so the header must
// stay included above for other files to link to this.
const char kPauseCommand[] = "pause\n";
const char kQuitCommand[] = "quit\n";

namespace {

using K = PlaybackKeyKind;
using P = ControlPlace;

// A seek's seconds must match the number in its command: once the file has ended, keyPressEvent
// restarts it at length plus seconds, so -30 on a 200-second file gives 170, and on a 20-second
// file 0.
const std::vector<PlaybackKey> kPlaybackKeys = {
    {Qt::Key_Prior, K::Volume, "volume 1\n", 0, "HELP_VOLUME_UP", "CONTROL_VOLUME_UP", P::Button,
     7},
    {Qt::Key_Next, K::Volume, "volume 0\n", 0, "HELP_VOLUME_DOWN", "CONTROL_VOLUME_DOWN", P::Button,
     6},
    {Qt::Key_VolumeMute, K::Volume, "mute\n", 0, "HELP_MUTE", nullptr, P::None, 0},
    {Qt::Key_Left, K::Seek, "seek -30\n", -30, "HELP_SEEK_BACK_30", "CONTROL_SEEK_BACK_30",
     P::Button, 2},
    {Qt::Key_Right, K::Seek, "seek +30\n", 30, "HELP_SEEK_FORWARD_30", "CONTROL_SEEK_FORWARD_30",
     P::Button, 3},
    {Qt::Key_F28, K::Seek, "seek -300\n", -300, "HELP_SEEK_BACK_300", "CONTROL_SEEK_BACK_300",
     P::Button, 1},
    {Qt::Key_F29, K::Seek, "seek +300\n", 300, "HELP_SEEK_FORWARD_300", "CONTROL_SEEK_FORWARD_300",
     P::Button, 4},
    {Qt::Key_F26, K::Pause, kPauseCommand, 0, "HELP_PAUSE", "CONTROL_PAUSE", P::LeftSoft, 0},
    {Qt::Key_MediaPrev, K::Previous, nullptr, 0, "HELP_PREVIOUS", "CONTROL_PREVIOUS", P::Button,
     10},
    {Qt::Key_MediaNext, K::Next, nullptr, 0, "HELP_NEXT", "CONTROL_NEXT", P::Button, 11},
    {Qt::Key_Home, K::Restart, nullptr, 0, "HELP_RESTART", "CONTROL_RESTART", P::Button, 5},
    {Qt::Key_F1, K::Command, "osd\n", 0, "HELP_OSD", "CONTROL_OSD", P::Button, 9},
    {Qt::Key_F2, K::Stop, kQuitCommand, 0, "HELP_STOP", "CONTROL_STOP", P::RightSoft, 0},
    // A phone's way out of whatever is on show; in the list it leads to the parent folder.
    {Qt::Key_Back, K::Stop, kQuitCommand, 0, "HELP_STOP", nullptr, P::None, 0},
};

}  // namespace

// The vector is filled during static initialization, so another file's static initializer must not
// rely on it.
const std::vector<PlaybackKey>& playbackKeys() {
    return kPlaybackKeys;
}

// Scans from the top, so a second row with the same code would never be reached. The pointer is
// into the table and is not the caller's to free.
const PlaybackKey* findPlaybackKey(int code) {
    for (const PlaybackKey& key : kPlaybackKeys)
        if (key.code == code) return &key;
    return nullptr;
}

// Row order decides the answer: Stop gives the F2 row, which has a control, because it stands
// before Back.
const PlaybackKey* firstPlaybackKey(PlaybackKeyKind kind) {
    for (const PlaybackKey& key : kPlaybackKeys)
        if (key.kind == kind) return &key;
    return nullptr;
}
