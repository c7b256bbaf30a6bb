#include "TerminalDraw.h"

#include <curses.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZPopup.h"
#include "ZSoftKey.h"
#include "KeyMap.h"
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

const wchar_t* iconGlyph(const QPixmap& icon) {
    const std::string name = icon.iconName().utf8();
    if (name == "fm_folder_small.bmp") return glyphs().folder;
    if (name == "gen_back_to_arrw_small.bmp") return glyphs().back;
    if (name == "msg_unsupport_file_type_small.bmp") return glyphs().file;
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

void drawHeader(const ZKbMainWidget& window, int cols) {
    attrset(A_REVERSE | A_BOLD);
    fillRow(0, 0, cols, A_REVERSE | A_BOLD);
    std::wstring title = fitColumns(displayText(window.mainWidgetTitle()), cols - 2);
    put(0, std::max(1, (cols - columns(title)) / 2), title, cols - 1);
    attrset(A_NORMAL);
}

void drawSoftKeys(const ZSoftKey& keys, int y, int cols) {
    attrset(A_REVERSE);
    fillRow(y, 0, cols, A_REVERSE);
    std::wstring left = L"F9 " + displayText(keys.text(ZSoftKey::LEFT));
    std::wstring right = displayText(keys.text(ZSoftKey::RIGHT)) + L" F10";
    int half = cols / 2;
    put(y, 1, left, half - 1);
    std::wstring fitted = fitColumns(right, cols - half - 1);
    put(y, cols - 1 - columns(fitted), fitted, cols - half - 1);
    attrset(A_NORMAL);
}

// Only the rows on screen are visited, so a long list costs no more than a short one.
void drawList(ZListBox& list, int y0, int rows, int cols) {
    list.setVisibleRows(rows);
    int top = list.topItem();
    int current = list.currentItem();
    for (int r = 0; r < rows && top + r < list.count(); ++r) {
        attr_t attr = top + r == current ? A_REVERSE : A_NORMAL;
        attrset(attr);
        fillRow(y0 + r, 0, cols, attr);
        put(y0 + r, 1, iconGlyph(list.pixmap(top + r)), 1);
        put(y0 + r, 3, displayText(list.text(top + r)), cols - 4);
        attrset(A_NORMAL);
    }
}

// While the body is hidden the screen shows the window's key help, each line under the
// names of the terminal keys that give its code.
// The status lines go with it: the first one, then the first help line, then the other
// status lines and the rest of the help, so that a small screen keeps the file and the way
// out and drops lines from the bottom.
void drawKeyHelp(const ZKbMainWidget& window, int y0, int rows, int cols) {
    struct Line {
        std::wstring key;  // empty for a status line
        std::wstring text;
    };
    std::vector<Line> help, lines;
    int nameWidth = 0;
    for (const ZKeyHelpLine& h : window.keyHelp()) {
        help.push_back({displayText(keyNames(h.key)), displayText(h.text)});
        nameWidth = std::max(nameWidth, columns(help.back().key));
    }
    const std::vector<QString>& status = window.statusLines();
    if (!status.empty()) lines.push_back({L"", displayText(status[0])});
    if (!help.empty()) lines.push_back(help[0]);
    for (size_t i = 1; i < status.size(); ++i) lines.push_back({L"", displayText(status[i])});
    for (size_t i = 1; i < help.size(); ++i) lines.push_back(help[i]);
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
    int first = p.highlighted >= visible ? p.highlighted - visible + 1 : 0;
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

PopupLines menuLines(const ZOptionsMenu& menu) {
    PopupLines p;
    for (const ZOptionsMenu::Entry& e : menu.entries()) p.lines.push_back(displayText(e.text));
    p.highlighted = menu.highlighted();
    return p;
}

PopupLines dialogLines(const ZPopup& popup, int cols) {
    PopupLines p;
    p.title = displayText(popup.title());
    // Wrapped to the inside of the frame, which leaves four columns on a narrow screen.
    int wrapAt = std::max(4, cols >= 40 ? cols - 8 : cols - 4);
    if (!popup.text().isEmpty()) {
        // Line feeds end lines; every other control character is shown replaced.
        std::string text = popup.text().utf8();
        for (size_t start = 0; start <= text.size();) {
            size_t end = std::min(text.find('\n', start), text.size());
            for (std::wstring& line :
                 wrapColumns(displayText(text.substr(start, end - start)), wrapAt))
                p.lines.push_back(std::move(line));
            start = end + 1;
        }
    }
    if (auto* select = dynamic_cast<const ZSingleSelectDlg*>(&popup)) {
        if (!p.lines.empty()) p.lines.emplace_back();
        int offset = static_cast<int>(p.lines.size());
        for (const QString& choice : select->items()) p.lines.push_back(displayText(choice));
        if (!select->items().empty()) p.highlighted = offset + select->highlighted();
    }
    return p;
}

}  // namespace

void drawScene(const Scene& scene) {
    erase();
    int rows = LINES;
    int cols = COLS;
    auto* window = dynamic_cast<ZKbMainWidget*>(scene.main);
    if (!window || rows < 1 || cols < 4) {
        refresh();
        return;
    }
    bool full = window->isFullScreenMode();
    bool header = !full && rows >= 3;
    bool bar = header && window->cstWidget();
    int y0 = header ? 1 : 0;
    int bodyRows = rows - y0 - (bar ? 1 : 0);

    if (header) drawHeader(*window, cols);
    auto* list = dynamic_cast<ZListBox*>(window->contentWidget());
    if (list && list->isVisible())
        drawList(*list, y0, bodyRows, cols);
    else if (full)
        drawKeyHelp(*window, y0, bodyRows, cols);
    if (bar) drawSoftKeys(*window->cstWidget(), rows - 1, cols);

    if (scene.modals) {
        for (const QWidget* modal : *scene.modals) {
            if (auto* menu = dynamic_cast<const ZOptionsMenu*>(modal))
                drawPopup(menuLines(*menu), y0, bodyRows, cols, true);
            else if (auto* popup = dynamic_cast<const ZPopup*>(modal))
                drawPopup(dialogLines(*popup, cols), y0, bodyRows, cols, false);
        }
    }
    refresh();
}

}  // namespace terminal
