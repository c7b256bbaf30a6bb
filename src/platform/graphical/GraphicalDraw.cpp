/*
 * Paints a scene and, in the same pass, records the rectangles that a later click is tested
 * against. Painter::paint works from back to front: background, title, list or playing screen,
 * soft keys, then the menu and the dialogs, and presents the result once at the end. Whatever can
 * be clicked writes its rectangle into a Layout that starts out empty, so what was not drawn
 * cannot be hit. hitTest reads nothing but that Layout and asks in the opposite order, dialogs
 * first, so that the thing on top answers. Clicks must therefore be in the same pixels as paint's
 * width and height and be tested against the latest Layout.
 */
#include "GraphicalDraw.h"

#include <algorithm>
#include <string>

#include "DisplayScale.h"

namespace graphical {

namespace {

// Has no alpha: the drawing calls below add 255 themselves, so everything is painted opaque and
// later fills fully cover earlier ones.
struct Colour {
    Uint8 r, g, b;
};

const Colour kBackground = {246, 246, 246};
const Colour kText = {24, 24, 24};
const Colour kTitleBar = {28, 60, 110};
// Fills the current row and also colours the back arrow on ordinary rows, which is why drawIcon
// has to switch the arrow to another colour on the current row.
const Colour kHighlight = {48, 112, 208};
const Colour kOnDark = {255, 255, 255};
const Colour kSoftKeyBar = {44, 44, 48};
const Colour kFrame = {70, 70, 78};
const Colour kShadow = {160, 160, 168};
const Colour kBoxBackground = {255, 255, 255};
const Colour kFolder = {222, 170, 48};
const Colour kFileBody = {250, 250, 250};
const Colour kFileEdge = {110, 110, 120};
const Colour kRowRule = {226, 226, 230};
const Colour kFolderLine = {226, 232, 242};
const Colour kFolderText = {60, 70, 90};
const Colour kIndicator = {150, 150, 160};
const Colour kPlayingText = {190, 190, 200};
const Colour kStatusStrip = {24, 24, 28};
const Colour kControl = {58, 58, 66};

// The right and bottom edges are outside, so of two rectangles that share an edge just one claims
// a click there. A rectangle of zero width or height holds no point at all; the Layout's defaults
// and the fillers in its choices rely on that.
bool inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// Text wrapped into lines of at most width pixels, at blanks where possible; line feeds
// end lines.
std::vector<QString> wrap(TextCache& cache, const QString& text, int width) {
    // Goes through UTF-8 because the words are cut as UTF-32, while measuring and drawing take
    // QString. The byte count is passed along, so the length does not depend on a terminating
    // zero.
    auto toQ = [](const std::u32string& s) {
        std::string u8 = utf8Of(s);
        return QString::fromUtf8(u8.c_str(), static_cast<int>(u8.size()));
    };
    std::vector<QString> lines;
    // One round for each stretch between line feeds. Each round adds at least one line, so an
    // empty text gives one empty line and two line feeds in a row give a blank line between
    // paragraphs.
    for (int start = 0;;) {
        int end = text.find(QChar('\n'), start);
        std::u32string p = shownText(text.mid(start, end < 0 ? -1 : end - start));
        std::u32string line;
        // The test is <= so that an empty stretch, or the empty word after a trailing blank, still
        // gets its turn; i = stop + 1 then passes the size and ends the loop. A second blank in a
        // row counts as an empty word, which keeps the double spacing inside a line.
        for (size_t i = 0; i <= p.size();) {
            size_t stop = std::min(p.find(U' ', i), p.size());
            std::u32string word = p.substr(i, stop - i);
            std::u32string candidate = line.empty() ? word : line + U' ' + word;
            // Breaks before the word that would overflow. A word wider than the whole width is not
            // split: with the line empty it is accepted as it is, so a returned line can be wider
            // than width.
            if (!line.empty() && cache.width(toQ(candidate)) > width) {
                lines.push_back(toQ(line));
                line = word;
            } else {
                line = candidate;
            }
            i = stop + 1;
        }
        lines.push_back(toQ(line));
        if (end < 0) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Gives Nothing for a point that means nothing, such as a dialog's title when the dialog has
// choices, or the frame of the menu. While a dialog, the menu or the playing screen is up, its
// branch returns in every case, so a click never reaches what lies beneath.
Click hitTest(const Layout& layout, int x, int y) {
    Click click;
    if (layout.dialogOpen) {
        // The index is the choice's own index in the dialog, even when the choices are scrolled,
        // because paint puts empty rectangles in front for those above the first one shown.
        for (size_t i = 0; i < layout.choices.size(); ++i) {
            if (inside(layout.choices[i], x, y)) {
                click.kind = Click::Choice;
                click.value = static_cast<int>(i);
                return click;
            }
        }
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
        // The controls are asked before the playing area, since that area covers the whole window
        // and would otherwise swallow their clicks.
        for (const auto& control : layout.controls) {
            if (inside(control.first, x, y)) {
                click.kind = Click::Control;
                click.value = control.second;
                return click;
            }
        }
        if (inside(layout.playingArea, x, y)) click.kind = Click::Playing;
        return click;
    }
    if (inside(layout.leftKey, x, y)) {
        click.kind = Click::LeftKey;
    } else if (inside(layout.rightKey, x, y)) {
        click.kind = Click::RightKey;
    } else if (layout.listShown && inside(layout.listArea, x, y)) {
        // With the list starting at y 60, rows of 35 pixels and top 10, a click at y 135 gives 10
        // + 75 / 35 = 12. Below the last row of a short list the result reaches count and the
        // click stays Nothing.
        int row = layout.top + (y - layout.listArea.y) / std::max(1, layout.rowHeight);
        if (row < layout.count) {
            click.kind = Click::Row;
            click.value = row;
        }
    }
    return click;
}

// Keeps the renderer pointer and a reference to the fonts without owning either, so both must
// outlive the painter.
Painter::Painter(SDL_Renderer* r, FontSet& f, double s)
    : renderer(r), fonts(f), scale(s), cache(r, f) {}

namespace {

// The drawing tools for a single paint, borrowing the painter's renderer and text cache. The
// renderer keeps its draw colour between calls, so each shape sets its own colour first instead of
// relying on the one before.
class Frame {
  public:
    Frame(SDL_Renderer* r, TextCache& c) : renderer(r), cache(c) {}

    void fill(const SDL_Rect& rect, Colour c) {
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        SDL_RenderFillRect(renderer, &rect);
    }
    void outline(const SDL_Rect& rect, Colour c) {
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        SDL_RenderDrawRect(renderer, &rect);
    }
    // Text with its left edge at x, centred in the band from y of height h; returns its
    // width.
    int text(const QString& s, int x, int y, int h, int maxWidth, Colour c) {
        // In a very narrow window the callers' subtractions of padding can leave no room or a
        // negative width; nothing is drawn then and the width returned is 0.
        if (maxWidth <= 0) return 0;
        const TextCache::Line& line = cache.line(s, maxWidth, {c.r, c.g, c.b, 255});
        if (!line.texture) return 0;
        SDL_Rect to = {x, y + (h - line.height) / 2, line.width, line.height};
        SDL_RenderCopy(renderer, line.texture, nullptr, &to);
        return line.width;
    }
    int width(const QString& s) { return cache.width(s); }

    // The three row icons, drawn in a size by size square at (x, y).
    void folder(int x, int y, int size) {
        // The body overlaps the tab, so just a sliver of the tab shows above it. At size 24 the
        // tab runs from y + 4 to y + 12 and the body starts at y + 6.
        int tab = size / 3;
        fill({x, y + size / 6, size / 2, tab}, kFolder);
        fill({x, y + size / 4, size, size * 3 / 4 - size / 8}, kFolder);
        outline({x, y + size / 4, size, size * 3 / 4 - size / 8}, {150, 110, 20});
    }
    void file(int x, int y, int size) {
        int w = size * 3 / 4;
        // The sheet is three quarters as wide as the square and centred in it: at size 24 it is 18
        // wide and starts 3 pixels in, so it lines up with the other icons.
        int left = x + (size - w) / 2;
        SDL_Rect body = {left, y, w, size};
        fill(body, kFileBody);
        outline(body, kFileEdge);
        int fold = w / 3;
        SDL_SetRenderDrawColor(renderer, kFileEdge.r, kFileEdge.g, kFileEdge.b, 255);
        SDL_RenderDrawLine(renderer, left + w - fold, y, left + w - 1, y + fold);
        for (int line = 0; line < 3; ++line) {
            int ly = y + size / 2 + line * size / 7;
            SDL_RenderDrawLine(renderer, left + 3, ly, left + w - 4, ly);
        }
    }
    void backArrow(int x, int y, int size, Colour c) {
        // At least 2 pixels thick, so the arrow stays visible at small font sizes.
        int t = std::max(2, size / 8);
        // The stem comes up from the bottom right and turns left into the head.
        fill({x + size - t - size / 6, y + size / 3, t, size * 2 / 3}, c);
        // Ends where the stem's right edge is, which closes the corner. At size 24 the shaft runs
        // from x + 6 to x + 20, and the stem, 3 wide, starts at x + 17.
        fill({x + size / 4, y + size / 3, size * 3 / 4 - size / 6, t}, c);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        // The head is built from upright strokes that grow by a pixel each way per step, from a
        // single point at the tip. It is centred on the shaft's thickness and runs on until it
        // overlaps the shaft's left end.
        int tipX = x + 1, tipY = y + size / 3 + t / 2;
        for (int i = 0; i < size / 3; ++i)
            SDL_RenderDrawLine(renderer, tipX + i, tipY - i, tipX + i, tipY + i);
    }

  private:
    SDL_Renderer* renderer;
    TextCache& cache;
};

// Just the back arrow changes on the current row: its usual colour is that row's background and it
// would vanish. None draws nothing, but paint still keeps the icon's column free, so the texts
// stay aligned.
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

// A box with a frame and a shadow.
void drawBox(Frame& f, const SDL_Rect& box) {
    // The shadow goes first, so that the box covers all of it but a strip of 4 pixels along the
    // right and bottom.
    f.fill({box.x + 4, box.y + 4, box.w, box.h}, kShadow);
    f.fill(box, kBoxBackground);
    f.outline(box, kFrame);
}

}  // namespace

namespace {

// The strip of status lines under a picture, in lines of line pixels.
int stripHeight(int lines, int line) {
    return lines * line + line / 2;
}

// The playing screen, in lines of line pixels at scale.
void paintPlaying(Frame& f, const Scene& scene, int width, int height, bool controlsShown, int line,
                  double scale, Layout& layout) {
    const int pad = line / 2;
    const int touch = touchTargetPixels(scale);
    // The same sum as in Painter::paint, so the soft-key bar is equally tall on both screens;
    // change the two together.
    const int barHeight = std::max(line + line * 2 / 3, touch);
    const int buttonHeight = std::max(line + line * 3 / 4, touch);
    f.fill({0, 0, width, height}, {0, 0, 0});
    layout.playing = true;
    layout.playingArea = {0, 0, width, height};

    // The controls, from the bottom: the soft keys, then the buttons, four to a row.
    constexpr int kPerRow = 4;
    const int buttons = static_cast<int>(scene.controls.size());
    // Rounds up, so that a row that is not full still counts: 6 buttons give (6 + 3) / 4 = 2 rows.
    const int buttonRows = (buttons + kPerRow - 1) / kPerRow;
    int controlsTop = height;
    if (controlsShown) {
        // From here on controlsTop is the lower limit for the picture or the text; with the
        // controls hidden it stays at the window's bottom edge.
        controlsTop = std::max(0, height - barHeight - buttonRows * buttonHeight);
        int y = height - barHeight;
        f.fill({0, y, width, barHeight}, kSoftKeyBar);
        int half = width / 2;
        f.text(scene.leftControl.label, pad, y, barHeight, half - 2 * pad, kOnDark);
        int rw = std::min(f.width(scene.rightControl.label), half - 2 * pad);
        f.text(scene.rightControl.label, width - pad - rw, y, barHeight, half - 2 * pad, kOnDark);
        for (int i = 0; i < buttons; ++i) {
            int row = i / kPerRow, column = i % kPerRow;
            // The last row shares the full width among the buttons it has: of 6 buttons, the last
            // 2 get half the width each.
            int inRow = std::min(kPerRow, buttons - row * kPerRow);
            // Each edge is computed from the full width, so neighbours meet exactly and no
            // rounding gap is left at the right. A width of 100 for 3 buttons gives the edges 0,
            // 33, 66 and 100.
            int x0 = width * column / inRow, x1 = width * (column + 1) / inRow;
            SDL_Rect cell = {x0, controlsTop + row * buttonHeight, x1 - x0, buttonHeight};
            // The face is a pixel smaller on each side to show a gap between buttons, but it is
            // the full cell that goes into the layout, so a press on the gap still counts.
            SDL_Rect face = {cell.x + 1, cell.y + 1, cell.w - 2, cell.h - 2};
            f.fill(face, kControl);
            const QString& label = scene.controls[static_cast<size_t>(i)].label;
            int lw = std::min(f.width(label), face.w - 2);
            f.text(label, face.x + (face.w - lw) / 2, face.y, face.h, face.w - 2, kOnDark);
            layout.controls.emplace_back(cell, scene.controls[static_cast<size_t>(i)].code);
        }
        layout.controls.emplace_back(SDL_Rect{0, y, half, barHeight}, scene.leftControl.code);
        layout.controls.emplace_back(SDL_Rect{half, y, width - half, barHeight},
                                     scene.rightControl.code);
    }

    // The lines that name no keys. They are kept as pointers into scene.playing, which is not
    // changed while they are in use.
    std::vector<const ScenePlayingLine*> status;
    for (const ScenePlayingLine& l : scene.playing)
        if (l.keys.isEmpty()) status.push_back(&l);
    if (scene.picture) {
        // The picture above, what is going on in a strip under it.
        int strip = stripHeight(static_cast<int>(status.size()), line);
        // The picture gets what the controls and the strip leave over. In a window 480 high with
        // the controls hidden and two status lines of 20, the strip takes 50 and the picture 430.
        // Showing the controls makes the picture area shorter instead of covering it.
        int pictureBottom = std::max(0, controlsTop - strip);
        layout.pictureArea = {0, 0, width, pictureBottom};
        f.fill({0, pictureBottom, width, controlsTop - pictureBottom}, kStatusStrip);
        int y = pictureBottom + pad / 2;
        for (const ScenePlayingLine* l : status) {
            f.text(l->text, pad, y, line, width - 2 * pad, kOnDark);
            y += line;
        }
        return;
    }
    // No picture (a sound, or a player that has ended): what the terminal shows, the file
    // and its state and what the keys do, centred above the controls.
    const std::vector<ScenePlayingLine>& lines = scene.playing;
    // Six lines of 20 above controls that start at 400 begin at 140. When there are too many they
    // begin at 0, and the loop stops before a line would run into the controls.
    int y = std::max(0, (controlsTop - static_cast<int>(lines.size()) * line) / 2);
    for (size_t i = 0; i < lines.size() && y + line <= controlsTop; ++i) {
        if (lines[i].keys.isEmpty()) {
            f.text(lines[i].text, pad, y, line, width - 2 * pad, kOnDark);
        } else {
            // Lines with keys form two columns, the keys in the left half and their meaning from
            // the middle on.
            f.text(lines[i].keys, pad, y, line, width / 2 - pad, kOnDark);
            f.text(lines[i].text, width / 2, y, line, width / 2 - pad, kPlayingText);
        }
        y += line;
    }
}

}  // namespace

// Uses the same line height as paint, with the same minimum of 1, so the two agree for any font.
int Painter::statusStripHeight(int lines) const {
    return stripHeight(lines, std::max(1, fonts.lineHeight()));
}

Layout Painter::paint(const Scene& scene, int width, int height, bool controlsShown) {
    Layout layout;
    Frame f(renderer, cache);
    f.fill({0, 0, width, height}, kBackground);
    // Without a window just the background is presented, and the untouched layout makes every
    // click Nothing.
    if (!scene.window) {
        SDL_RenderPresent(renderer);
        return layout;
    }
    const int line = std::max(1, fonts.lineHeight());
    const int pad = line / 2;
    // Whatever a finger presses is at least a fingertip tall.
    const int touch = touchTargetPixels(scale);
    // With a line height of 20 the title is 33 high, and the rows are 35 or the touch size if that
    // is larger. The title is not pressed and so has no such minimum.
    const int titleHeight = line + line * 2 / 3;
    const int barHeight = std::max(line + line * 2 / 3, touch);
    const int rowHeight = std::max(line + line * 3 / 4, touch);
    const int icon = line * 4 / 5;

    int y0 = 0;
    if (!scene.fullScreen) {
        f.fill({0, 0, width, titleHeight}, kTitleBar);
        int w = std::min(f.width(scene.title), width - 2 * pad);
        f.text(scene.title, (width - w) / 2, 0, titleHeight, width - 2 * pad, kOnDark);
        y0 = titleHeight;
        if (!scene.folder.isEmpty()) {
            int folderHeight = line + pad / 2;
            f.fill({0, y0, width, folderHeight}, kFolderLine);
            QString shown = folderShown(scene.folder, width - 2 * pad,
                                        [&f](const QString& t) { return f.width(t); });
            f.text(shown, pad, y0, folderHeight, width - 2 * pad, kFolderText);
            y0 += folderHeight;
        }
    }
    // The list and the menu must end here, so that the soft-key bar drawn later covers neither.
    int bodyBottom = scene.softKeys ? height - barHeight : height;

    if (scene.listShown) {
        const SceneRows& list = scene.rows;
        // At least one row even in a window too low for it, so that the list is never told that
        // nothing fits.
        int rows = std::max(1, (bodyBottom - y0) / rowHeight);
        layout.listShown = true;
        layout.listArea = {0, y0, width, bodyBottom - y0};
        layout.rowHeight = rowHeight;
        // The top that fit returns is both drawn from and stored; hitTest counts rows from the
        // same number, so a click finds the row that was painted there.
        layout.top = list.fit(rows);
        layout.count = list.count();
        layout.current = list.current();
        for (int r = 0; r < rows; ++r) {
            int index = layout.top + r;
            if (index >= layout.count) break;
            int y = y0 + r * rowHeight;
            bool current = index == layout.current;
            if (current)
                f.fill({0, y, width, rowHeight}, kHighlight);
            else
                f.fill({pad, y + rowHeight - 1, width - 2 * pad, 1}, kRowRule);
            drawIcon(f, list.icon(index), pad, y + (rowHeight - icon) / 2, icon, current);
            int x = pad + icon + pad;
            f.text(list.text(index), x, y, rowHeight, width - x - pad, current ? kOnDark : kText);
        }
        // Where the rows on show are in a folder longer than the screen.
        if (layout.count > rows) {
            int area = bodyBottom - y0;
            int w = std::max(3, static_cast<int>(3 * scale));
            int h = std::max(touch / 2, area * rows / layout.count);
            int y = y0 + static_cast<int>(static_cast<long long>(area - h) * layout.top /
                                          std::max(1, layout.count - rows));
            f.fill({width - w - 1, y, w, h}, kIndicator);
        }
    } else if (scene.fullScreen) {
        paintPlaying(f, scene, width, height, controlsShown, line, scale, layout);
    }

    if (scene.softKeys) {
        int y = height - barHeight;
        f.fill({0, y, width, barHeight}, kSoftKeyBar);
        int half = width / 2;
        f.text(scene.leftKey, pad, y, barHeight, half - 2 * pad, kOnDark);
        // The label is measured first so that it can end pad pixels from the right edge; limiting
        // the measure to half the bar keeps a long label from starting on the left key's side.
        int rw = std::min(f.width(scene.rightKey), half - 2 * pad);
        f.text(scene.rightKey, width - pad - rw, y, barHeight, half - 2 * pad, kOnDark);
        // A touch target as wide as half the bar, whatever the label's length.
        layout.leftKey = {0, y, half, barHeight};
        layout.rightKey = {half, y, width - half, barHeight};
    }

    // The menu under every dialog, as it opened first; of the dialogs, the innermost is
    // drawn last and is the one that takes clicks.
    const SceneModal* menu = nullptr;
    for (const SceneModal& modal : scene.modals)
        if (modal.kind == SceneModal::Menu) menu = &modal;

    if (menu) {
        const std::vector<QString>& entries = menu->choices;
        int inner = 0;
        for (const QString& e : entries) inner = std::max(inner, f.width(e));
        // Two pads of the extra width are the text's margins inside a row, the others leave it
        // some slack. The 2 added to the height below is for the frame's top and bottom lines,
        // inside which the rows lie.
        int w = std::min(inner + 4 * pad, width - 2 * pad);
        int h = static_cast<int>(entries.size()) * rowHeight + 2;
        SDL_Rect box = {pad / 2, std::max(0, bodyBottom - h - pad / 2), w, h};
        drawBox(f, box);
        layout.menuOpen = true;
        layout.menuBox = box;
        for (size_t i = 0; i < entries.size(); ++i) {
            SDL_Rect row = {box.x + 1, box.y + 1 + static_cast<int>(i) * rowHeight, box.w - 2,
                            rowHeight};
            bool current = static_cast<int>(i) == menu->highlighted;
            if (current) f.fill(row, kHighlight);
            f.text(entries[i], row.x + pad, row.y, rowHeight, row.w - 2 * pad,
                   current ? kOnDark : kText);
            // answers runs parallel to choices and must have an entry for each of them; the click
            // reports this answer and not the entry's position.
            layout.menuEntries.emplace_back(row, menu->answers[i]);
        }
    }

    // Each dialog overwrites what the one before stored, so the layout ends up with the last one.
    // Clearing the choices is part of that: otherwise an outer dialog's choices would answer for
    // the inner one.
    for (const SceneModal& dialog : scene.modals) {
        if (dialog.kind != SceneModal::Dialog) continue;
        layout.dialogOpen = true;
        layout.dialogTakesTap = dialog.answeredByTap();
        layout.choices.clear();
        // Three quarters of the window, but at least 12 line heights, and never wider than the
        // window less its margins. With lines of 20 and a pad of 10, a window 240 wide asks for
        // 240 and gets 220.
        int w = std::min(width - 2 * pad, std::max(width * 3 / 4, line * 12));
        std::vector<QString> lines;
        for (const QString& text : dialog.text)
            for (QString& l : wrap(cache, text, w - 2 * pad)) lines.push_back(std::move(l));
        int choices = static_cast<int>(dialog.choices.size());
        int h = titleHeight + static_cast<int>(lines.size()) * line + choices * rowHeight + 2 * pad;
        // A dialog taller than the window is cut to fit. Text lines that would cross the bottom
        // are then left out, and the choices scroll.
        h = std::min(h, height - 2 * pad);
        SDL_Rect box = {(width - w) / 2, std::max(0, (height - h) / 2), w, h};
        drawBox(f, box);
        f.fill({box.x + 1, box.y + 1, box.w - 2, titleHeight - 1}, kTitleBar);
        f.text(dialog.title, box.x + pad, box.y, titleHeight, box.w - 2 * pad, kOnDark);
        int y = box.y + titleHeight + pad / 2;
        for (const QString& l : lines) {
            if (y + line > box.y + box.h) break;
            f.text(l, box.x + pad, y, line, box.w - 2 * pad, kText);
            y += line;
        }
        if (choices > 0) {
            // Keep the highlighted choice inside the box when the box is too short.
            int fit = std::max(1, (box.y + box.h - pad / 2 - y) / rowHeight);
            int first = firstShown(dialog.highlighted, fit);
            for (int i = 0; i < fit && first + i < choices; ++i) {
                int index = first + i;
                SDL_Rect row = {box.x + 1, y + i * rowHeight, box.w - 2, rowHeight};
                bool current = index == dialog.highlighted;
                if (current) f.fill(row, kHighlight);
                f.text(dialog.choices[static_cast<size_t>(index)], row.x + pad, row.y, rowHeight,
                       row.w - 2 * pad, current ? kOnDark : kText);
                // Fills the places of the choices scrolled off above with empty rectangles, so
                // that a position in layout.choices is always the choice's index. If the first one
                // shown is number 3, three fillers go in before it.
                while (static_cast<int>(layout.choices.size()) < index)
                    layout.choices.push_back({0, 0, 0, 0});
                layout.choices.push_back(row);
            }
        }
        layout.dialogBox = box;
    }
    SDL_RenderPresent(renderer);
    return layout;
}

}  // namespace graphical
