// One decoded picture as the player hands it over: planar 4:2:0 (the luma plane, then the two
// chroma planes at half width and height, rounded up), with the shape of its samples.
// Made by the frame reader (player/), shown by a backend that draws pixels; a plain value
// that owns its bytes.
#ifndef OMBRIVANE_PLATFORM_CORE_VIDEOFRAME_H
#define OMBRIVANE_PLATFORM_CORE_VIDEOFRAME_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct VideoFrame {
    int width = 0;
    int height = 0;
    // The width of one sample over its height (a PAL 16:9 picture's 64:45); 1:1 when the
    // stream does not say.
    int aspectNumerator = 1;
    int aspectDenominator = 1;
    // Counts the frames of one stream from 1, so that a backend sees which one is new.
    uint64_t sequence = 0;
    std::vector<uint8_t> pixels;

    int chromaWidth() const { return (width + 1) / 2; }
    int chromaHeight() const { return (height + 1) / 2; }
    // The bytes of one picture of width by height.
    static size_t bytesFor(int width, int height) {
        const size_t cw = static_cast<size_t>((width + 1) / 2);
        const size_t ch = static_cast<size_t>((height + 1) / 2);
        return static_cast<size_t>(width) * static_cast<size_t>(height) + 2 * cw * ch;
    }
    const uint8_t* luma() const { return pixels.data(); }
    const uint8_t* blue() const { return luma() + static_cast<size_t>(width) * height; }
    const uint8_t* red() const {
        return blue() + static_cast<size_t>(chromaWidth()) * static_cast<size_t>(chromaHeight());
    }
    // The width it shows at, its samples' shape applied, over its height.
    double displayAspect() const {
        if (width <= 0 || height <= 0 || aspectNumerator <= 0 || aspectDenominator <= 0) return 0;
        return static_cast<double>(width) * aspectNumerator /
               (static_cast<double>(height) * aspectDenominator);
    }
};

#endif
