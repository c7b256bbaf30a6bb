// The picture of a file that plays, where the window shows the player's frames itself: the
// newest of the frames the session takes from the player, to the window, and a clear end when
// they break off; beside the player, the probes of what its frames do not say (the
// file's size and tags, which way up it is, a sound's cover), none of which holds up its start.
#include "ZFileSelectDialog.h"

#include "MediaInfo.h"
#include "PictureProbe.h"
#include "QApplication.h"
#include "TimerCall.h"
#include "VisibleText.h"

namespace {

// How long the first frames wait for the turn that makes them upright: the tool that reads
// it answers in some 50 ms here; one that is stuck must not keep the picture away.
constexpr int kTurnWaitMs = 1000;

// A tag as the screen shows it: UTF-8 where it is, else Latin-1, its controls visible.
QString shownTag(const std::string& tag) {
    return QString::fromUtf8(platform::escapeControls(tag).c_str());
}

}  // namespace

void ZFileSelectDialog::readFrames() {
    const int fd = session.frameFd();
    const int heard = session.readFrames();
    // The frames have ended and their pipe has gone with them: the loop must not poll it.
    if (session.frameFd() != fd && qApp) qApp->unwatchDescriptor(fd);
    if (heard & PlayerSession::FrameCame) {
        if (turnAwaited()) {
            // Shown before its turn is known, a phone's portrait clip would lie on its side:
            // the frames wait (the session keeps the newest), and the screen shows none yet.
            if (!turnWait)
                turnWait = std::make_unique<TimerCall>([this] {
                    turnWaitOver = true;
                    showFrame();
                });
            if (!turnWait->isActive()) turnWait->start(kTurnWaitMs, true);
        } else {
            showFrame();
        }
    }
    // Frames that end between two frames leave the last one on show; frames that broke off
    // have failed the file, which the screen says.
    if (heard & PlayerSession::StateChanged) showPlaybackStatus();
}

void ZFileSelectDialog::showFrame() {
    const std::shared_ptr<const VideoFrame>& frame = session.newestFrame();
    if (turnWait) turnWait->stop();
    if (!frame) return;
    setPictureFrame(frame);
    if (framesShown && hasPicture) return;
    // The first frame: the picture shows, with its size as it comes.
    framesShown = true;
    isVideo = true;
    noteLength(session.length());
    hasPicture = true;
    nameSize(frame->width, frame->height, frame->displayAspect());
    showPlaybackStatus();
}

bool ZFileSelectDialog::turnAwaited() const {
    return pictureProbe.running() && !turnWaitOver;
}

void ZFileSelectDialog::nameSize(int width, int height, double aspect) {
    int w = 0, h = 0;
    if (!shownPictureSize(width, height, aspect, pictureTurns(), &w, &h)) return;
    sizeWidth = width;
    sizeHeight = height;
    sizeAspect = aspect;
    picture = QString::number(w) + QString("x") + QString::number(h);
}

void ZFileSelectDialog::clearPicture() {
    for (ChildOutput* probe : {&mediaProbe, &pictureProbe, &coverProbe}) closeProbe(*probe);
    mediaProbeDue = false;
    setPictureFrame(nullptr);
    if (turnWait) turnWait->stop();
    turnWaitOver = false;
    framesShown = false;
    sizeWidth = sizeHeight = 0;
    sizeAspect = 0;
    setPictureTurns(0);
    playingTags.clear();
    setPlayingTags(playingTags);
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
    // Frames on show told the size already; a file without them is a sound.
    if (!framesShown) {
        double aspect = 0;
        if (!parseSeconds(info.aspect().latin1(), &aspect)) aspect = 0;
        if (info.width() > 0 && info.height() > 0)
            nameSize(info.width(), info.height(), aspect);
        else if (!session.framesCame())
            picture = withoutPictureLabel(playingPath);
    }
    if (playingTags.empty()) showTags(clipTagsFrom(mediaProbe.output()));
    showPlaybackStatus();
}

void ZFileSelectDialog::pictureProbed() {
    PictureFacts facts = pictureFactsFrom(pictureProbe.output());
    setPictureTurns(facts.quarterTurns);
    // Its size as it now shows, and the newest frame, which waited for the turn.
    if (sizeWidth > 0) nameSize(sizeWidth, sizeHeight, sizeAspect);
    if (session.framesCame()) showFrame();
    if (!facts.tags.empty()) showTags(facts.tags);
    // A sound's cover stands in for its picture.
    if (facts.attachedPicture && !session.framesCame())
        startProbe(coverProbe, coverCommand(playingPath), &ZFileSelectDialog::coverRead);
    showPlaybackStatus();
}

void ZFileSelectDialog::coverRead() {
    if (session.framesCame()) return;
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
