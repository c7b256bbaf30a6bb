// Playback control: starting the player on a file, turning keys and window focus into
// slave commands while it plays, and the stop key that gives everything back.
#include "ZFileSelectDialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "CpuBoost.h"
#include "DuplexPipe.h"
#include "LM.h"
#include "MediaInfo.h"
#include "PlaybackKeys.h"
#include "QApplication.h"
#include "QEvent.h"
#include "QFileInfo.h"
#include "Settings.h"
#include "ShellQuote.h"
#include "StandardStreams.h"
#include "ZConfig.h"
#include "ZListBox.h"

namespace {

const char kProbePlayerTemplate[] = "%1/mplayer";
const char kPlayerOptions[] =
    "mplayer -af channels=2,resample=44100:0:0 -autosync 0 -mc 0 -slave -quiet -idle "
    "-framedrop ";
// The phone's own font for the on-screen display and subtitles. Where it is missing (any
// desktop) the player is given none and takes what fontconfig finds for its default.
const char kPhoneFont[] = "/usr/language/fonts/AMCSL.TTF";
const char kFontOption[] = "-font %1 ";
// Subtitle files are read as UTF-8, as files written today are: "Ä" stays "Ä".
const char kSubtitleCodepageOption[] = "-subcp utf-8 ";
// The picture is scaled to %1 by %2, the largest of its own shape that fits the screen.
const char kScaleOption[] = "-vf scale=%1:%2 ";
// The screen the player scales down for where its picture goes into a window of its own
// (the terminal's editions): the phone's.
constexpr int kSmallScreenWidth = 320;
constexpr int kSmallScreenHeight = 240;

constexpr int kDisplay = 0;
constexpr int kDisplayTimeoutOff = 0;
constexpr int kPlaybackMorphMode = 4;
constexpr int kBrowsingMorphMode = 2;

// The stop key returns to the list within a second whatever the player does: it lets the
// player end by itself after "quit" this long, then closes the pipe and allows this much
// again before SIGTERM, and as much after it before the kill. A player told to quit ends in
// a fraction of the first.
constexpr int kQuitGraceMs = 400;
constexpr int kCloseGraceMs = 150;
// Reads of the player's error output at its end, each of what is waiting, at most.
constexpr int kErrorReadsAtEnd = 16;
// How long a key may wait for the player to take its command.
constexpr int kCommandWriteBoundMs = 100;

// Where Debian installs its player, for an installed tree without one of its own.
const char kSystemPlayerFolder[] = "/usr/bin/";

// The folder the player is run from: the program's own where it holds a player or is a
// portable folder, else (an installed tree, or no folder known) the system's. Never the
// search path: an empty or relative entry there names the working folder, where anyone may
// have put a program of that name.
QString playerFolder(const QString& dir) {
    using namespace settings;
    if (!dir.isEmpty() &&
        (QFileInfo(dir + QString("mplayer")).exists() || shippedFilePath(dir) == appFilePath(dir)))
        return dir;
    return QString(kSystemPlayerFolder);
}

}  // namespace

void ZFileSelectDialog::playFile(QString path) {
    const QString dir = playerFolder(applicationDir());
    // The directory ends in "/", so the probe's path has "//" before the name.
    const QString probePlayer = QString(kProbePlayerTemplate).arg(dir);
    // Where the window shows frames, their size comes with them: the probe runs beside the
    // player (startPictureProbes) and does not hold up its start.
    const bool frames = showsFrames();
    MediaInfo info = frames ? MediaInfo::fromOutput(std::string()) : MediaInfo(path, probePlayer);
    // The program is to end: the loop acts on the request as soon as this returns.
    if (info.interrupted()) return;

    QString options(kPlayerOptions);
    if (QFileInfo(QString(kPhoneFont)).exists()) options += QString(kFontOption).arg(kPhoneFont);
    options += QString(kSubtitleCodepageOption);
    // The player says where its file ends only at this level; -idle keeps it alive there.
    options += QString(kPlayerEndOption);
    // Where the window shows frames, the player hands them over whole, on-screen display and
    // subtitles drawn in, and the screen fits them; the player opens no window of its own,
    // which would take the focus (and so pause playback) and the taps.
    if (frames) {
        QString why;
        if (!openPicture(&why)) {
            tellUser(settings::kCannotPlayKey, path, why);
            return;
        }
        options += pictureOutputOption();
    }
    // In a window of its own only a picture too large for the decoder is scaled down, into
    // the small screen's box, in its own shape.
    int scaledWidth = 0, scaledHeight = 0;
    if (!frames && frameNeedsScaling(info.width(), info.height()) &&
        fitPicture(info.width(), info.height(), kSmallScreenWidth, kSmallScreenHeight, &scaledWidth,
                   &scaledHeight))
        options +=
            QString(kScaleOption).arg(QString::number(scaledWidth), QString::number(scaledHeight));

    // The directory comes from the executable's path, so it is quoted like the file: the
    // shell joins '/a b/'mplayer into one word.
    // "exec" makes the shell become the player, so that the stop key's bounded close,
    // which signals the process it started, reaches the player and not only its shell.
    QString command("exec ");
    command += shellQuote(dir) + options;
    command += QString(" ");
    command += shellQuote(path);
    // The processor is raised before the player starts, so that its start-up is not slow.
    // Without a stream there is nothing to show full screen: the processor is put back and
    // the display left as it is while the list stays.
    if (hiSpeedMode) setCpuBoost(true);
    if (!playerStream.open(command.local8Bit().c_str())) {
        const int error = errno;
        closePicture();
        if (hiSpeedMode) setCpuBoost(false);
        tellUser(settings::kCannotPlayKey, path, systemReason(error));
        return;
    }
    // The player's output is never used, but left unread it would fill the socket and
    // stall a chatty player before it reads its next command. Its error output says what
    // went wrong when it ends.
    if (qApp) {
        qApp->watchDescriptor(fileno(playerStream.get()), [this] { drainPlayerOutput(); });
        int errors = duplexPipeErrorFd(playerStream.get());
        if (errors >= 0) qApp->watchDescriptor(errors, [this] { drainPlayerErrors(); });
        // Something the player started may keep its output open after it has ended: its end
        // is watched too, and ends the rest of its group, so that the end shows.
        int ended = duplexPipeEndFd(playerStream.get());
        if (ended >= 0)
            qApp->watchDescriptor(ended, [this, ended] {
                if (duplexPipeCommandEnded(playerStream.get())) qApp->unwatchDescriptor(ended);
            });
    }
    // Without frames of its own to show, the player opens a window of its own: nothing to
    // leave room for here.
    // Where frames come, the picture shows with the first of them.
    hasPicture = false;
    playingName = path.mid(path.findRev(QChar('/')) + 1);
    picture = frames ? QString()
              : info.width() > 0 && info.height() > 0
                  ? QString::number(info.width()) + QString("x") + QString::number(info.height())
                  : config->readEntry(settings::kLanguageGroup, settings::kAudioKey, QString());
    if (frames) startPictureProbes(path, probePlayer);
    playerEnded = false;
    fileEnd = PlayerEnd();

    LM_setDisplayTimer(kDisplay, kDisplayTimeoutOff);
    setMorphMode(kPlaybackMorphMode);
    listBox->hide();
    setFullScreenMode(true, false);

    isPlaying = true;
    isPaused = false;
    pausedByDeactivation = false;
    showPlaybackStatus();
}

void ZFileSelectDialog::sendCommand(const char* text) {
    if (!playerStream) return;
    // A player that has ended makes this fail; one that stopped reading its input must not
    // hold the window: a command it does not take in time is dropped (and logged).
    writeDuplexPipe(playerStream.get(), text, kCommandWriteBoundMs);
}

void ZFileSelectDialog::keyPressEvent(QKeyEvent* e) {
    if (!isPlaying) {
        // The list leaves Back to the window: a phone's Back leads to the parent folder.
        if (e->key() == Qt::Key_Back) chooseBackRow();
        return;
    }
    const PlaybackKey* binding = findPlaybackKey(e->key());
    if (!binding) return;
    switch (binding->kind) {
        case PlaybackKeyKind::Command:
            sendCommand(binding->command);
            // Any command but pause makes the player run again.
            if (isPaused) {
                LM_setDisplayTimer(kDisplay, kDisplayTimeoutOff);
                isPaused = false;
                pausedByDeactivation = false;
            }
            break;
        case PlaybackKeyKind::Pause:
            sendCommand(binding->command);
            if (isPaused) {
                LM_setDisplayTimer(kDisplay, kDisplayTimeoutOff);
                isPaused = false;
            } else {
                LM_setDisplayTimer(kDisplay, displayTimeout);
                isPaused = true;
            }
            // From here on the pause, if any, is the user's own.
            pausedByDeactivation = false;
            break;
        case PlaybackKeyKind::Stop:
            stopPlayback();
            break;
    }
    // The pause the screen shows follows every key.
    if (isPlaying) showPlaybackStatus();
}

bool ZFileSelectDialog::event(QEvent* e) {
    // Activation lifts only the pause that deactivation made: a pause of the user's own
    // holds, and with it the display time-out the pause key gave back.
    if (e->type() == QEvent::WindowActivate) {
        if (isPlaying && pausedByDeactivation && playerStream) {
            sendCommand(kPauseCommand);
            isPaused = false;
            pausedByDeactivation = false;
            showPlaybackStatus();
        }
    } else if (e->type() == QEvent::OutOfMemory) {
        tellUser(settings::kNoMemoryKey, QString(), systemReason(ENOMEM));
    } else if (e->type() == QEvent::WindowDeactivate) {
        platform::writeStandardStream(1, "WindowDeactivate\n");
        if (isPlaying && !isPaused) {
            sendCommand(kPauseCommand);
            isPaused = true;
            pausedByDeactivation = true;
            showPlaybackStatus();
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
        // A stopped player takes nothing until the close continues it: not waited for.
        const bool stopped = duplexPipeCommandStopped(playerStream.get());
        sendCommand(kQuitCommand);
        // The descriptors go with the stream; the loop must not poll them once closed.
        if (qApp) {
            qApp->unwatchDescriptor(fileno(playerStream.get()));
            qApp->unwatchDescriptor(duplexPipeErrorFd(playerStream.get()));
            qApp->unwatchDescriptor(duplexPipeEndFd(playerStream.get()));
        }
        // The player says goodbye on its output as it quits: closing the socket before it
        // has ended would kill it with SIGPIPE instead of letting it exit cleanly.
        if (!stopped) drainDuplexPipeUntilEnd(playerStream.get(), kQuitGraceMs);
    }
    // Waits for the player's shell, and ends it if it does not end by itself; the window
    // holds no stream afterwards.
    playerStream.close(kCloseGraceMs);
    closePicture();
    listBox->show();
    setFullScreenMode(false, false);
    setMorphMode(kBrowsingMorphMode);
    LM_setDisplayTimer(kDisplay, displayTimeout);
    if (hiSpeedMode) setCpuBoost(false);
    isPaused = false;
    pausedByDeactivation = false;
    isPlaying = false;
    hasPicture = false;
    setPictureShown(false);
    setStatusLines({});
}

void ZFileSelectDialog::drainPlayerOutput() {
    if (!playerStream) return;
    // Once the player is gone nothing more will come: the loop stops watching, and the
    // screen says so. Playback itself still ends at the stop key.
    std::string said;
    bool closed = drainDuplexPipe(playerStream.get(), &said);
    bool fileWasEnded = fileEnd.ended();
    fileEnd.feed(said.data(), said.size());
    if (!closed && !fileWasEnded && fileEnd.ended()) {
        // The player writes why a file failed before it says the file is over.
        drainDuplexPipeErrors(playerStream.get());
        showPlaybackStatus();
    }
    if (closed) {
        if (qApp) qApp->unwatchDescriptor(fileno(playerStream.get()));
        playerEnded = true;
        // Its last words are written before its end: taken now, the screen does not show
        // the end without them first.
        for (int i = 0; i < kErrorReadsAtEnd && !drainDuplexPipeErrors(playerStream.get()); ++i) {
        }
        showPlaybackStatus();
    }
}

void ZFileSelectDialog::drainPlayerErrors() {
    if (!playerStream) return;
    if (drainDuplexPipeErrors(playerStream.get()) && qApp)
        qApp->unwatchDescriptor(duplexPipeErrorFd(playerStream.get()));
    // Its last words may come after the end of its output.
    if (playerEnded || fileEnd.state() == PlayerEnd::Failed) showPlaybackStatus();
}

void ZFileSelectDialog::showPlaybackStatus() {
    using namespace settings;
    QString state;
    if (fileEnd.state() == PlayerEnd::Finished && !playerEnded) {
        // Played to its end: what the player said on the way is no news.
        state = config->readEntry(kLanguageGroup, kEndedKey, QString());
    } else if (!pictureFailure.isEmpty()) {
        state = config->readEntry(kLanguageGroup, kEndedWithKey, QString()).arg(pictureFailure);
    } else if (playerEnded || fileEnd.ended()) {
        QString said = QString::fromUtf8(duplexPipeLastErrorLine(playerStream.get()).c_str());
        state = said.isEmpty()
                    ? config->readEntry(kLanguageGroup, kEndedKey, QString())
                    : config->readEntry(kLanguageGroup, kEndedWithKey, QString()).arg(said);
    } else {
        state = config->readEntry(kLanguageGroup, isPaused ? kPausedKey : kPlayingKey, QString());
    }
    setStatusLines({playingName, picture, state});
    // The left soft key says what it does now: pause, or resume.
    showPlayingControls(playingButtons());
    // An ended player draws no picture any more; what it said shows instead.
    setPictureShown(hasPicture && !playerEnded && pictureFailure.isEmpty());
}

void ZFileSelectDialog::readPlaybackHelp() {
    // The way out first: a small screen keeps the top of the help.
    std::vector<ZKeyHelpLine> lines;
    std::vector<std::string> explained;
    for (int stopFirst = 1; stopFirst >= 0; --stopFirst)
        for (const PlaybackKey& key : playbackKeys()) {
            if ((key.kind == PlaybackKeyKind::Stop) != (stopFirst == 1)) continue;
            if (std::find(explained.begin(), explained.end(), key.helpKey) != explained.end())
                continue;
            explained.push_back(key.helpKey);
            lines.push_back(
                {key.code, config->readEntry(settings::kLanguageGroup, key.helpKey, QString())});
        }
    setKeyHelp(lines);
    readPlayingControls();
}

void ZFileSelectDialog::readPlayingControls() {
    using namespace settings;
    // Seeking in the order of the time line, then the volume, then the display.
    const char* const order[] = {kControlSeekBack300Key,
                                 kControlSeekBack30Key,
                                 kControlSeekForward30Key,
                                 kControlSeekForward300Key,
                                 kControlVolumeDownKey,
                                 kControlVolumeUpKey,
                                 kControlOsdKey};
    std::vector<ZKeyHelpLine> buttons;
    for (const char* label : order)
        for (const PlaybackKey& key : playbackKeys())
            if (key.controlKey && std::string(key.controlKey) == label)
                buttons.push_back({key.code, config->readEntry(kLanguageGroup, label, QString())});
    showPlayingControls(buttons);
}

void ZFileSelectDialog::showPlayingControls(const std::vector<ZKeyHelpLine>& buttons) {
    using namespace settings;
    // The soft keys press the pause and stop keys of the table, as their keys do.
    int pause = 0, stop = 0;
    for (const PlaybackKey& key : playbackKeys()) {
        if (key.kind == PlaybackKeyKind::Pause && !pause) pause = key.code;
        if (key.kind == PlaybackKeyKind::Stop && !stop) stop = key.code;
    }
    ZKeyHelpLine left = {
        pause, config->readEntry(kLanguageGroup, isPaused ? kControlResumeKey : kControlPauseKey,
                                 QString())};
    ZKeyHelpLine right = {stop, config->readEntry(kLanguageGroup, kControlStopKey, QString())};
    setPlayingControls(buttons, left, right);
}
