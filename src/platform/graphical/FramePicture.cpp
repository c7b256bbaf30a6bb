// The player's newest frame in a YUV texture, fitted into the picture's area.
#include "FramePicture.h"

#include <algorithm>
#include <cmath>

namespace graphical {

// The largest rectangle of the picture's shape that fits the area, centred; empty when either has
// no size. A 1600 by 800 picture without an aspect of its own has shape 2, so in an 800 by 600
// area it becomes 800 by 400, 100 down. After a quarter turn the shape is 0.5, giving 300 by 600,
// 250 across.
SDL_Rect fitPicture(const SDL_Rect& area, int width, int height, double aspect, int quarterTurns) {
    if (width <= 0 || height <= 0 || area.w <= 0 || area.h <= 0) return SDL_Rect{0, 0, 0, 0};
    double shape = aspect > 0 ? aspect : static_cast<double>(width) / height;
    // A quarter turn puts its height across.
    if (quarterTurns % 2) shape = 1 / shape;
    int w = area.w, h = area.h;
    if (shape * area.h > area.w)
        h = std::max(1, static_cast<int>(std::lround(area.w / shape)));
    else
        w = std::max(1, static_cast<int>(std::lround(area.h * shape)));
    w = std::min(w, area.w);
    h = std::min(h, area.h);
    return SDL_Rect{area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

// SDL frees a renderer's textures along with it, so this object has to go before its renderer
// does.
FramePicture::~FramePicture() {
    release();
}

void FramePicture::release() {
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
    // Forgetting the frame makes the next draw fill the new texture even if the same frame comes
    // again.
    shown = nullptr;
    width = height = 0;
}

bool FramePicture::draw(const VideoFrame& frame, int quarterTurns, const SDL_Rect& area) {
    // SDL reads whole planes by the frame's dimensions, so a buffer too short for them must be
    // turned away before the upload.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < VideoFrame::bytesFor(frame.width, frame.height))
        return false;
    if (!texture || frame.width != width || frame.height != height) {
        release();
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING,
                                    frame.width, frame.height);
        if (!texture) return false;
        // A picture is scaled smoothly: pixels doubled by the nearest are blocks.
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        width = frame.width;
        height = frame.height;
    }
    // Repainting an unchanged frame skips the upload. The address alone would not do, since the
    // same object can carry a newer sequence. Both are noted only after a successful upload, so a
    // failed one is tried again.
    if (shown != &frame || shownSequence != frame.sequence) {
        if (SDL_UpdateYUVTexture(texture, nullptr, frame.luma(), frame.width, frame.blue(),
                                 frame.chromaWidth(), frame.red(), frame.chromaWidth()) != 0)
            return false;
        shown = &frame;
        shownSequence = frame.sequence;
    }
    // The remainder of a negative number is negative in C++, so it is shifted into 0 to 3: -1
    // becomes 3.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    SDL_Rect to = fitPicture(area, frame.width, frame.height, frame.displayAspect(), turns);
    // An area without room is not a failure, though nothing is drawn.
    if (to.w <= 0 || to.h <= 0) return true;
    if (turns == 0) return SDL_RenderCopy(renderer, texture, nullptr, &to) == 0;
    // Turned about its centre: the rectangle it is drawn into is the one before the turn.
    SDL_Rect before = to;
    // Width and height swap around the same centre: 300 by 600 at (250, 0) becomes 600 by 300 at
    // (100, 150), both centred on (400, 300).
    if (turns % 2) {
        before.w = to.h;
        before.h = to.w;
        before.x = to.x + (to.w - to.h) / 2;
        before.y = to.y + (to.h - to.w) / 2;
    }
    return SDL_RenderCopyEx(renderer, texture, nullptr, &before, 90.0 * turns, nullptr,
                            SDL_FLIP_NONE) == 0;
}

}  // namespace graphical
