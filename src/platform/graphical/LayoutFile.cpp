// The last frame's layout written out for tests that tap what the window drew.
#include "LayoutFile.h"

#include <cstdio>
#include <cstdlib>

#include "KeyNames.h"

namespace graphical {

namespace {

std::string rect(const SDL_Rect& r, double ratio) {
    // The cast drops the fraction, and position and size are each cut on their own: at ratio 2, x
    // 5 and w 5 become 2 and 2.
    auto at = [ratio](int v) { return std::to_string(static_cast<int>(v / ratio)); };
    return at(r.x) + " " + at(r.y) + " " + at(r.w) + " " + at(r.h);
}

}  // namespace

std::string layoutText(const Layout& layout, double ratio) {
    // Dividing by zero would give values that no int can hold, so such a ratio leaves the
    // coordinates as they are.
    if (ratio <= 0) ratio = 1;
    std::string text;
    // Only pixel measures are divided by ratio; top, count and current go out unscaled.
    if (layout.listShown)
        text += "list " + rect(layout.listArea, ratio) + " " +
                std::to_string(static_cast<int>(layout.rowHeight / ratio)) + " " +
                std::to_string(layout.top) + " " + std::to_string(layout.count) + " " +
                std::to_string(layout.current) + " " +
                std::to_string(static_cast<int>(layout.offset / ratio)) + "\n";
    if (layout.leftKey.w > 0) text += "softkey left " + rect(layout.leftKey, ratio) + "\n";
    if (layout.rightKey.w > 0) text += "softkey right " + rect(layout.rightKey, ratio) + "\n";
    for (const auto& entry : layout.menuEntries)
        text += "menu " + std::to_string(entry.second) + " " + rect(entry.first, ratio) + "\n";
    // A choice without width is skipped but keeps its number, so the indexes written may have
    // gaps.
    for (size_t i = 0; i < layout.choices.size(); ++i)
        if (layout.choices[i].w > 0)
            text += "choice " + std::to_string(i) + " " + rect(layout.choices[i], ratio) + "\n";
    if (layout.seekBar.w > 0)
        text += "seekbar " + rect(layout.seekBar, ratio) + "\nseekknob " +
                rect(layout.seekKnob, ratio) + "\n";
    for (const auto& control : layout.controls)
        text += "control " + platform::keyName(control.second) + " " + rect(control.first, ratio) +
                "\n";
    return text;
}

void writeLayoutFileIfAsked(const Layout& layout, double ratio) {
    // Looked up at the first call only; a later change of the variable has no effect.
    static const char* const path = std::getenv("OMBRIVANE_LAYOUT_FILE");
    if (!path || !*path) return;
    const std::string text = layoutText(layout, ratio);
    const std::string temporary = std::string(path) + ".new";
    FILE* file = std::fopen(temporary.c_str(), "we");
    if (!file) return;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may reach the file only here, so a full disk can show up first as a failed
    // close. The previous layout then stays in place.
    if (std::fclose(file) != 0) written = false;
    if (written) std::rename(temporary.c_str(), path);
}

}  // namespace graphical
