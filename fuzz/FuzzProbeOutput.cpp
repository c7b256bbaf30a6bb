// The probe's reading of its output: any bytes, read through a stream as the probe reads
// its pipe, must update the fields exactly as parsing the pieces fgets would make, cut here
// independently: at most 79 bytes, or up to and including a line feed, each piece then taken
// up to its first zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MediaInfo.h"
#include "QString.h"

namespace {

constexpr size_t kPieceLimit = 79;

// A MediaInfo with its starting values; the probe of a player that is not there sets none.
const MediaInfo& fresh() {
    static const MediaInfo info(QString("/dev/null"), QString("/nonexistent/ombrivane-fuzz"));
    return info;
}

bool same(const MediaInfo& a, const MediaInfo& b) {
    return a.width() == b.width() && a.height() == b.height() && a.bitrate() == b.bitrate() &&
           a.length() == b.length() && a.fps() == b.fps() && a.demuxer() == b.demuxer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MediaInfo read = fresh();
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!stream) return 0;  // fmemopen refuses an empty buffer
    read.readOutput(stream);
    std::fclose(stream);

    MediaInfo parsed = fresh();
    const char* bytes = reinterpret_cast<const char*>(data);
    for (size_t at = 0; at < size;) {
        size_t n = 0;
        while (n < kPieceLimit && at + n < size && bytes[at + n] != '\n') ++n;
        if (n < kPieceLimit && at + n < size) ++n;  // the line feed belongs to its piece
        std::string piece(bytes + at, n);
        parsed.parseLine(QString::fromLatin1(piece.c_str()));
        at += n;
    }
    if (!same(read, parsed)) {
        std::fprintf(stderr, "the probe's pieces differ from fgets' pieces\n");
        std::abort();
    }
    return 0;
}
