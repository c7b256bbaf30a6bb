// The browsing screen of the window: the title bar and the folder line, the rows with
// their icons and the slim bar that says where they are in a long folder, and the
// soft-key bar.
#include <algorithm>

#include "DrawParts.h"

namespace graphical {
namespace draw {

int paintHeading(Frame& f, const Scene& scene, int width, const Metrics& m) {
    if (scene.fullScreen) return 0;
    const int pad = m.pad;
    f.fill({0, 0, width, m.titleHeight}, kTitleBar);
    int w = std::min(f.width(scene.title), width - 2 * pad);
    f.text(scene.title, (width - w) / 2, 0, m.titleHeight, width - 2 * pad, kOnDark);
    int y0 = m.titleHeight;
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
               Layout& layout) {
    const int pad = m.pad;
    const int rowHeight = m.rowHeight;
    const int icon = m.icon;
    const SceneRows& list = scene.rows;
    int rows = std::max(1, (bodyBottom - y0) / rowHeight);
    layout.listShown = true;
    layout.listArea = {0, y0, width, bodyBottom - y0};
    layout.rowHeight = rowHeight;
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
        int w = std::max(3, static_cast<int>(3 * m.scale));
        int h = std::max(m.touch / 2, area * rows / layout.count);
        int y = y0 + static_cast<int>(static_cast<long long>(area - h) * layout.top /
                                      std::max(1, layout.count - rows));
        f.fill({width - w - 1, y, w, h}, kIndicator);
    }
}

void paintSoftKeys(Frame& f, const Scene& scene, int width, int height, const Metrics& m,
                   Layout& layout) {
    const int pad = m.pad;
    const int barHeight = m.barHeight;
    int y = height - barHeight;
    f.fill({0, y, width, barHeight}, kSoftKeyBar);
    int half = width / 2;
    f.text(scene.leftKey, pad, y, barHeight, half - 2 * pad, kOnDark);
    int rw = std::min(f.width(scene.rightKey), half - 2 * pad);
    f.text(scene.rightKey, width - pad - rw, y, barHeight, half - 2 * pad, kOnDark);
    // A touch target as wide as half the bar, whatever the label's length.
    layout.leftKey = {0, y, half, barHeight};
    layout.rightKey = {half, y, width - half, barHeight};
}

}  // namespace draw
}  // namespace graphical
