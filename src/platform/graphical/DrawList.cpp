// The browsing screen of the window: the title bar and the folder line, the rows with
// their icons and the slim bar that says where they are in a long folder, and the
// soft-key bar.
#include <algorithm>

#include "DrawParts.h"

namespace graphical {
namespace draw {

int paintHeading(Frame& f, const Scene& scene, int width, const Metrics& m, Layout& layout) {
    if (scene.fullScreen) return 0;
    const int pad = m.pad;
    // The bar holds the way back, so it is a fingertip tall.
    const int barHeight = std::max(m.titleHeight, m.touch);
    f.fill({0, 0, width, barHeight}, kTitleBar);
    // The title stays centred; beside the way back it keeps clear of it on both sides.
    int side = scene.back ? barHeight : pad;
    int w = std::min(f.width(scene.title), width - 2 * side);
    f.text(scene.title, (width - w) / 2, 0, barHeight, width - 2 * side, kOnDark, &kTitleBar);
    if (scene.back) {
        int arrow = m.icon;
        f.backArrow(pad, (barHeight - arrow) / 2, arrow, kOnDark);
        layout.backKey = {0, 0, barHeight, barHeight};
    }
    int y0 = barHeight;
    if (!scene.folder.isEmpty()) {
        int folderHeight = m.line + pad / 2;
        f.fill({0, y0, width, folderHeight}, kFolderLine);
        QString shown = folderShown(scene.folder, width - 2 * pad,
                                    [&f](const QString& t) { return f.width(t); });
        f.text(shown, pad, y0, folderHeight, width - 2 * pad, kFolderText);
        y0 += folderHeight;
    }
    return y0;
}

void paintList(Frame& f, const Scene& scene, int width, int y0, int bodyBottom, const Metrics& m,
               const ListOffset& scroll, Layout& layout) {
    const int pad = m.pad;
    const int rowHeight = m.rowHeight;
    const int icon = m.icon;
    const SceneRows& list = scene.rows;
    const int area = bodyBottom - y0;
    int rows = std::max(1, area / rowHeight);
    layout.listShown = true;
    layout.listArea = {0, y0, width, area};
    layout.rowHeight = rowHeight;
    layout.top = list.fit(rows);
    layout.count = list.count();
    layout.current = list.current();
    layout.maxTop = std::max(0, layout.count - rows);
    // Moved by a finger, the rows follow it by pixels; at the end of the list there is
    // nothing further to show.
    if (scroll.top == layout.top && layout.top < layout.maxTop && scroll.pixels > 0 &&
        scroll.pixels < rowHeight)
        layout.offset = scroll.pixels;
    // Every row that shows at all, the first and the last perhaps in part.
    f.clip(&layout.listArea);
    for (int r = 0;; ++r) {
        int index = layout.top + r;
        int y = y0 + r * rowHeight - layout.offset;
        if (index >= layout.count || y >= bodyBottom) break;
        bool current = index == layout.current;
        if (current)
            f.fill({0, y, width, rowHeight}, kHighlight);
        else
            f.fill({pad, y + rowHeight - 1, width - 2 * pad, 1}, kRowRule);
        drawIcon(f, list.icon(index), pad, y + (rowHeight - icon) / 2, icon, current);
        int x = pad + icon + pad;
        f.text(list.text(index), x, y, rowHeight, width - x - pad, current ? kOnDark : kText,
               current ? &kHighlight : &kBackground);
    }
    f.clip(nullptr);
    // Where the rows on show are in a folder longer than the screen; a finger drags the
    // thumb to go through the folder fast.
    if (layout.count > rows) {
        int w = std::max(3, static_cast<int>(3 * m.scale));
        int h = std::max(m.touch / 2, area * rows / layout.count);
        long long range = static_cast<long long>(layout.maxTop) * rowHeight;
        long long at = static_cast<long long>(layout.top) * rowHeight + layout.offset;
        int y = y0 + static_cast<int>(static_cast<long long>(area - h) * at / range);
        layout.thumb = {width - w - 1, y, w, h};
        f.fill(layout.thumb, kIndicator);
        int gripHeight = std::max(h, m.touch);
        int gripWidth = std::max(w + 1, m.touch / 2);
        layout.thumbGrip = {width - gripWidth, y - (gripHeight - h) / 2, gripWidth, gripHeight};
    }
}

void paintSoftKeys(Frame& f, const Scene& scene, int width, int height, const Metrics& m,
                   Layout& layout) {
    const int pad = m.pad;
    const int barHeight = m.barHeight;
    int y = height - barHeight;
    f.fill({0, y, width, barHeight}, kSoftKeyBar);
    int half = width / 2;
    f.text(scene.leftKey, pad, y, barHeight, half - 2 * pad, kOnDark, &kSoftKeyBar);
    int rw = std::min(f.width(scene.rightKey), half - 2 * pad);
    f.text(scene.rightKey, width - pad - rw, y, barHeight, half - 2 * pad, kOnDark, &kSoftKeyBar);
    // A touch target as wide as half the bar, whatever the label's length.
    layout.leftKey = {0, y, half, barHeight};
    layout.rightKey = {half, y, width - half, barHeight};
}

}  // namespace draw
}  // namespace graphical
