// The probed properties of one media file, read from the player's identify mode.
#ifndef OMBRIVANE_PLAYER_MEDIAINFO_H
#define OMBRIVANE_PLAYER_MEDIAINFO_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "QString.h"

// A plain value: it owns its four texts and nothing else. Once constructed it holds
// no process, stream or descriptor; copies and destruction are member-wise.
class MediaInfo {
  public:
    // Runs the player's identify mode on filePath and waits for it to end, for 10 s at
    // most: a probe still running then is killed (and said so on standard error), and
    // what it printed until then counts. A termination request (SIGTERM, SIGINT, SIGHUP on
    // the loop's signal pipe) kills it at once and leaves the request for the loop. The
    // probe reads /dev/null; its error output reaches standard error once it has ended. Writes the
    // probe command to standard output as one line, its control bytes escaped. A probe that fails
    // leaves the defaults: 0 by 0, length and fps "0.0", bit rate 0, demuxer "unknow".
    MediaInfo(QString filePath, QString playerPath);
    // What a probe run elsewhere printed (probeCommand's output), read as the constructor
    // reads it; the defaults for empty output.
    static MediaInfo fromOutput(const std::string& output);
    // The probe's command for the shell, as the constructor runs it; writes it to standard
    // output as the constructor does, when trace is set.
    static std::string probeCommand(const QString& filePath, const QString& playerPath, bool trace);

    // Video frame width in pixels, 0 when the probe did not report it.
    int width() const { return width_; }
    // Video frame height in pixels, 0 when the probe did not report it.
    int height() const { return height_; }
    // Duration as the text the player printed.
    QString length() const { return length_; }
    // Video bit rate as the number the player printed.
    int bitrate() const { return bitrate_; }
    // Frame rate as the text the player printed.
    QString fps() const { return fps_; }
    // Name of the demuxer the player reported.
    QString demuxer() const { return demuxer_; }
    // The picture's width over its height as shown (its samples' shape applied), as the text
    // the player printed; "0.0" when it printed none.
    QString aspect() const { return aspect_; }
    // The probe was cut short by a termination request: the defaults stand, and the
    // caller should start nothing.
    bool interrupted() const { return interrupted_; }

    // Reads a probe's output to its end in pieces of at most 79 bytes (a longer line
    // makes several) and hands each, up to its first zero byte, to parseLine.
    void readOutput(FILE* output);

    // Takes one piece of probe output and updates at most one field: the first key of
    // the table that occurs anywhere in it, scanned from the piece's first character.
    // Numbers beyond the int range are taken as INT_MAX or INT_MIN.
    void parseLine(QString line);

  private:
    MediaInfo();
    int width_;
    int height_;
    QString length_;
    int bitrate_;
    QString fps_;
    QString demuxer_;
    QString aspect_;
    bool interrupted_;
};

// Bytes of one width by height picture at 12 bits per pixel, with the sides rounded up
// to multiples of 8 and the size to a multiple of 64, in signed 32-bit arithmetic whose
// products wrap: a huge frame can come out small or negative.
int32_t frameSize(int width, int height);

// Whether a picture of that size is too big for the decoder's budget and must be scaled
// down by the player: frameSize above 585728 bytes.
bool frameNeedsScaling(int width, int height);

// The largest picture of width by height's shape that fits a box of boxWidth by boxHeight,
// its sides even (what the player's 4:2:0 pictures need), at least 2; false, *fitted
// untouched, when a side of the picture or the box is not positive.
bool fitPicture(int width, int height, int boxWidth, int boxHeight, int* fittedWidth,
                int* fittedHeight);

// The size a picture of width by height samples shows at: as wide as its display aspect
// (its width over its height as shown; 0 or less for square samples) makes it at its height,
// then turned by quarterTurns clockwise; false, *shown untouched, when a side is not positive.
bool shownPictureSize(int width, int height, double aspect, int quarterTurns, int* shownWidth,
                      int* shownHeight);

#endif
