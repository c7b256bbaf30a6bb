// The playback key table: each key's command, help text and playing-screen button.
#include "PlaybackKeys.h"

#include "QEvent.h"
#include "Settings.h"

const char kPauseCommand[] = "pause\n";
const char kQuitCommand[] = "quit\n";

namespace {

using namespace settings;

const std::vector<PlaybackKey> kPlaybackKeys = {
    {Qt::Key_Prior, PlaybackKeyKind::Command, "volume 1\n", kHelpVolumeUpKey, kControlVolumeUpKey},
    {Qt::Key_Next, PlaybackKeyKind::Command, "volume 0\n", kHelpVolumeDownKey,
     kControlVolumeDownKey},
    {Qt::Key_Left, PlaybackKeyKind::Command, "seek -30\n", kHelpSeekBack30Key,
     kControlSeekBack30Key},
    {Qt::Key_Right, PlaybackKeyKind::Command, "seek +30\n", kHelpSeekForward30Key,
     kControlSeekForward30Key},
    {Qt::Key_F28, PlaybackKeyKind::Command, "seek -300\n", kHelpSeekBack300Key,
     kControlSeekBack300Key},
    {Qt::Key_F29, PlaybackKeyKind::Command, "seek +300\n", kHelpSeekForward300Key,
     kControlSeekForward300Key},
    {Qt::Key_F26, PlaybackKeyKind::Pause, kPauseCommand, kHelpPauseKey, nullptr},
    {Qt::Key_F1, PlaybackKeyKind::Command, "osd\n", kHelpOsdKey, kControlOsdKey},
    {Qt::Key_F2, PlaybackKeyKind::Stop, kQuitCommand, kHelpStopKey, nullptr},
    // A phone's way out of whatever is on show; in the list it leads to the parent folder.
    {Qt::Key_Back, PlaybackKeyKind::Stop, kQuitCommand, kHelpStopKey, nullptr},
};

}  // namespace

const std::vector<PlaybackKey>& playbackKeys() {
    return kPlaybackKeys;
}

const PlaybackKey* findPlaybackKey(int code) {
    for (const PlaybackKey& key : kPlaybackKeys)
        if (key.code == code) return &key;
    return nullptr;
}
