#include "GraphicalDraw.h"

#include <algorithm>
#include <string>

namespace graphical {

namespace {

struct Colour {
    Uint8 r, g, b;
};

const Colour kBackground = {246, 246, 246};
const Colour kText = {24, 24, 24};
const Colour kTitleBar = {28, 60, 110};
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

bool inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// Text wrapped into lines of at most width pixels, at blanks where possible; line feeds
// end lines.
std::vector<QString> wrap(TextCache& cache, const QString& text, int width) {
    auto toQ = [](const std::u32string& s) {
        std::string u8 = utf8Of(s);
        return QString::fromUtf8(u8.c_str(), static_cast<int>(u8.size()));
    };
    std::vector<QString> lines;
    for (int start = 0;;) {
        int end = text.find(QChar('\n'), start);
        std::u32string p = shownText(text.mid(start, end < 0 ? -1 : end - start));
        std::u32string line;
        for (size_t i = 0; i <= p.size();) {
            size_t stop = std::min(p.find(U' ', i), p.size());
            std::u32string word = p.substr(i, stop - i);
            std::u32string candidate = line.empty() ? word : line + U' ' + word;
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
        if (layout.dialogTakesTap && inside(layout.dialogBox, x, y)) click.kind = Click::Dialog;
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
    if (inside(layout.leftKey, x, y)) {
        click.kind = Click::LeftKey;
    } else if (inside(layout.rightKey, x, y)) {
        click.kind = Click::RightKey;
    } else if (layout.listShown && inside(layout.listArea, x, y)) {
        int row = layout.top + (y - layout.listArea.y) / std::max(1, layout.rowHeight);
        if (row < layout.count) {
            click.kind = Click::Row;
            click.value = row;
        }
    }
    return click;
}

Painter::Painter(SDL_Renderer* r, FontSet& f) : renderer(r), fonts(f), cache(r, f) {}

namespace {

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
        int tab = size / 3;
        fill({x, y + size / 6, size / 2, tab}, kFolder);
        fill({x, y + size / 4, size, size * 3 / 4 - size / 8}, kFolder);
        outline({x, y + size / 4, size, size * 3 / 4 - size / 8}, {150, 110, 20});
    }
    void file(int x, int y, int size) {
        int w = size * 3 / 4;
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
        int t = std::max(2, size / 8);
        // The stem comes up from the bottom right and turns left into the head.
        fill({x + size - t - size / 6, y + size / 3, t, size * 2 / 3}, c);
        fill({x + size / 4, y + size / 3, size * 3 / 4 - size / 6, t}, c);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        int tipX = x + 1, tipY = y + size / 3 + t / 2;
        for (int i = 0; i < size / 3; ++i)
            SDL_RenderDrawLine(renderer, tipX + i, tipY - i, tipX + i, tipY + i);
    }

  private:
    SDL_Renderer* renderer;
    TextCache& cache;
};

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
    f.fill({box.x + 4, box.y + 4, box.w, box.h}, kShadow);
    f.fill(box, kBoxBackground);
    f.outline(box, kFrame);
}

}  // namespace

void Painter::blank() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

Layout Painter::paint(const Scene& scene, int width, int height) {
    Layout layout;
    Frame f(renderer, cache);
    f.fill({0, 0, width, height}, kBackground);
    if (!scene.window) {
        SDL_RenderPresent(renderer);
        return layout;
    }
    const int line = std::max(1, fonts.lineHeight());
    const int pad = line / 2;
    const int titleHeight = line + line * 2 / 3;
    const int barHeight = line + line * 2 / 3;
    const int rowHeight = line + line * 3 / 4;
    const int icon = line * 4 / 5;

    int y0 = 0;
    if (!scene.fullScreen) {
        f.fill({0, 0, width, titleHeight}, kTitleBar);
        int w = std::min(f.width(scene.title), width - 2 * pad);
        f.text(scene.title, (width - w) / 2, 0, titleHeight, width - 2 * pad, kOnDark);
        y0 = titleHeight;
    }
    int bodyBottom = scene.softKeys ? height - barHeight : height;

    if (scene.listShown) {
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
    } else if (scene.fullScreen) {
        // The player's own window shows the picture; this one says what the keys do.
        f.fill({0, 0, width, height}, {0, 0, 0});
        const std::vector<ScenePlayingLine>& lines = scene.playing;
        int y = std::max(0, (height - static_cast<int>(lines.size()) * line) / 2);
        for (size_t i = 0; i < lines.size() && y + line <= height; ++i) {
            if (lines[i].keys.isEmpty()) {
                f.text(lines[i].text, pad, y, line, width - 2 * pad, kOnDark);
            } else {
                f.text(lines[i].keys, pad, y, line, width / 2 - pad, kOnDark);
                f.text(lines[i].text, width / 2, y, line, width / 2 - pad, {190, 190, 200});
            }
            y += line;
        }
    }

    if (scene.softKeys) {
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

    // The menu under every dialog, as it opened first; of the dialogs, the innermost is
    // drawn last and is the one that takes clicks.
    const SceneModal* menu = nullptr;
    for (const SceneModal& modal : scene.modals)
        if (modal.kind == SceneModal::Menu) menu = &modal;

    if (menu) {
        const std::vector<QString>& entries = menu->choices;
        int inner = 0;
        for (const QString& e : entries) inner = std::max(inner, f.width(e));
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
            layout.menuEntries.emplace_back(row, menu->answers[i]);
        }
    }

    for (const SceneModal& dialog : scene.modals) {
        if (dialog.kind != SceneModal::Dialog) continue;
        layout.dialogOpen = true;
        layout.dialogTakesTap = dialog.answeredByTap();
        layout.choices.clear();
        int w = std::min(width - 2 * pad, std::max(width * 3 / 4, line * 12));
        std::vector<QString> lines;
        for (const QString& text : dialog.text)
            for (QString& l : wrap(cache, text, w - 2 * pad)) lines.push_back(std::move(l));
        int choices = static_cast<int>(dialog.choices.size());
        int h = titleHeight + static_cast<int>(lines.size()) * line + choices * rowHeight + 2 * pad;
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
