// The terminal's clusters: the pieces a cut or wrap keeps whole, and emoji in a steady form.
#include "TerminalClusters.h"

#include <cwchar>

#include "Graphemes.h"

namespace terminal {

namespace {

constexpr char32_t kJoiner = 0x200D;
constexpr char32_t kEmojiSelector = 0xFE0F;

bool zeroWidth(char32_t c) {
    return c != 0 && wcwidth(static_cast<wchar_t>(c)) == 0;
}

bool regionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool skinTone(char32_t c) {
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

bool tag(char32_t c) {
    return c >= 0xE0020 && c <= 0xE007F;
}

}  // namespace

std::vector<size_t> clusterEnds(const std::wstring& text) {
    std::vector<size_t> ends;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const size_t start = i;
        for (++i; i < n; ++i) {
            const auto before = static_cast<char32_t>(text[i - 1]);
            const auto c = static_cast<char32_t>(text[i]);
            // Flags go by twos: a run of regional indicators is as many flags.
            bool flag = regionalIndicator(before) && regionalIndicator(c);
            bool joins = zeroWidth(c) || (flag ? i == start + 1 : unicode::joinsCluster(before, c));
            if (!joins) break;
        }
        ends.push_back(i);
    }
    return ends;
}

std::wstring withCertainWidth(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    const size_t n = text.size();
    char32_t before = 0;  // the last character kept that takes columns
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        const char32_t after = i + 1 < n ? static_cast<char32_t>(text[i + 1]) : 0;
        if (c == kJoiner && unicode::pictograph(before) && unicode::pictograph(after)) continue;
        if (skinTone(c) && unicode::pictograph(before)) continue;
        if (c == kEmojiSelector && before != 0 && wcwidth(static_cast<wchar_t>(before)) == 1)
            continue;
        if (tag(c)) continue;
        out.push_back(text[i]);
        if (!zeroWidth(c)) before = c;
    }
    return out;
}

}  // namespace terminal
