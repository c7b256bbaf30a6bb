// What the player's probe does not tell of a file's picture, asked of Debian's ffprobe and
// ffmpeg in processes of their own, so that no hostile file is parsed by the program itself:
// which way up the picture is shown (a phone's portrait clip is stored lying down, 1920×1080,
// with a rotation in its container), whether a sound carries its cover as an attached
// picture, its title, artist and album, and that cover as one frame.
#ifndef OMBRIVANE_PLAYER_PICTUREPROBE_H
#define OMBRIVANE_PLAYER_PICTUREPROBE_H

#include <string>

#include "ClipTags.h"
#include "QString.h"

struct PictureFacts {
    // Quarter turns clockwise (0 to 3) that make the picture upright.
    int quarterTurns = 0;
    // The first video stream is a picture attached to a sound (its cover).
    bool attachedPicture = false;
    ClipTags tags;
};

// The shell command that prints the facts of the file at path.
std::string pictureProbeCommand(const QString& path);
// The facts in what that command printed; the defaults for what it does not understand.
PictureFacts pictureFactsFrom(const std::string& output);

// The shell command that writes the file's attached picture as one frame of a YUV4MPEG2
// stream on its output, fitted into 640 by 640.
std::string coverCommand(const QString& path);

#endif
