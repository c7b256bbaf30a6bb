// Paints a Scene into the window: the title and the folder line, the rows with their icons
// and a slim bar that says where they are in a long folder, the soft-key bar, the options
// menu above the left soft key, centred dialogs, and the playing screen with its picture
// area, status and controls. Remembers where everything
// went, so that a click can be turned into the row, key or entry under it.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALDRAW_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALDRAW_H

#include <SDL.h>

#include <vector>

#include "FramePicture.h"
#include "GraphicalText.h"
#include "Scene.h"

namespace graphical {

// What the last frame showed, and where.
struct Layout {
    // The list: rows of rowHeight from offset pixels above listArea's top, row top + i being
    // the i-th; maxTop is the last first row that leaves no room under the last row.
    bool listShown = false;
    SDL_Rect listArea = {0, 0, 0, 0};
    int rowHeight = 1;
    int top = 0;
    int offset = 0;
    int maxTop = 0;
    int count = 0;
    int current = -1;
    // The position bar's thumb in a folder longer than the screen, and where a finger takes
    // hold of it (at least a fingertip); empty when there is none.
    SDL_Rect thumb = {0, 0, 0, 0};
    SDL_Rect thumbGrip = {0, 0, 0, 0};
    // The way back to the parent folder, in the title bar; empty when there is none.
    SDL_Rect backKey = {0, 0, 0, 0};
    // The soft-key labels, empty when the bar is not shown.
    SDL_Rect leftKey = {0, 0, 0, 0};
    SDL_Rect rightKey = {0, 0, 0, 0};
    // The open options menu: its box and each entry with its id.
    bool menuOpen = false;
    SDL_Rect menuBox = {0, 0, 0, 0};
    std::vector<std::pair<SDL_Rect, int>> menuEntries;
    // The innermost open dialog: its box and its choices, in order.
    bool dialogOpen = false;
    bool dialogTakesTap = false;  // it has no choices: a tap on it answers it
    SDL_Rect dialogBox = {0, 0, 0, 0};
    std::vector<SDL_Rect> choices;
    // While a file plays: the screen (a tap there shows or hides the controls), the area the
    // player's picture is fitted into (empty without one; the controls lie over it), and the
    // controls on show with the key code each presses (the buttons, then the soft keys).
    bool playing = false;
    SDL_Rect playingArea = {0, 0, 0, 0};
    SDL_Rect pictureArea = {0, 0, 0, 0};
    std::vector<std::pair<SDL_Rect, int>> controls;
    // The seek bar while the file's length is known: its track, its knob (where the file is,
    // or where a finger holding the bar points), and where a finger takes hold of it (a
    // fingertip's height about the track); empty otherwise.
    SDL_Rect seekBar = {0, 0, 0, 0};
    SDL_Rect seekKnob = {0, 0, 0, 0};
    SDL_Rect seekGrip = {0, 0, 0, 0};
};

// What a click at (x, y) means, given the last frame.
struct Click {
    enum Kind {
        Nothing,
        Row,
        Back,  // the title bar's way back
        LeftKey,
        RightKey,
        MenuEntry,
        OutsideMenu,
        Choice,
        Dialog,
        OutsideDialog,
        Control,  // a control of the playing screen
        SeekBar,  // the seek bar: value is the thousandths of the file at that point
        Playing,  // the playing screen beside its controls
    };
    Kind kind = Nothing;
    int value = 0;  // the row, the entry's id, the choice's index or the control's key code
};
Click hitTest(const Layout& layout, int x, int y);
// The thousandths of the file at x on the seek bar, 0 to 1000 (beyond its ends, the ends).
int seekBarThousandths(const Layout& layout, int x);

// Where a finger has put the list: its first row, and the pixels of that row scrolled out
// of sight above the list (0 to a row's height less one).
struct ListOffset {
    int top = 0;
    int pixels = 0;
};

class Painter {
  public:
    // Draws with fonts at scale (the desktop's, 1 on an ordinary one): every bar, row and
    // control at least as tall as a fingertip's target at that scale.
    Painter(SDL_Renderer* renderer, FontSet& fonts, double scale = 1);
    // Paints scene over the whole output (width by height pixels) and presents it, the
    // playing screen's controls only when controlsShown. Tells the scene's rows how many
    // fit, so that the list's page keys move by a screenful.
    Layout paint(const Scene& scene, int width, int height, bool controlsShown = false);
    // The list is drawn by pixels as a finger has it, while its first row is the one named;
    // anything else that moves it (a key, the wheel) shows whole rows again.
    void setListOffset(const ListOffset& o) { listOffset = o; }
    TextCache& text() { return cache; }

  private:
    SDL_Renderer* renderer;
    FontSet& fonts;
    double scale;
    TextCache cache;
    FramePicture picture;
    ListOffset listOffset;
};

}  // namespace graphical

#endif
