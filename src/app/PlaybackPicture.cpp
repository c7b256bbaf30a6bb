// The picture of a file that plays, where the window shows the player's frames itself: the
// pipe the player writes them into, the newest of them to the window, and a clear end when
// the frames break off.
#include "ZFileSelectDialog.h"

#include "FramePipe.h"
#include "PlaybackKeys.h"
#include "QApplication.h"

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
    if (reader.readWaiting()) setPictureFrame(reader.takeNewest());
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
        if (qApp) qApp->unwatchDescriptor(framePipe->fd());
        framePipe.reset();
    }
    if (clearFrame) {
        setPictureFrame(nullptr);
        setPictureTurns(0);
    }
}
