#include "TerminalClusters.h"

#include <cwchar>

namespace terminal {

namespace {

constexpr char32_t kJoiner = 0x200D;
constexpr char32_t kEmojiSelector = 0xFE0F;

bool zeroWidth(char32_t c) {
    return c != 0 && wcwidth(static_cast<wchar_t>(c)) == 0;
}

// The Brahmic blocks from Devanagari to Malayalam share one layout of their 128 places.
bool brahmic(char32_t c) {
    return c >= 0x0900 && c < 0x0D80;
}

// A vowel sign or other mark that leans on the letter before it, drawn in a column of its
// own on most terminals.
bool spacingMark(char32_t c) {
    if (!brahmic(c)) return false;
    char32_t at = c & 0x7F;
    return at <= 0x03 || (at >= 0x3A && at <= 0x3C) || (at >= 0x3E && at <= 0x4F) ||
           (at >= 0x51 && at <= 0x57) || at == 0x62 || at == 0x63;
}

bool virama(char32_t c) {
    return brahmic(c) && (c & 0x7F) == 0x4D;
}

bool consonant(char32_t c) {
    char32_t at = c & 0x7F;
    return brahmic(c) && ((at >= 0x15 && at <= 0x39) || (at >= 0x58 && at <= 0x5F));
}

bool sameBlock(char32_t a, char32_t b) {
    return (a >> 7) == (b >> 7);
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

// Characters that emoji sequences are made of (close to Extended_Pictographic).
bool pictograph(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF && !skinTone(c) && !regionalIndicator(c)) ||
           (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2300 && c <= 0x23FF) ||
           (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) || c == 0x00A9 ||
           c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 || c == 0x3030 ||
           c == 0x303D || c == 0x3297 || c == 0x3299;
}

}  // namespace

std::vector<size_t> clusterEnds(const std::wstring& text) {
    std::vector<size_t> ends;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const size_t start = i;
        const auto base = static_cast<char32_t>(text[i]);
        char32_t last = base;  // the last character of the cluster that takes columns
        bool linked = virama(base);
        for (++i; i < n; ++i) {
            const auto c = static_cast<char32_t>(text[i]);
            bool joins = zeroWidth(c) || spacingMark(c) ||
                         (linked && consonant(c) && sameBlock(c, last)) ||
                         (i == start + 1 && regionalIndicator(base) && regionalIndicator(c));
            if (!joins) break;
            if (virama(c)) {
                linked = true;
            } else if (!zeroWidth(c)) {
                linked = false;
                last = c;
            }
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
        if (c == kJoiner && pictograph(before) && pictograph(after)) continue;
        if (skinTone(c) && pictograph(before)) continue;
        if (c == kEmojiSelector && before != 0 && wcwidth(static_cast<wchar_t>(before)) == 1)
            continue;
        if (tag(c)) continue;
        out.push_back(text[i]);
        if (!zeroWidth(c)) before = c;
    }
    return out;
}

}  // namespace terminal
