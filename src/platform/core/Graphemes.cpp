// Where one grapheme cluster ends and the next begins, from the characters on either side.
#include "Graphemes.h"

#include <iterator>

namespace unicode {

namespace {

struct Range {
    char32_t first, last;
};

// Marks that lean on the character before them: the combining blocks, the marks of Hebrew,
// Arabic, Syriac, Thaana, Thai and Lao, the kana voicing marks, the joiners and selectors.
constexpr Range kMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7},   {0x0610, 0x061A},   {0x064B, 0x065F},   {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4},   {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},
    {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC},   {0x0EC8, 0x0ECD},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},
    {0x200C, 0x200D}, {0x20D0, 0x20FF},   {0x302A, 0x302F},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

bool in(const Range* ranges, const Range* end, char32_t cp) {
    for (const Range* r = ranges; r != end; ++r)
        if (cp >= r->first && cp <= r->last) return true;
    return false;
}

// The Brahmic blocks from Devanagari to Malayalam share one layout of their 128 places.
bool brahmic(char32_t cp) {
    return cp >= 0x0900 && cp < 0x0D80;
}

bool brahmicMark(char32_t cp) {
    if (!brahmic(cp)) return false;
    char32_t at = cp & 0x7F;
    return at <= 0x03 || (at >= 0x3A && at <= 0x3C) || (at >= 0x3E && at <= 0x4F) ||
           (at >= 0x51 && at <= 0x57) || at == 0x62 || at == 0x63;
}

bool consonant(char32_t cp) {
    char32_t at = cp & 0x7F;
    return brahmic(cp) && ((at >= 0x15 && at <= 0x39) || (at >= 0x58 && at <= 0x5F));
}

bool regionalIndicator(char32_t cp) {
    return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}

}  // namespace

bool pictograph(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF && !(c >= 0x1F3FB && c <= 0x1F3FF) &&
            !regionalIndicator(c)) ||
           (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2300 && c <= 0x23FF) ||
           (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) || c == 0x00A9 ||
           c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 || c == 0x3030 ||
           c == 0x303D || c == 0x3297 || c == 0x3299;
}

bool joinsCluster(char32_t before, char32_t after) {
    if (in(std::begin(kMarks), std::end(kMarks), after) || brahmicMark(after)) return true;
    if (before == 0x200D && pictograph(after)) return true;
    if (brahmic(before) && (before & 0x7F) == 0x4D && consonant(after) &&
        (before >> 7) == (after >> 7))
        return true;
    return regionalIndicator(before) && regionalIndicator(after);
}

}  // namespace unicode
