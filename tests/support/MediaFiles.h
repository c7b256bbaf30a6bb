// Small media files that tests write themselves for the player installed on the system.
#ifndef OMBRIVANE_TESTS_SUPPORT_MEDIAFILES_H
#define OMBRIVANE_TESTS_SUPPORT_MEDIAFILES_H

#include <cstdint>
#include <string>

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

}  // namespace testsupport

#endif
