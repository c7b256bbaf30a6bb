#include "MediaInfo.h"

#include <cstdio>
#include <string>

#include "ShellQuote.h"

namespace {

// Player options after the file. "-vc null" rather than "-vc dummy": newer players
// answer "dummy" with "Cannot find codec matching selected -vo and video format" and
// stop before they print the frame size; the codec that decodes nothing gives every
// ID_ line on old and new builds alike.
const char kProbeOptions[] = " -nosound -vc null -vo null";

// A piece of output is read into this many bytes, its zero terminator included.
const int kPieceBytes = 80;

// Frames larger than this (12-bit pixels, in bytes) are too big for the screen's decoder
// budget and get scaled down.
constexpr int32_t kScaleThreshold = 0x8F000;

// The bits of u read as a signed 32-bit number, without relying on how the compiler
// converts an out-of-range value.
int32_t asSigned(uint32_t u) {
    return u <= INT32_MAX ? static_cast<int32_t>(u)
                          : static_cast<int32_t>(u - 0x80000000u) - INT32_MAX - 1;
}

// A right shift by one that keeps the sign, spelled out for negative numbers.
int32_t shiftRightKeepingSign(int32_t s) {
    return s >= 0 ? s >> 1 : ~(~s >> 1);
}

}  // namespace

MediaInfo::MediaInfo(QString filePath, QString playerPath)
    : width_(0), height_(0), length_("0.0"), bitrate_(0), fps_("0.0"), demuxer_("unknow") {
    // The player path comes from the argument vector, so it is quoted like the file.
    QString command = shellQuote(playerPath) + QString(" -identify ") + shellQuote(filePath) +
                      QString(kProbeOptions);

    // The trace: plain text, never a format, and the next output continues the line.
    std::string trace = command.utf8();
    std::fwrite(trace.data(), 1, trace.size(), stdout);
    std::fflush(stdout);

    // The locale's encoding, so that a path the file system gave us reaches the
    // player byte for byte.
    FILE* probe = popen(command.local8Bit().c_str(), "r");
    if (!probe) return;
    readOutput(probe);
    pclose(probe);
}

void MediaInfo::readOutput(FILE* output) {
    char piece[kPieceBytes] = {};
    while (std::fgets(piece, sizeof piece, output)) parseLine(QString::fromLatin1(piece));
}

void MediaInfo::parseLine(QString line) {
    // A text value is taken into an 80-byte buffer; the width in each text format keeps
    // a longer word, which a caller of parseLine may hand in, from running past it.
    struct Key {
        const char* key;
        const char* format;
        int MediaInfo::*number;
        QString MediaInfo::*text;
    };
    static const Key keys[] = {
        {"ID_DEMUXER", "ID_DEMUXER=%79s", nullptr, &MediaInfo::demuxer_},
        {"ID_VIDEO_BITRATE", "ID_VIDEO_BITRATE=%d", &MediaInfo::bitrate_, nullptr},
        {"ID_VIDEO_WIDTH", "ID_VIDEO_WIDTH=%d", &MediaInfo::width_, nullptr},
        {"ID_VIDEO_HEIGHT", "ID_VIDEO_HEIGHT=%d", &MediaInfo::height_, nullptr},
        {"ID_LENGTH", "ID_LENGTH=%79s", nullptr, &MediaInfo::length_},
        {"ID_VIDEO_FPS", "ID_VIDEO_FPS=%79s", nullptr, &MediaInfo::fps_},
    };

    char buffer[kPieceBytes] = {};
    for (const Key& key : keys) {
        if (!line.contains(QString(key.key))) continue;
        std::string bytes = line.latin1();
        if (key.number) {
            // A number that does not scan leaves the field as it was.
            std::sscanf(bytes.c_str(), key.format, &(this->*key.number));
        } else {
            // A text field follows the buffer even when nothing scanned: it becomes empty.
            std::sscanf(bytes.c_str(), key.format, buffer);
            this->*key.text = QString::fromLatin1(buffer);
        }
        return;
    }
}

// Computed as the decoder that sets the threshold computes it; unsigned steps keep the
// wrap defined.
int32_t frameSize(int width, int height) {
    uint32_t w = (static_cast<uint32_t>(width) + 7u) & ~7u;
    uint32_t h = (static_cast<uint32_t>(height) + 7u) & ~7u;
    int32_t s = shiftRightKeepingSign(asSigned(w * h * 3u));
    return asSigned((static_cast<uint32_t>(s) + 63u) & ~63u);
}

bool frameNeedsScaling(int width, int height) {
    return frameSize(width, height) > kScaleThreshold;
}
