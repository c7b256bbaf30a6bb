// A Scene drawn in ncurses cells: title, folder line, rows, soft keys, pop-ups, playing.
#include "TerminalDraw.h"

#include <curses.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Scene.h"
#include "TerminalText.h"

namespace terminal {

namespace {

struct Glyphs {
    const wchar_t* folder;
    const wchar_t* back;
    const wchar_t* file;
};

bool narrow(const wchar_t* glyph) {
    return wcwidth(glyph[0]) == 1;
}

// The icon column: drawn glyphs where the locale has them, letters otherwise.
const Glyphs& glyphs() {
    static const Glyphs unicode{L"\u25B8", L"\u21B0", L"\u00B7"};
    static const Glyphs ascii{L"+", L"<", L"-"};
    static const bool useUnicode =
        narrow(unicode.folder) && narrow(unicode.back) && narrow(unicode.file);
    return useUnicode ? unicode : ascii;
}

const wchar_t* iconGlyph(IconId icon) {
    switch (icon) {
        case IconId::Folder:
            return glyphs().folder;
        case IconId::Back:
            return glyphs().back;
        case IconId::File:
            return glyphs().file;
        case IconId::None:
            break;
    }
    return L" ";
}

// Writes text at (y, x), cut to width columns; returns the columns written.
int put(int y, int x, const std::wstring& text, int width) {
    std::wstring fitted = fitColumns(text, width);
    if (!fitted.empty()) mvaddnwstr(y, x, fitted.c_str(), static_cast<int>(fitted.size()));
    return columns(fitted);
}

void fillRow(int y, int x, int width, attr_t attr) {
    if (width > 0) mvhline(y, x, ' ' | attr, width);
}

void drawHeader(const Scene& scene, int cols) {
    attrset(A_REVERSE | A_BOLD);
    fillRow(0, 0, cols, A_REVERSE | A_BOLD);
    std::wstring title = fitColumns(displayText(scene.title), cols - 2);
    put(0, std::max(1, (cols - columns(title)) / 2), title, cols - 1);
    attrset(A_NORMAL);
}

// The folder on show under the title, losing its left end when it is too long.
void drawFolder(const Scene& scene, int y, int cols) {
    QString shown = folderShown(scene.folder, cols - 2,
                                [](const QString& t) { return columns(displayText(t)); });
    attrset(A_DIM);
    put(y, 1, displayText(shown), cols - 2);
    attrset(A_NORMAL);
}

void drawSoftKeys(const Scene& scene, int y, int cols) {
    attrset(A_REVERSE);
    fillRow(y, 0, cols, A_REVERSE);
    std::wstring left = L"F9 " + displayText(scene.leftKey);
    std::wstring right = displayText(scene.rightKey) + L" F10";
    int half = cols / 2;
    put(y, 1, left, half - 1);
    std::wstring fitted = fitColumns(right, cols - half - 1);
    put(y, cols - 1 - columns(fitted), fitted, cols - half - 1);
    attrset(A_NORMAL);
}

// Only the rows on screen are visited, so a long list costs no more than a short one.
void drawList(const SceneRows& list, int y0, int rows, int cols) {
    int top = list.fit(rows);
    int current = list.current();
    int count = list.count();
    for (int r = 0; r < rows && top + r < count; ++r) {
        attr_t attr = top + r == current ? A_REVERSE : A_NORMAL;
        attrset(attr);
        fillRow(y0 + r, 0, cols, attr);
        put(y0 + r, 1, iconGlyph(list.icon(top + r)), 1);
        put(y0 + r, 3, displayText(list.text(top + r)), cols - 4);
        attrset(A_NORMAL);
    }
}

// While the body is hidden the screen shows the playing screen's lines: status lines, and
// key help with the names of the terminal keys that give its code.
void drawPlaying(const std::vector<ScenePlayingLine>& playing, int y0, int rows, int cols) {
    struct Line {
        std::wstring key;  // empty for a status line
        std::wstring text;
    };
    std::vector<Line> lines;
    int nameWidth = 0;
    for (const ScenePlayingLine& p : playing) {
        lines.push_back({displayText(p.keys), displayText(p.text)});
        nameWidth = std::max(nameWidth, columns(lines.back().key));
    }
    int height = std::min(static_cast<int>(lines.size()), rows);
    int y = y0 + std::max(0, (rows - height) / 2);
    int x = std::max(1, (cols - nameWidth - 24) / 2);
    for (const Line& line : lines) {
        if (y >= y0 + rows) break;
        if (line.key.empty()) {
            put(y, x, line.text, cols - x);
        } else {
            attrset(A_BOLD);
            int keyWidth = put(y, x, line.key, cols - x);
            attrset(A_NORMAL);
            // In columns where the names are aligned, or just after the name where they
            // would leave the text no room.
            int at = x + nameWidth + 2;
            if (at + 4 > cols) at = x + keyWidth + 1;
            if (at < cols) put(y, at, line.text, cols - at);
        }
        ++y;
    }
}

// A framed box with title in its top edge; returns nothing, the caller fills the inside.
void drawFrame(int y, int x, int height, int width, const std::wstring& title) {
    for (int r = 0; r < height; ++r) fillRow(y + r, x, width, A_NORMAL);
    // The wide forms come out as Unicode in a UTF-8 locale, with no switch of character
    // set that a terminal (or tmux) could miss.
    mvadd_wch(y, x, WACS_ULCORNER);
    mvadd_wch(y, x + width - 1, WACS_URCORNER);
    mvadd_wch(y + height - 1, x, WACS_LLCORNER);
    mvadd_wch(y + height - 1, x + width - 1, WACS_LRCORNER);
    mvhline_set(y, x + 1, WACS_HLINE, width - 2);
    mvhline_set(y + height - 1, x + 1, WACS_HLINE, width - 2);
    mvvline_set(y + 1, x, WACS_VLINE, height - 2);
    mvvline_set(y + 1, x + width - 1, WACS_VLINE, height - 2);
    if (!title.empty() && width > 6) {
        attrset(A_BOLD);
        put(y, x + 2, L" " + fitColumns(title, width - 6) + L" ", width - 4);
        attrset(A_NORMAL);
    }
}

// Lines of a pop-up; the highlighted one is drawn reversed.
struct PopupLines {
    std::wstring title;
    std::vector<std::wstring> lines;
    int highlighted = -1;
};

// A pop-up taller than the body takes the whole screen, header and soft keys included, so
// that even three rows show one of its lines; it scrolls to keep the highlighted one.
void drawPopup(const PopupLines& p, int y0, int rows, int cols, bool atBottomLeft) {
    if (static_cast<int>(p.lines.size()) + 2 > rows) {
        rows = LINES;
        y0 = 0;
    }
    int inner = columns(p.title) + 2;
    for (const std::wstring& line : p.lines) inner = std::max(inner, columns(line));
    inner = std::min(inner + 2, cols - 2);
    int width = inner + 2;
    int height = std::min(static_cast<int>(p.lines.size()) + 2, rows);
    if (width < 4 || height < 3) return;
    int y = atBottomLeft ? y0 + rows - height : y0 + (rows - height) / 2;
    int x = atBottomLeft ? 0 : (cols - width) / 2;
    drawFrame(y, x, height, width, p.title);
    // Keep the highlighted line on screen when the pop-up is taller than the screen.
    int visible = height - 2;
    int first = firstShown(p.highlighted, visible);
    for (int r = 0; r < visible; ++r) {
        int i = first + r;
        if (i >= static_cast<int>(p.lines.size())) break;
        attr_t attr = i == p.highlighted ? A_REVERSE : A_NORMAL;
        attrset(attr);
        fillRow(y + 1 + r, x + 1, inner, attr);
        put(y + 1 + r, x + 2, p.lines[static_cast<size_t>(i)], inner - 2);
        attrset(A_NORMAL);
    }
}

// A menu's entries; a dialog's message wrapped to the inside of the frame (which leaves
// four columns on a narrow screen), a blank line and its choices.
PopupLines popupLines(const SceneModal& modal, int cols) {
    PopupLines p;
    p.title = displayText(modal.title);
    int wrapAt = std::max(4, cols >= 40 ? cols - 8 : cols - 4);
    for (const QString& text : modal.text)
        for (std::wstring& line : wrapColumns(displayText(text), wrapAt))
            p.lines.push_back(std::move(line));
    if (!p.lines.empty() && !modal.choices.empty()) p.lines.emplace_back();
    int offset = static_cast<int>(p.lines.size());
    for (const QString& choice : modal.choices) p.lines.push_back(displayText(choice));
    if (modal.highlighted >= 0) p.highlighted = offset + modal.highlighted;
    return p;
}

}  // namespace

void drawScene(const Scene& scene) {
    erase();
    int rows = LINES;
    int cols = COLS;
    if (!scene.window || rows < 1 || cols < 4) {
        refresh();
        return;
    }
    bool header = !scene.fullScreen && rows >= 3;
    bool bar = header && scene.softKeys;
    // A small screen keeps its rows for the list.
    bool folder = header && !scene.folder.isEmpty() && rows >= 8;
    int y0 = header ? (folder ? 2 : 1) : 0;
    int bodyRows = rows - y0 - (bar ? 1 : 0);

    if (header) drawHeader(scene, cols);
    if (folder) drawFolder(scene, 1, cols);
    if (scene.listShown)
        drawList(scene.rows, y0, bodyRows, cols);
    else
        drawPlaying(scene.playing, y0, bodyRows, cols);
    if (bar) drawSoftKeys(scene, rows - 1, cols);

    for (const SceneModal& modal : scene.modals)
        drawPopup(popupLines(modal, cols), y0, bodyRows, cols, modal.kind == SceneModal::Menu);
    refresh();
}

}  // namespace terminal
