// Small media files that tests write themselves for the player installed on the system.
#ifndef OMBRIVANE_TESTS_SUPPORT_MEDIAFILES_H
#define OMBRIVANE_TESTS_SUPPORT_MEDIAFILES_H

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// frames grey 720x576 frames in 4:2:0 at 25 frames a second.
inline std::string yuv4mpegClip(int frames) {
    const size_t luma = 720 * 576;
    std::string frame = "FRAME\n";
    frame.append(luma, '\x80');
    frame.append(luma / 2, '\x80');
    std::string clip = "YUV4MPEG2 W720 H576 F25:1 Ip A1:1 C420jpeg\n";
    clip.reserve(clip.size() + static_cast<size_t>(frames) * frame.size());
    for (int i = 0; i < frames; ++i) clip += frame;
    return clip;
}

// A tenth of a second of 8 kHz mono 16-bit silence.
inline std::string wavFile() {
    auto put = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t rate = 8000, samples = 800, dataBytes = samples * 2;
    std::string wav = "RIFF";
    put(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);        // format chunk size
    put(wav, 1, 2);         // PCM
    put(wav, 1, 2);         // channels
    put(wav, rate, 4);      // sample rate
    put(wav, rate * 2, 4);  // byte rate
    put(wav, 2, 2);         // block align
    put(wav, 16, 2);        // bits per sample
    wav += "data";
    put(wav, dataBytes, 4);
    wav.append(dataBytes, '\0');
    return wav;
}

// A file of the real media the build makes with ffmpeg (tests/media/make_media.sh): each
// picture a white circle on grey, each sound a tone.
struct RealMedia {
    const char* name;
    int width;  // 0 by 0 for sound alone
    int height;
    double seconds;
};

inline const std::vector<RealMedia>& realMedia() {
    static const std::vector<RealMedia> media = {
        // MPEG-4 and MP3; H.264 and AAC; H.264 and Vorbis in Matroska; VP9 and Opus; Theora
        // and Vorbis
        {"4x3.avi", 160, 120, 3},
        {"16x9.mp4", 320, 180, 3},
        {"portrait.mkv", 120, 160, 3},
        {"16x9.webm", 320, 180, 3},
        {"4x3.ogv", 192, 144, 3},
        {"60s.mp4", 160, 90, 60},
        // larger than the screen, and than the player may decode without scaling down
        {"large.mp4", 1920, 1080, 3},
        {"tone.mp3", 0, 0, 2},
        {"tone.flac", 0, 0, 2},
        {"tone.ogg", 0, 0, 2},
        {"tone.opus", 0, 0, 2},
        {"tone.wav", 0, 0, 2},
    };
    return media;
}

// Where the build put a file of the real media.
inline std::string realMediaPath(const std::string& name) {
#ifdef OMBRIVANE_MEDIA_DIR
    return std::string(OMBRIVANE_MEDIA_DIR) + "/" + name;
#else
    return name;
#endif
}

// Whether the build made the real media (it needs ffmpeg).
inline bool haveRealMedia() {
    return access(realMediaPath("tone.wav").c_str(), R_OK) == 0;
}

}  // namespace testsupport

#endif
