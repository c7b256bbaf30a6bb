// The player's frames on screen: the newest one in a YUV texture of the renderer (which
// converts and scales it, on the graphics processor where there is one), fitted into the
// picture's area by its display aspect and turned upright.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_FRAMEPICTURE_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_FRAMEPICTURE_H

#include <SDL.h>

#include <cstdint>

#include "VideoFrame.h"

namespace graphical {

// Where a picture of width by height at display aspect (its width over its height as shown,
// before turning; 0: its pixels are square), turned clockwise by quarter turns, shows inside
// area: the largest rectangle of its shape, centred; empty for an empty picture or area.
SDL_Rect fitPicture(const SDL_Rect& area, int width, int height, double aspect, int quarterTurns);

class FramePicture {
  public:
    explicit FramePicture(SDL_Renderer* renderer) : renderer(renderer) {}
    ~FramePicture();
    FramePicture(const FramePicture&) = delete;
    FramePicture& operator=(const FramePicture&) = delete;

    // Draws frame into area, fitted and turned; a frame already in the texture is not
    // uploaded again. False when the renderer cannot take it (nothing is drawn then).
    bool draw(const VideoFrame& frame, int quarterTurns, const SDL_Rect& area);
    // Frees the texture (a file has stopped, or the renderer goes).
    void release();

  private:
    SDL_Renderer* renderer;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // What the texture holds: the frame, by its address and its number in its stream.
    const VideoFrame* shown = nullptr;
    uint64_t shownSequence = 0;
};

}  // namespace graphical

#endif
