// Playback control: starting the player on a file, turning keys and window focus into
// slave commands while it plays, and the stop key that gives everything back.
#include "ZFileSelectDialog.h"

#include <cstdio>

#include "LM.h"
#include "QApplication.h"
#include "QEvent.h"
#include "ZListBox.h"
#include "CpuBoost.h"
#include "DuplexPipe.h"
#include "MediaInfo.h"
#include "ShellQuote.h"

namespace {

const char kProbePlayerTemplate[] = "%1/mplayer";
const char kPlayerOptions[] =
    "mplayer -af channels=2,resample=44100:0:0 -autosync 0 -mc 0 -slave -quiet -idle "
    "-framedrop -font /usr/language/fonts/AMCSL.TTF ";
const char kScaleOption[] = "-vf scale=320:240 ";

const char kPauseCommand[] = "pause\n";
const char kQuitCommand[] = "quit\n";

constexpr int kDisplay = 0;
constexpr int kDisplayTimeoutOff = 0;
constexpr int kPlaybackMorphMode = 4;
constexpr int kBrowsingMorphMode = 2;

enum class KeyKind { Command, Pause, Stop };

struct KeyBinding {
    int code;
    KeyKind kind;
    const char* command;
};

const KeyBinding kKeyTable[] = {
    {Qt::Key_Left, KeyKind::Command, "seek -30\n"},
    {Qt::Key_Right, KeyKind::Command, "seek +30\n"},
    {Qt::Key_Prior, KeyKind::Command, "volume 1\n"},
    {Qt::Key_Next, KeyKind::Command, "volume 0\n"},
    {Qt::Key_F1, KeyKind::Command, "osd\n"},
    {Qt::Key_F2, KeyKind::Stop, kQuitCommand},
    {Qt::Key_F26, KeyKind::Pause, kPauseCommand},
    {Qt::Key_F28, KeyKind::Command, "seek -300\n"},
    {Qt::Key_F29, KeyKind::Command, "seek +300\n"},
};

// How long the stop key lets the player end by itself after "quit" before it closes the
// pipe; the close then allows its own grace period before it ends the player by force.
constexpr int kQuitGraceMs = 2000;

const KeyBinding* findBinding(int code) {
    for (const KeyBinding& binding : kKeyTable)
        if (binding.code == code) return &binding;
    return nullptr;
}

}  // namespace

void ZFileSelectDialog::playFile(QString path) {
    QString dir = applicationDir();
    // A non-empty directory ends in "/", so the probe's path has "//" before the name.
    MediaInfo info(path, QString(kProbePlayerTemplate).arg(dir));

    QString options(kPlayerOptions);
    if (frameNeedsScaling(info.width(), info.height())) options += QString(kScaleOption);

    if (hiSpeedMode) setCpuBoost(true);
    LM_setDisplayTimer(kDisplay, kDisplayTimeoutOff);
    setMorphMode(kPlaybackMorphMode);
    listBox->hide();
    setFullScreenMode(true, false);

    // The directory comes from argv[0], so it is quoted like the file: the shell joins
    // '/a b/'mplayer into one word. Without a directory the options begin the line and
    // the shell looks "mplayer" up in its search path.
    // "exec" makes the shell become the player, so that the stop key's bounded close,
    // which signals the process it started, reaches the player and not only its shell.
    QString command("exec ");
    command += dir.isEmpty() ? options : shellQuote(dir) + options;
    command += QString(" ");
    command += shellQuote(path);
    playerStream = openDuplexPipe(command.local8Bit().c_str());
    // The player's output is never used, but left unread it would fill the socket and
    // stall a chatty player before it reads its next command.
    if (playerStream && qApp)
        qApp->watchDescriptor(fileno(playerStream), [this] { drainPlayerOutput(); });

    isPlaying = true;
    isPaused = false;
}

void ZFileSelectDialog::sendCommand(const char* text) {
    if (!playerStream) return;
    // A player that has ended makes these fail (broken pipes are ignored process-wide).
    std::fputs(text, playerStream);
    std::fflush(playerStream);
}

void ZFileSelectDialog::keyPressEvent(QKeyEvent* e) {
    if (!isPlaying) return;
    const KeyBinding* binding = findBinding(e->key());
    if (!binding) return;
    switch (binding->kind) {
        case KeyKind::Command:
            sendCommand(binding->command);
            // Any command but pause makes the player run again.
            if (isPaused) {
                LM_setDisplayTimer(kDisplay, kDisplayTimeoutOff);
                isPaused = false;
            }
            break;
        case KeyKind::Pause:
            sendCommand(binding->command);
            if (isPaused) {
                LM_setDisplayTimer(kDisplay, kDisplayTimeoutOff);
                isPaused = false;
            } else {
                LM_setDisplayTimer(kDisplay, displayTimeout);
                isPaused = true;
            }
            break;
        case KeyKind::Stop:
            stopPlayback();
            break;
    }
}

bool ZFileSelectDialog::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        if (isPlaying && isPaused && playerStream) {
            sendCommand(kPauseCommand);
            isPaused = false;
        }
    } else if (e->type() == QEvent::WindowDeactivate) {
        std::fputs("WindowDeactivate\n", stdout);
        std::fflush(stdout);
        if (isPlaying && !isPaused) {
            sendCommand(kPauseCommand);
            isPaused = true;
        }
    }
    return ZKbMainWidget::event(e);
}

void ZFileSelectDialog::setCpuBoost(bool raise) {
    if (raise)
        savedCpuOp = device::raiseOperatingPoint();
    else
        device::restoreOperatingPoint(savedCpuOp);
}

void ZFileSelectDialog::stopPlayback() {
    if (playerStream) {
        sendCommand(kQuitCommand);
        // The descriptor goes with the stream; the loop must not poll it once closed.
        if (qApp) qApp->unwatchDescriptor(fileno(playerStream));
        // The player says goodbye on its output as it quits: closing the socket before it
        // has ended would kill it with SIGPIPE instead of letting it exit cleanly.
        drainDuplexPipeUntilEnd(playerStream, kQuitGraceMs);
    }
    // Waits for the player's shell, and ends it if it does not end by itself.
    closeDuplexPipe(playerStream);
    listBox->show();
    setFullScreenMode(false, false);
    setMorphMode(kBrowsingMorphMode);
    LM_setDisplayTimer(kDisplay, displayTimeout);
    if (hiSpeedMode) setCpuBoost(false);
    isPaused = false;
    isPlaying = false;
}

void ZFileSelectDialog::drainPlayerOutput() {
    if (!playerStream) return;
    // Once the player is gone nothing more will come: the loop stops watching.
    if (drainDuplexPipe(playerStream) && qApp) qApp->unwatchDescriptor(fileno(playerStream));
}
