// Playback control: starting the player on a file, turning keys and window focus into
// slave commands while it plays, moving through the folder's files, and the stop key that
// gives everything back. What playback is at any moment is the session's (player/).
#include "ZFileSelectDialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "CpuBoost.h"
#include "Environment.h"
#include "LM.h"
#include "MediaInfo.h"
#include "PlaybackKeys.h"
#include "QApplication.h"
#include "QEvent.h"
#include "QFileInfo.h"
#include "ResumePositions.h"
#include "Settings.h"
#include "ShellQuote.h"
#include "StandardStreams.h"
#include "TimerCall.h"
#include "ZConfig.h"
#include "ZListBox.h"

namespace {

const char kProbePlayerTemplate[] = "%1/mplayer";
// "-nolirc": the player would try the remote-control daemon and, where none runs, complain
// of it last, which the playing screen would then show as the reason a file ended.
const char kPlayerOptions[] =
    "mplayer -af channels=2,resample=44100:0:0 -autosync 0 -mc 0 -slave -quiet -idle "
    "-framedrop -nolirc ";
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
// The console's frame buffer, where the player draws without a display server (the phone).
const char kFrameBuffer[] = "/dev/fb0";
const char kNoVideoOption[] = "-vo null ";
// Where in the file the player starts, in seconds.
const char kStartOption[] = "-ss %1 ";

constexpr int kDisplay = 0;
constexpr int kDisplayTimeoutOff = 0;
constexpr int kPlaybackMorphMode = 4;
constexpr int kBrowsingMorphMode = 2;

// A sound file this long (in seconds) is listened to in sittings, as a video is watched:
// opened again, it starts where it was left.
constexpr double kLongSound = 20 * 60;
// Nearer its end than this, a file counts as watched: opened again, it starts afresh.
constexpr double kNearTheEnd = 10;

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
    // The queue is the folder's files in the list's order, from the one chosen; a file that
    // is not in the list (the list has changed) is a queue of its own.
    std::vector<QString> files;
    size_t chosen = 0;
    bool found = false;
    const QString name = path.mid(path.findRev(QChar('/')) + 1);
    const QString folder = path.left(path.findRev(QChar('/')) + 1);
    if (currentDir + QString("/") == folder) {
        for (int row = 0; row < listBox->count(); ++row) {
            if (listBox->pixmap(row).id() != IconId::File) continue;
            QString rowName = listBox->text(row);
            if (!found && rowName == name) {
                chosen = files.size();
                found = true;
            }
            files.push_back(folder + rowName);
        }
    }
    if (!found) {
        files.assign(1, path);
        chosen = 0;
    }
    session.setQueue(std::move(files), chosen);
    startFile(path, -1);
}

bool ZFileSelectDialog::startFile(const QString& path, double startAt) {
    // One player at a time: the one playing goes before the next is probed.
    if (session.running()) leaveFile();

    const QString dir = playerFolder(applicationDir());
    // The directory ends in "/", so the probe's path has "//" before the name.
    const QString probePlayer = QString(kProbePlayerTemplate).arg(dir);
    // Where the window shows frames, their size comes with them: the probe runs beside the
    // player (startPictureProbes) and does not hold up its start.
    const bool frames = showsFrames();
    MediaInfo info = frames ? MediaInfo::fromOutput(std::string()) : MediaInfo(path, probePlayer);
    // The program is to end: the loop acts on the request as soon as this returns.
    if (info.interrupted()) {
        if (isPlaying) stopPlayback();
        return false;
    }
    const bool video = info.width() > 0 && info.height() > 0;
    double probedLength = 0;
    parseSeconds(info.length().latin1(), &probedLength);
    isVideo = video;
    noteLength(probedLength);
    // Opened again, a file that was stopped part of the way starts where it was: the list
    // holds only files that resume (a video, a long sound).
    if (startAt < 0) startAt = resumePositions().positionOf(path.local8Bit());
    resumedAt = startAt;

    QString options(kPlayerOptions);
    if (QFileInfo(QString(kPhoneFont)).exists()) options += QString(kFontOption).arg(kPhoneFont);
    options += QString(kSubtitleCodepageOption);
    // A picture with nowhere to go: no window of ours takes its frames, no display is named
    // for a window of the player's own and there is no frame buffer for it to draw on. The
    // player would try every output it has and sit there, playing nothing; it plays the
    // sound alone, and the screen says so.
    const bool nowhereToShow = video && !frames && !platform::displayNamed() &&
                               !QFileInfo(QString(kFrameBuffer)).isWritable();
    if (nowhereToShow) options += QString(kNoVideoOption);
    // The player says where its file ends only at this level; -idle keeps it alive there.
    options += QString(kPlayerEndOption);
    // In a window of its own only a picture too large for the decoder is scaled down, into
    // the small screen's box, in its own shape.
    int scaledWidth = 0, scaledHeight = 0;
    if (!frames && frameNeedsScaling(info.width(), info.height()) &&
        fitPicture(info.width(), info.height(), kSmallScreenWidth, kSmallScreenHeight, &scaledWidth,
                   &scaledHeight))
        options +=
            QString(kScaleOption).arg(QString::number(scaledWidth), QString::number(scaledHeight));
    if (startAt >= 1)
        options += QString(kStartOption).arg(QString::number(static_cast<long>(startAt)));

    // The directory comes from the executable's path, so it is quoted like the file: the
    // shell joins '/a b/'mplayer into one word.
    // "exec" makes the shell become the player, so that the stop key's bounded close,
    // which signals the process it started, reaches the player and not only its shell.
    PlayerStart how;
    how.options = (QString("exec ") + shellQuote(dir) + options).local8Bit();
    how.file = (QString(" ") + shellQuote(path)).local8Bit();
    // Where the window shows frames, the player hands them over whole, on-screen display and
    // subtitles drawn in, through the session's pipe, and the screen fits them; the player
    // opens no window of its own, which would take the focus (and so pause playback) and the
    // taps.
    how.frames = frames;
    how.startAt = startAt >= 1 ? startAt : 0;
    how.length = probedLength;
    // The processor is raised before the first player starts, so that its start-up is not
    // slow. Without a stream there is nothing to show full screen: the processor is put back
    // and the display left as it is while the list stays.
    if (hiSpeedMode && !isPlaying) setCpuBoost(true);
    std::string why;
    if (!session.start(how, &why)) {
        const int error = errno;
        clearPicture();
        if (isPlaying)
            stopPlayback();
        else if (hiSpeedMode)
            setCpuBoost(false);
        tellUser(settings::kCannotPlayKey, path,
                 why.empty() ? systemReason(error) : QString::fromUtf8(why.c_str()));
        return false;
    }
    // The player's output carries its answers and the end of its file; left unread it would
    // also fill the socket and stall a chatty player. Its error output says what went wrong.
    if (qApp) {
        qApp->watchDescriptor(session.outputFd(), [this] { drainPlayerOutput(); });
        int errors = session.errorFd();
        if (errors >= 0) qApp->watchDescriptor(errors, [this] { drainPlayerErrors(); });
        // Something the player started may keep its output open after it has ended: its end
        // is watched too, and ends the rest of its group, so that the end shows.
        int ended = session.endFd();
        if (ended >= 0)
            qApp->watchDescriptor(ended, [this, ended] {
                if (session.checkEnded()) qApp->unwatchDescriptor(ended);
            });
        if (session.frameFd() >= 0)
            qApp->watchDescriptor(session.frameFd(), [this] { readFrames(); });
    }
    // Without frames of its own to show, the player opens a window of its own: nothing to
    // leave room for here. Where frames come, the picture shows with the first of them.
    hasPicture = false;
    playingPath = path;
    playingName = path.mid(path.findRev(QChar('/')) + 1);
    // The size as the player's own window shows it: in its samples' shape, as stored.
    double aspect = 0;
    if (!parseSeconds(info.aspect().latin1(), &aspect)) aspect = 0;
    int shownWidth = 0, shownHeight = 0;
    shownPictureSize(info.width(), info.height(), aspect, 0, &shownWidth, &shownHeight);
    const QString size = QString::number(shownWidth) + QString("x") + QString::number(shownHeight);
    picture = frames ? QString()
              : nowhereToShow
                  ? config->readEntry(settings::kLanguageGroup, settings::kNoPictureKey, QString())
                        .arg(size)
              : video ? size
                      : withoutPictureLabel(path);
    if (frames) startPictureProbes(path, probePlayer);

    if (!isPlaying) {
        LM_setDisplayTimer(kDisplay, kDisplayTimeoutOff);
        setMorphMode(kPlaybackMorphMode);
        listBox->hide();
        setFullScreenMode(true, false);
        isPlaying = true;
    }
    showPlaybackStatus();
    return true;
}

void ZFileSelectDialog::followEndWithDisplay(bool atEnd) {
    if (atEnd == displayBackAtEnd || !isPlaying) return;
    displayBackAtEnd = atEnd;
    if (atEnd)
        LM_setDisplayTimer(kDisplay, displayTimeout);
    else if (!session.paused())
        LM_setDisplayTimer(kDisplay, kDisplayTimeoutOff);
}

QString ZFileSelectDialog::withoutPictureLabel(const QString& path) const {
    // An empty file is no sound: said as what it is, rather than as "audio".
    const QFileInfo file(path);
    const char* key =
        file.isFile() && file.size() == 0 ? settings::kEmptyFileKey : settings::kAudioKey;
    return config->readEntry(settings::kLanguageGroup, key, QString());
}

void ZFileSelectDialog::sendCommand(const char* text) {
    session.send(text);
}

void ZFileSelectDialog::keyPressEvent(QKeyEvent* e) {
    if (!isPlaying) {
        // The list leaves Back to the window: a phone's Back leads to the parent folder.
        if (e->key() == Qt::Key_Back) chooseBackRow();
        return;
    }
    const PlaybackKey* binding = findPlaybackKey(e->key());
    if (!binding) return;
    // Played to its end (not failed: a player that could not play stays as it was).
    const bool ended = session.state() == PlayerSession::Ended;
    switch (binding->kind) {
        case PlaybackKeyKind::Seek:
            // The player has closed its file at the end: seeking back plays it again from
            // there, seeking on does nothing.
            if (ended) {
                if (binding->seconds < 0 && session.length() > 0) {
                    double at = session.length() + binding->seconds;
                    startFile(playingPath, at > 0 ? at : 0);
                }
                break;
            }
            [[fallthrough]];
        case PlaybackKeyKind::Command:
        case PlaybackKeyKind::Volume:
            // Any command but pause makes the player run again.
            if (session.command(binding->command)) LM_setDisplayTimer(kDisplay, kDisplayTimeoutOff);
            if (binding->kind == PlaybackKeyKind::Volume) session.askVolume();
            // Where the seek landed shows at once.
            if (binding->kind == PlaybackKeyKind::Seek) session.askTime();
            break;
        case PlaybackKeyKind::Pause:
            if (ended) {
                startFile(playingPath, 0);
                break;
            }
            session.pauseKey(binding->command);
            LM_setDisplayTimer(kDisplay, session.paused() ? displayTimeout : kDisplayTimeoutOff);
            // The time where it stopped.
            if (session.paused()) session.askTime();
            break;
        case PlaybackKeyKind::Stop:
            stopPlayback();
            break;
        case PlaybackKeyKind::Next:
        case PlaybackKeyKind::Previous:
            if (binding->kind == PlaybackKeyKind::Next ? session.next() : session.previous())
                startFile(session.current(), -1);
            break;
        case PlaybackKeyKind::Restart:
            startFile(playingPath, 0);
            break;
    }
    // The pause the screen shows follows every key.
    if (isPlaying) showPlaybackStatus();
}

bool ZFileSelectDialog::event(QEvent* e) {
    // Activation lifts only the pause that deactivation made: a pause of the user's own
    // holds, and with it the display time-out the pause key gave back.
    if (e->type() == QEvent::WindowActivate) {
        if (isPlaying && session.activate(kPauseCommand)) showPlaybackStatus();
    } else if (e->type() == QEvent::SeekTo) {
        seekShown = -1;
        if (isPlaying) seekTo(static_cast<QChoiceEvent*>(e)->value());
        return true;
    } else if (e->type() == QEvent::SeekShow) {
        // A finger holds the seek bar: where it points shows, and the player is asked
        // nothing until it lets go, so that it seeks once, to where the finger ended.
        if (isPlaying) {
            seekShown = std::clamp(static_cast<QChoiceEvent*>(e)->value(), 0, 1000);
            showTime();
        }
        return true;
    } else if (e->type() == QEvent::OutOfMemory) {
        tellUser(settings::kNoMemoryKey, QString(), systemReason(ENOMEM));
    } else if (e->type() == QEvent::WindowDeactivate) {
        platform::writeStandardStream(1, "WindowDeactivate\n");
        if (isPlaying && session.deactivate(kPauseCommand)) showPlaybackStatus();
    }
    return ZKbMainWidget::event(e);
}

void ZFileSelectDialog::seekTo(int thousandths) {
    const double length = session.length();
    if (length <= 0) return;
    const double at = length * std::clamp(thousandths, 0, 1000) / 1000;
    // Once the file has ended, the player has closed it: it plays again from there.
    if (session.state() == PlayerSession::Ended) {
        startFile(playingPath, at);
    } else {
        char command[64];
        std::snprintf(command, sizeof command, "seek %lld 2\n", static_cast<long long>(at));
        if (session.command(command)) LM_setDisplayTimer(kDisplay, kDisplayTimeoutOff);
        session.askTime();
    }
    if (isPlaying) showPlaybackStatus();
}

void ZFileSelectDialog::setCpuBoost(bool raise) {
    if (raise)
        savedCpuOp = device::raiseOperatingPoint();
    else
        device::restoreOperatingPoint(savedCpuOp);
}

void ZFileSelectDialog::leaveFile() {
    if (!session.running()) return;
    // Where a video (or a long sound) was left, for the next time it is opened; one played
    // to its end, or nearly, starts afresh.
    noteLength(session.length());
    if (resumable) {
        double at = session.position();
        bool done =
            session.ended() || (session.length() > 0 && at > session.length() - kNearTheEnd);
        if (done || at >= 1) resumePositions().remember(playingPath.local8Bit(), done ? 0 : at);
    }
    // The descriptors go with the stream; the loop must not poll them once closed.
    if (qApp) {
        qApp->unwatchDescriptor(session.outputFd());
        qApp->unwatchDescriptor(session.errorFd());
        qApp->unwatchDescriptor(session.endFd());
        qApp->unwatchDescriptor(session.frameFd());
    }
    clock().stop();
    session.stop();
    clearPicture();
}

void ZFileSelectDialog::stopPlayback() {
    leaveFile();
    listBox->show();
    setFullScreenMode(false, false);
    setMorphMode(kBrowsingMorphMode);
    LM_setDisplayTimer(kDisplay, displayTimeout);
    displayBackAtEnd = false;
    if (hiSpeedMode) setCpuBoost(false);
    isPlaying = false;
    seekShown = -1;
    hasPicture = false;
    setPictureShown(false);
    setStatusLines({});
    setPlayingTime(QString(), -1, -1);
    setPlayingNote(QString());
    // Back in the list, the cursor is on the file last played.
    const QString name = playingPath.mid(playingPath.findRev(QChar('/')) + 1);
    for (int row = 0; row < listBox->count(); ++row)
        if (listBox->pixmap(row).id() == IconId::File && listBox->text(row) == name) {
            if (row != listBox->currentItem()) listBox->setCurrentItem(row);
            break;
        }
}

void ZFileSelectDialog::drainPlayerOutput() {
    if (!session.running()) return;
    const int heard = session.readOutput();
    // Once the player is gone nothing more will come: the loop stops watching, and the
    // screen says so.
    if (session.outputEnded() && qApp) qApp->unwatchDescriptor(session.outputFd());
    // The player has opened its file (or given up on it): its probe no longer slows it.
    if (session.state() != PlayerSession::Starting || session.outputEnded()) startMediaProbe();
    if (heard & PlayerSession::VolumeChanged) showVolume();
    if (heard & PlayerSession::StateChanged) {
        if (session.state() == PlayerSession::Ended && playThrough()) return;
        showPlaybackStatus();
    } else if (heard & PlayerSession::ClockChanged) {
        showTime();
    }
}

bool ZFileSelectDialog::playThrough() {
    using namespace settings;
    const QString mode =
        config->readEntry(kPlaybackGroup, kPlayThroughKey, QString(kPlayThroughDefault));
    const bool goOn = mode == QString("all") ||
                      (mode == QString(kPlayThroughDefault) && !isVideo && !session.framesCame());
    if (!goOn) return false;
    // The next file of the folder; after the last, the list, on the file last played.
    if (session.next())
        startFile(session.current(), -1);
    else
        stopPlayback();
    return true;
}

void ZFileSelectDialog::drainPlayerErrors() {
    if (!session.running()) return;
    if (session.readErrors() && qApp) qApp->unwatchDescriptor(session.errorFd());
    // Its last words may come after the end of its output.
    if (session.state() == PlayerSession::Failed) showPlaybackStatus();
}

void ZFileSelectDialog::noteLength(double seconds) {
    resumable = isVideo || session.framesCame() || seconds > kLongSound;
}

ResumePositions ZFileSelectDialog::resumePositions() const {
    return ResumePositions::userList();
}
