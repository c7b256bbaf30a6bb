// What the window's painting shares between its parts (the list, the playing screen, the
// pop-ups): the colours, a Frame that fills, outlines and writes text into the renderer,
// the row icons and the framed box of a pop-up, and the sizes every part measures by.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_DRAWPARTS_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_DRAWPARTS_H

#include <SDL.h>

#include "GraphicalDraw.h"
#include "GraphicalText.h"
#include "Scene.h"

namespace graphical {
namespace draw {

struct Colour {
    Uint8 r, g, b;
};

inline constexpr Colour kBackground = {246, 246, 246};
inline constexpr Colour kText = {24, 24, 24};
inline constexpr Colour kTitleBar = {28, 60, 110};
inline constexpr Colour kHighlight = {48, 112, 208};
inline constexpr Colour kOnDark = {255, 255, 255};
inline constexpr Colour kSoftKeyBar = {44, 44, 48};
inline constexpr Colour kFrame = {70, 70, 78};
inline constexpr Colour kShadow = {160, 160, 168};
inline constexpr Colour kBoxBackground = {255, 255, 255};
inline constexpr Colour kFolder = {222, 170, 48};
inline constexpr Colour kFileBody = {250, 250, 250};
inline constexpr Colour kFileEdge = {110, 110, 120};
inline constexpr Colour kRowRule = {226, 226, 230};
inline constexpr Colour kFolderLine = {226, 232, 242};
inline constexpr Colour kFolderText = {60, 70, 90};
inline constexpr Colour kIndicator = {150, 150, 160};
inline constexpr Colour kPlayingText = {190, 190, 200};
inline constexpr Colour kStatusStrip = {24, 24, 28};
inline constexpr Colour kControl = {58, 58, 66};

// The sizes of one frame, from the font's line height and the desktop's scale.
struct Metrics {
    Metrics(int lineHeight, double scale);
    double scale;
    int line;         // a line of text
    int pad;          // the margin beside text
    int touch;        // the least height of whatever a finger presses
    int titleHeight;  // the title bar, and a dialog's
    int barHeight;    // the soft-key bar
    int rowHeight;    // a row of the list, a menu or a dialog
    int icon;         // a row's icon square
};

// Draws into the renderer it is given; the renderer and the text cache stay the caller's.
class Frame {
  public:
    Frame(SDL_Renderer* r, TextCache& c) : renderer(r), cache(c) {}

    void fill(const SDL_Rect& rect, Colour c);
    // Keeps what is drawn inside rect from now on; null: the whole output again.
    void clip(const SDL_Rect* rect) { SDL_RenderSetClipRect(renderer, rect); }
    void outline(const SDL_Rect& rect, Colour c);
    // Text with its left edge at x, centred in the band from y of height h; returns its
    // width. On a band of one flat colour that holds the text with room to spare (a row, a
    // bar), on names that colour: the text is then drawn with it, opaque, a plain copy
    // instead of a blend.
    int text(const QString& s, int x, int y, int h, int maxWidth, Colour c,
             const Colour* on = nullptr);
    int width(const QString& s) { return cache.width(s); }
    TextCache& textCache() { return cache; }

    // The three row icons, drawn in a size by size square at (x, y).
    void folder(int x, int y, int size);
    void file(int x, int y, int size);
    void backArrow(int x, int y, int size, Colour c);

  private:
    SDL_Renderer* renderer;
    TextCache& cache;
};

void drawIcon(Frame& f, IconId icon, int x, int y, int size, bool highlighted);
// A box with a frame and a shadow.
void drawBox(Frame& f, const SDL_Rect& box);

// The parts of a frame, each noting in layout where its touchable things went.
// The title bar and the folder line unless full screen; returns the y under them.
// With a way back to the parent at the title's left when the folder has one.
int paintHeading(Frame& f, const Scene& scene, int width, const Metrics& m, Layout& layout);
// The list's rows between y0 and bodyBottom, by pixels as scroll has them, and where they
// are in a longer folder.
void paintList(Frame& f, const Scene& scene, int width, int y0, int bodyBottom, const Metrics& m,
               const ListOffset& scroll, Layout& layout);
// The soft-key bar along the bottom.
void paintSoftKeys(Frame& f, const Scene& scene, int width, int height, const Metrics& m,
                   Layout& layout);
// The playing screen over the whole output, the player's frame through picture, its
// controls only when controlsShown.
void paintPlaying(Frame& f, const Scene& scene, int width, int height, bool controlsShown, int line,
                  double scale, FramePicture& picture, Layout& layout);
// The strip of status lines under a picture, in lines of line pixels.
int stripHeight(int lines, int line);
// The options menu above the soft-key bar, then the dialogs, innermost last.
void paintPopups(Frame& f, const Scene& scene, int width, int height, int bodyBottom,
                 const Metrics& m, Layout& layout);

}  // namespace draw
}  // namespace graphical

#endif
