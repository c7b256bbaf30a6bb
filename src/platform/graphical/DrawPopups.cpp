// The window's pop-ups: the options menu above the left soft key and the centred dialogs,
// their message lines wrapped at blanks to the box's width.
#include <algorithm>
#include <string>
#include <vector>

#include "DrawParts.h"

namespace graphical {
namespace draw {

namespace {

// Each entry's row is noted with its answer, so menu.answers must hold at least as many items as
// menu.choices.
void paintMenu(Frame& f, const SceneModal& menu, int width, int bodyBottom, const Metrics& m,
               Layout& layout) {
    const int pad = m.pad;
    const int rowHeight = m.rowHeight;
    const std::vector<QString>& entries = menu.choices;
    int inner = 0;
    for (const QString& e : entries) inner = std::max(inner, f.width(e));
    // Wide enough for the longest entry with margins to spare, unless the window is narrower: for
    // an entry of 100 pixels and a pad of 10 the box is 140 wide, and its text gets 118.
    int w = std::min(inner + 4 * pad, width - 2 * pad);
    int h = static_cast<int>(entries.size()) * rowHeight + 2;
    SDL_Rect box = {pad / 2, std::max(0, bodyBottom - h - pad / 2), w, h};
    drawBox(f, box);
    layout.menuOpen = true;
    layout.menuBox = box;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Rows lie inside the box's one-pixel frame, which is what the 2 added to h makes room
        // for.
        SDL_Rect row = {box.x + 1, box.y + 1 + static_cast<int>(i) * rowHeight, box.w - 2,
                        rowHeight};
        bool current = static_cast<int>(i) == menu.highlighted;
        if (current) f.fill(row, kHighlight);
        f.text(entries[i], row.x + pad, row.y, rowHeight, row.w - 2 * pad,
               current ? kOnDark : kText);
        layout.menuEntries.emplace_back(row, menu.answers[i]);
    }
}

void paintDialog(Frame& f, const SceneModal& dialog, int width, int height, const Metrics& m,
                 Layout& layout) {
    const int line = m.line;
    const int pad = m.pad;
    const int rowHeight = m.rowHeight;
    const int titleHeight = m.titleHeight;
    layout.dialogOpen = true;
    layout.dialogTakesTap = dialog.answeredByTap();
    // Dialogs are painted one after another into the same layout, so the rows of the one beneath
    // must go, or they would still be listed under the new one.
    layout.choices.clear();
    // Three quarters of the window, but at least twelve line heights, and never beyond the
    // window's margins. With a line of 20 and a pad of 10, a window 400 wide gives 300, and one
    // 240 wide gives 220.
    int w = std::min(width - 2 * pad, std::max(width * 3 / 4, line * 12));
    std::vector<QString> lines;
    // The wrapping width is the same as the room given to each line when it is drawn below; change
    // both together.
    for (const QString& text : dialog.text)
        for (QString& l : f.textCache().wrap(text, w - 2 * pad)) lines.push_back(std::move(l));
    int choices = static_cast<int>(dialog.choices.size());
    int h = titleHeight + static_cast<int>(lines.size()) * line + choices * rowHeight + 2 * pad;
    // In a low window the box is cut to fit, so the loops below must cope with less room than the
    // text and choices ask for.
    h = std::min(h, height - 2 * pad);
    SDL_Rect box = {(width - w) / 2, std::max(0, (height - h) / 2), w, h};
    drawBox(f, box);
    f.fill({box.x + 1, box.y + 1, box.w - 2, titleHeight - 1}, kTitleBar);
    f.text(dialog.title, box.x + pad, box.y, titleHeight, box.w - 2 * pad, kOnDark);
    int y = box.y + titleHeight + pad / 2;
    for (const QString& l : lines) {
        // A line that would cross the box's lower edge is left out whole, with those after it.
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
            // Places in layout.choices are choice indices. When the list starts at choice 2,
            // entries 0 and 1 are filled with empty rectangles so that the first visible row still
            // lands at 2. Choices below the last visible row get no entry.
            while (static_cast<int>(layout.choices.size()) < index)
                layout.choices.push_back({0, 0, 0, 0});
            layout.choices.push_back(row);
        }
    }
    // Each later dialog overwrites this, so the innermost one's box remains.
    layout.dialogBox = box;
}

}  // namespace

void paintPopups(Frame& f, const Scene& scene, int width, int height, int bodyBottom,
                 const Metrics& m, Layout& layout) {
    // The menu under every dialog, as it opened first; of the dialogs, the innermost is
    // drawn last and is the one that takes clicks.
    const SceneModal* menu = nullptr;
    for (const SceneModal& modal : scene.modals)
        if (modal.kind == SceneModal::Menu) menu = &modal;
    if (menu) paintMenu(f, *menu, width, bodyBottom, m, layout);

    for (const SceneModal& dialog : scene.modals)
        if (dialog.kind == SceneModal::Dialog) paintDialog(f, dialog, width, height, m, layout);
}

}  // namespace draw
}  // namespace graphical
