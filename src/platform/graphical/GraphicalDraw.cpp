// Paints a frame by its parts (DrawList, DrawPlaying, DrawPopups) and turns a click back
// into what the last frame showed there.
#include "GraphicalDraw.h"

#include <algorithm>

#include "DrawParts.h"

namespace graphical {

namespace {

// The right and bottom edges lie outside, so of two rectangles that touch only one claims a pixel.
// A rectangle of no width or height holds no point, which is how parts the frame did not show drop
// out of hitTest.
bool inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

}  // namespace

// With a bar at 100, 400 wide, x = 300 gives 1000 * 200 / 400 = 500, and x = 50 gives -125,
// clamped to 0. A bar without width answers 0 before the division.
int seekBarThousandths(const Layout& layout, int x) {
    const SDL_Rect& bar = layout.seekBar;
    if (bar.w <= 0) return 0;
    return static_cast<int>(std::clamp(1000LL * (x - bar.x) / bar.w, 0LL, 1000LL));
}

// Asks the layers from the top down: dialog, menu, playing screen, list. An open layer returns
// even when nothing in it was hit, so a click never reaches what it covers.
Click hitTest(const Layout& layout, int x, int y) {
    Click click;
    if (layout.dialogOpen) {
        for (size_t i = 0; i < layout.choices.size(); ++i) {
            if (inside(layout.choices[i], x, y)) {
                click.kind = Click::Choice;
                click.value = static_cast<int>(i);
                return click;
            }
        }
        // Inside a box with choices but beside them, the click stays Nothing.
        if (layout.dialogTakesTap && inside(layout.dialogBox, x, y))
            click.kind = Click::Dialog;
        else if (!inside(layout.dialogBox, x, y))
            click.kind = Click::OutsideDialog;
        return click;
    }
    if (layout.menuOpen) {
        for (const auto& entry : layout.menuEntries) {
            if (inside(entry.first, x, y)) {
                click.kind = Click::MenuEntry;
                click.value = entry.second;
                return click;
            }
        }
        if (!inside(layout.menuBox, x, y)) click.kind = Click::OutsideMenu;
        return click;
    }
    if (layout.playing) {
        // The controls come before the seek bar, so a button wins where the two overlap.
        for (const auto& control : layout.controls) {
            if (inside(control.first, x, y)) {
                click.kind = Click::Control;
                click.value = control.second;
                return click;
            }
        }
        if (inside(layout.seekGrip, x, y)) {
            click.kind = Click::SeekBar;
            click.value = seekBarThousandths(layout, x);
        } else if (inside(layout.playingArea, x, y)) {
            click.kind = Click::Playing;
        }
        return click;
    }
    if (inside(layout.backKey, x, y)) {
        click.kind = Click::Back;
    } else if (inside(layout.leftKey, x, y)) {
        click.kind = Click::LeftKey;
    } else if (inside(layout.rightKey, x, y)) {
        click.kind = Click::RightKey;
    } else if (layout.listShown && inside(layout.listArea, x, y)) {
        // The offset counts the pixels of the first row that are scrolled away. With the area at
        // 40, rows of 30, top 5 and offset 10, y = 65 gives 5 + 35 / 30 = row 6.
        int row =
            layout.top + (y - layout.listArea.y + layout.offset) / std::max(1, layout.rowHeight);
        if (row < layout.count) {
            click.kind = Click::Row;
            click.value = row;
        }
    }
    return click;
}

// The fonts must be open already, as the cache takes their context at once; renderer and fonts
// must outlive the Painter.
Painter::Painter(SDL_Renderer* r, FontSet& f, double s)
    : renderer(r), fonts(f), scale(s), cache(r, f), picture(r) {}

Layout Painter::paint(const Scene& scene, int width, int height, bool controlsShown) {
    Layout layout;
    draw::Frame f(renderer, cache);
    // The texture goes with the last file's frames.
    if (!scene.frame) picture.release();
    f.fill({0, 0, width, height}, draw::kBackground);
    // The layout is still empty here, so hitTest finds Nothing anywhere.
    if (!scene.window) {
        SDL_RenderPresent(renderer);
        return layout;
    }
    // Whatever a finger presses is at least a fingertip tall.
    const draw::Metrics m(fonts.lineHeight(), scale);
    int y0 = draw::paintHeading(f, scene, width, m, layout);
    int bodyBottom = scene.softKeys ? height - m.barHeight : height;
    if (scene.listShown)
        draw::paintList(f, scene, width, y0, bodyBottom, m, listOffset, layout);
    else if (scene.fullScreen)
        draw::paintPlaying(f, scene, width, height, controlsShown, m.line, scale, picture, layout);
    if (scene.softKeys) draw::paintSoftKeys(f, scene, width, height, m, layout);
    // Popups go on last, over everything else, matching the order in which hitTest asks.
    draw::paintPopups(f, scene, width, height, bodyBottom, m, layout);
    SDL_RenderPresent(renderer);
    return layout;
}

}  // namespace graphical
