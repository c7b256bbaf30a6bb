// The picture of a file that plays, where the window shows the player's frames itself: the
// pipe the player writes them into, the newest of them to the window, and a clear end when
// the frames break off; beside the player, the probes of what its frames do not say (the
// file's size and tags, which way up it is, a sound's cover), none of which holds up its start.
#include "ZFileSelectDialog.h"

#include "FramePipe.h"
#include "MediaInfo.h"
#include "PictureProbe.h"
#include "PlaybackKeys.h"
#include "QApplication.h"
#include "Settings.h"
#include "StandardStreams.h"
#include "VisibleText.h"
#include "ZConfig.h"

namespace {

// A tag as the screen shows it: UTF-8 where it is, else Latin-1, its controls visible.
QString shownTag(const std::string& tag) {
    return QString::fromUtf8(platform::escapeControls(tag).c_str());
}

}  // namespace

bool ZFileSelectDialog::openPicture(QString* why) {
    closePicture();
    auto pipe = std::make_unique<FramePipe>();
    std::string reason;
    if (!pipe->open(&reason)) {
        *why = QString::fromUtf8(reason.c_str());
        return false;
    }
    framePipe = std::move(pipe);
    pictureFailure = QString();
    if (qApp) qApp->watchDescriptor(framePipe->fd(), [this] { readFrames(); });
    return true;
}

QString ZFileSelectDialog::pictureOutputOption() const {
    return framePipe ? QString::fromUtf8(frameOutputOption(framePipe->path()).c_str()) : QString();
}

void ZFileSelectDialog::readFrames() {
    if (!framePipe) return;
    FrameReader& reader = framePipe->reader();
    // Only the newest frame goes to the window; one replaced before the window drew it
    // counts as dropped.
    if (reader.readWaiting()) {
        setPictureFrame(reader.takeNewest());
        if (!hasPicture || !framesCame) {
            // The first frame: the picture shows, with its size as it comes.
            framesCame = true;
            isVideo = true;
            noteLength(session.length());
            hasPicture = true;
            picture =
                QString::number(reader.width()) + QString("x") + QString::number(reader.height());
            showPlaybackStatus();
        }
    }
    if (!reader.finished()) return;
    if (reader.state() == FrameReader::Failed) {
        // Frames that cannot be read are the end of this picture: the player is told to
        // quit, and a player that goes on writing meets a closed pipe.
        pictureFailure = QString::fromUtf8(reader.failure().c_str());
        sendCommand(kQuitCommand);
    }
    closePicture(false);
    showPlaybackStatus();
}

void ZFileSelectDialog::closePicture(bool clearFrame) {
    if (framePipe) {
        // How the screen kept up, for the log (and the benchmark that reads it).
        const FrameReader& reader = framePipe->reader();
        if (reader.frames() > 0)
            platform::writeStandardStream(
                2, "ombrivane: " + std::to_string(reader.frames()) + " frames of " +
                       std::to_string(reader.width()) + "x" + std::to_string(reader.height()) +
                       " came, " + std::to_string(reader.dropped()) + " of them dropped\n");
        if (qApp) qApp->unwatchDescriptor(framePipe->fd());
        framePipe.reset();
    }
    if (clearFrame) {
        for (ChildOutput* probe : {&mediaProbe, &pictureProbe, &coverProbe}) closeProbe(*probe);
        mediaProbeDue = false;
        setPictureFrame(nullptr);
        setPictureTurns(0);
        playingTags.clear();
        setPlayingTags(playingTags);
        framesCame = false;
    }
}

void ZFileSelectDialog::startProbe(ChildOutput& probe, const std::string& command,
                                   void (ZFileSelectDialog::*done)()) {
    closeProbe(probe);
    if (!probe.start(command) || !qApp) return;
    const int out = probe.fd(), errors = probe.errorFd();
    qApp->watchDescriptor(out, [this, &probe, out, errors, done] {
        if (!probe.read()) return;
        // Its descriptors are closed: no longer watched, before anything else is opened.
        qApp->unwatchDescriptor(out);
        if (errors >= 0) qApp->unwatchDescriptor(errors);
        (this->*done)();
    });
    if (errors >= 0)
        qApp->watchDescriptor(errors, [&probe, errors] {
            if (probe.readErrors()) qApp->unwatchDescriptor(errors);
        });
}

void ZFileSelectDialog::closeProbe(ChildOutput& probe) {
    if (!probe.running()) return;
    if (qApp) {
        qApp->unwatchDescriptor(probe.fd());
        if (probe.errorFd() >= 0) qApp->unwatchDescriptor(probe.errorFd());
    }
    probe.close();
}

void ZFileSelectDialog::startPictureProbes(const QString& path, const QString& probePlayer) {
    playingPath = path;
    playingProbePlayer = probePlayer;
    mediaProbeDue = true;
    playingTags.clear();
    // The turn is wanted by the first frame; the player's own probe waits until the player
    // has opened the file (startMediaProbe), so that it does not slow the player's start.
    startProbe(pictureProbe, pictureProbeCommand(path), &ZFileSelectDialog::pictureProbed);
}

void ZFileSelectDialog::startMediaProbe() {
    if (!mediaProbeDue) return;
    mediaProbeDue = false;
    startProbe(mediaProbe, MediaInfo::probeCommand(playingPath, playingProbePlayer, true),
               &ZFileSelectDialog::mediaProbed);
}

void ZFileSelectDialog::mediaProbed() {
    MediaInfo info = MediaInfo::fromOutput(mediaProbe.output());
    // Whether the file resumes and plays through is decided by what it is.
    if (info.width() > 0 && info.height() > 0) isVideo = true;
    double length = 0;
    noteLength(parseSeconds(info.length().latin1(), &length) ? length : session.length());
    // Frames that came first told the size already; a file without them is a sound.
    if (!framesCame)
        picture =
            info.width() > 0 && info.height() > 0
                ? QString::number(info.width()) + QString("x") + QString::number(info.height())
                : withoutPictureLabel(playingPath);
    if (playingTags.empty()) showTags(clipTagsFrom(mediaProbe.output()));
    showPlaybackStatus();
}

void ZFileSelectDialog::pictureProbed() {
    PictureFacts facts = pictureFactsFrom(pictureProbe.output());
    setPictureTurns(facts.quarterTurns);
    if (!facts.tags.empty()) showTags(facts.tags);
    // A sound's cover stands in for its picture.
    if (facts.attachedPicture && !framesCame)
        startProbe(coverProbe, coverCommand(playingPath), &ZFileSelectDialog::coverRead);
    showPlaybackStatus();
}

void ZFileSelectDialog::coverRead() {
    if (framesCame) return;
    FrameReader reader;
    const std::string& bytes = coverProbe.output();
    reader.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!reader.hasNewFrame()) return;
    setPictureFrame(reader.takeNewest());
    setPictureTurns(0);
    hasPicture = true;
    showPlaybackStatus();
}

void ZFileSelectDialog::showTags(const ClipTags& tags) {
    playingTags.clear();
    for (const std::string* tag : {&tags.title, &tags.artist, &tags.album})
        if (!tag->empty()) playingTags.push_back(shownTag(*tag));
    setPlayingTags(playingTags);
}
