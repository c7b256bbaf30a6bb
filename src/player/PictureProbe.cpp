// The picture's rotation and cover, asked of ffprobe and ffmpeg in processes of their own.
#include "PictureProbe.h"

#include <cmath>
#include <cstdlib>

#include "ShellQuote.h"

namespace {

// "file:" keeps a name from being read as another protocol or an option.
std::string input(const QString& path) {
    return shellQuote(QString("file:") + path).local8Bit();
}

// The value of the first line that begins with key; false when there is none.
bool valueOf(const std::string& output, const std::string& key, std::string* value) {
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (output.compare(start, key.size(), key) == 0) {
            *value = output.substr(start + key.size(), end - start - key.size());
            if (!value->empty() && value->back() == '\r') value->pop_back();
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Degrees of a turn as printed, in quarter turns clockwise (sign: -1 for counter-clockwise);
// false for anything but a number.
bool quarters(const std::string& text, int sign, int* turns) {
    const char* value = text.c_str();
    char* end = nullptr;
    double degrees = std::strtod(value, &end);
    if (end == value || !std::isfinite(degrees) || std::fabs(degrees) > 1e6) return false;
    long q = std::lround(sign * degrees / 90.0);
    *turns = static_cast<int>(((q % 4) + 4) % 4);
    return true;
}

}  // namespace

std::string pictureProbeCommand(const QString& path) {
    return "exec ffprobe -v error -select_streams v:0 -show_entries "
           "stream_disposition=attached_pic:stream_side_data=rotation:stream_tags=rotate:"
           "format_tags=title,artist,album -of default=noprint_wrappers=1 " +
           input(path);
}

PictureFacts pictureFactsFrom(const std::string& output) {
    PictureFacts facts;
    std::string value;
    // The display matrix turns counter-clockwise, the older tag clockwise; the matrix wins.
    if (!(valueOf(output, "rotation=", &value) && quarters(value, -1, &facts.quarterTurns)) &&
        valueOf(output, "TAG:rotate=", &value))
        quarters(value, 1, &facts.quarterTurns);
    facts.attachedPicture = valueOf(output, "DISPOSITION:attached_pic=", &value) && value == "1";
    valueOf(output, "TAG:title=", &facts.tags.title);
    valueOf(output, "TAG:artist=", &facts.tags.artist);
    valueOf(output, "TAG:album=", &facts.tags.album);
    return facts;
}

std::string coverCommand(const QString& path) {
    return "exec ffmpeg -nostdin -v error -i " + input(path) +
           " -map 0:v:0 -frames:v 1 -vf "
           "scale=640:640:force_original_aspect_ratio=decrease:force_divisible_by=2 "
           "-pix_fmt yuv420p -f yuv4mpegpipe -";
}
