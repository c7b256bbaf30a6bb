// The shared pieces of the window's painting: the sizes of a frame, the Frame's filling,
// outlining and text, the row icons and a pop-up's framed box.
#include "DrawParts.h"

#include <algorithm>

#include "DisplayScale.h"

namespace graphical {
namespace draw {

// Members are initialised in their declared order, so line, held to at least 1, is ready before
// the sizes taken from it, and touch before the heights it holds up. With a line height of 20 at
// scale 1, pad is 10, touch 38, titleHeight 33, icon 16, and barHeight and rowHeight are both
// raised to 38.
Metrics::Metrics(int lineHeight, double s)
    : scale(s),
      line(std::max(1, lineHeight)),
      pad(line / 2),
      touch(touchTargetPixels(s)),
      titleHeight(line + line * 2 / 3),
      barHeight(std::max(line + line * 2 / 3, touch)),
      rowHeight(std::max(line + line * 3 / 4, touch)),
      icon(line * 4 / 5) {}

void Frame::fill(const SDL_Rect& rect, Colour c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
    SDL_RenderFillRect(renderer, &rect);
}

void Frame::outline(const SDL_Rect& rect, Colour c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
    SDL_RenderDrawRect(renderer, &rect);
}

int Frame::text(const QString& s, int x, int y, int h, int maxWidth, Colour c, const Colour* on) {
    if (maxWidth <= 0) return 0;
    const SDL_Color background = on ? SDL_Color{on->r, on->g, on->b, 255} : SDL_Color{0, 0, 0, 0};
    const TextCache::Line& line =
        cache.line(s, maxWidth, {c.r, c.g, c.b, 255}, on ? &background : nullptr);
    if (!line.texture) return 0;
    SDL_Rect to = {x, y + (h - line.box) / 2 + line.top, line.width, line.height};
    SDL_RenderCopy(renderer, line.texture, nullptr, &to);
    return line.width;
}

// The tab goes first and the body covers its lower part. At size 24 the tab starts at y + 4 and
// the body at y + 6, so two pixels of tab stand out.
void Frame::folder(int x, int y, int size) {
    int tab = size / 3;
    fill({x, y + size / 6, size / 2, tab}, kFolder);
    fill({x, y + size / 4, size, size * 3 / 4 - size / 8}, kFolder);
    outline({x, y + size / 4, size, size * 3 / 4 - size / 8}, {150, 110, 20});
}

void Frame::file(int x, int y, int size) {
    int w = size * 3 / 4;
    int left = x + (size - w) / 2;
    SDL_Rect body = {left, y, w, size};
    fill(body, kFileBody);
    outline(body, kFileEdge);
    int fold = w / 3;
    SDL_SetRenderDrawColor(renderer, kFileEdge.r, kFileEdge.g, kFileEdge.b, 255);
    SDL_RenderDrawLine(renderer, left + w - fold, y, left + w - 1, y + fold);
    for (int line = 0; line < 3; ++line) {
        // Multiplying before dividing spreads the rounding: at size 24 the three lines fall at 12,
        // 15 and 18 below y.
        int ly = y + size / 2 + line * size / 7;
        SDL_RenderDrawLine(renderer, left + 3, ly, left + w - 4, ly);
    }
}

void Frame::backArrow(int x, int y, int size, Colour c) {
    int t = std::max(2, size / 8);
    // The stem comes up from the bottom right and turns left into the head.
    fill({x + size - t - size / 6, y + size / 3, t, size * 2 / 3}, c);
    // The bar's right end meets the stem's right edge: at size 24 both end at x + 20.
    fill({x + size / 4, y + size / 3, size * 3 / 4 - size / 6, t}, c);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
    int tipX = x + 1, tipY = y + size / 3 + t / 2;
    // The head is built of columns, each two pixels taller than the one to its left, starting from
    // a single pixel at the tip.
    for (int i = 0; i < size / 3; ++i)
        SDL_RenderDrawLine(renderer, tipX + i, tipY - i, tipX + i, tipY + i);
}

// Only the arrow changes with the highlight: its usual colour is the highlighted row's own and
// would vanish there.
void drawIcon(Frame& f, IconId icon, int x, int y, int size, bool highlighted) {
    switch (icon) {
        case IconId::Folder:
            f.folder(x, y, size);
            break;
        case IconId::Back:
            f.backArrow(x, y, size, highlighted ? kOnDark : kHighlight);
            break;
        case IconId::File:
            f.file(x, y, size);
            break;
        case IconId::None:
            break;
    }
}

void drawBox(Frame& f, const SDL_Rect& box) {
    // The shadow must come first: the opaque box then covers all but its right and lower edges.
    f.fill({box.x + 4, box.y + 4, box.w, box.h}, kShadow);
    f.fill(box, kBoxBackground);
    f.outline(box, kFrame);
}

}  // namespace draw
}  // namespace graphical
