// Terminal text: columns of wide characters, cutting with an ellipsis, wrapping.
#include "TerminalText.h"

#include <cwchar>

#include "TerminalClusters.h"
#include "Unicode.h"
#include "VisibleText.h"

namespace terminal {

namespace {

wchar_t replacement() {
    return wcwidth(L'\uFFFD') == 1 ? L'\uFFFD' : L'?';
}

wchar_t ellipsis() {
    return wcwidth(L'\u2026') == 1 ? L'\u2026' : L'~';
}

// A code point as it may be shown: printable, or the replacement.
wchar_t shown(char32_t cp) {
    // A direction override or an invisible mark could make one name pass for another.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || unicode::isSurrogate(cp) || cp > unicode::kLast ||
        platform::isInvisibleFormat(cp))
        return replacement();
    auto c = static_cast<wchar_t>(cp);
    return wcwidth(c) < 0 ? replacement() : c;
}

int width(wchar_t c) {
    int w = wcwidth(c);
    return w < 0 ? 1 : w;
}

}  // namespace

std::wstring displayText(const QString& text) {
    std::wstring out;
    const char16_t* u = text.unicode();
    const size_t n = static_cast<size_t>(text.length());
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        // A lone surrogate (among them U+DC80..U+DCFF, a byte that was not UTF-8) stays
        // in the surrogate range and is replaced by shown().
        out.push_back(shown(unicode::nextCodePoint(u, n, &i)));
    }
    return withCertainWidth(out);
}

std::wstring displayText(const std::string& utf8) {
    return displayText(QString::fromUtf8(utf8.c_str(), static_cast<int>(utf8.size())));
}

int columns(const std::wstring& text) {
    int total = 0;
    for (wchar_t c : text) total += width(c);
    return total;
}

std::wstring fitColumns(const std::wstring& text, int limit) {
    if (limit <= 0) return std::wstring();
    if (columns(text) <= limit) return text;
    // Whole clusters only: a base is never shown without its marks, nor a mark alone.
    size_t keep = 0;
    int used = 0;
    for (size_t end : clusterEnds(text)) {
        int w = columns(text.substr(keep, end - keep));
        if (used + w > limit - 1) break;
        used += w;
        keep = end;
    }
    return text.substr(0, keep) + ellipsis();
}

std::vector<std::wstring> wrapColumns(const std::wstring& text, int limit) {
    std::vector<std::wstring> lines;
    if (limit <= 0) return lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        const std::wstring para = text.substr(start, end == std::wstring::npos ? end : end - start);
        // Cut the paragraph into pieces of at most limit columns, between clusters. One
        // pass: the clusters are found once and each is measured once, so that a long
        // message costs in proportion to its length.
        const std::vector<size_t> ends = clusterEnds(para);
        const size_t before = lines.size();
        size_t pos = 0;   // where the rest of the paragraph begins
        size_t next = 0;  // the first of ends past pos
        int rest = columns(para);
        while (rest > limit) {
            size_t cut = pos;
            int used = 0;
            for (size_t k = next; k < ends.size(); ++k) {
                int w = columns(para.substr(cut, ends[k] - cut));
                if (used + w > limit) break;
                used += w;
                cut = ends[k];
            }
            // A cluster wider than the line still goes somewhere.
            if (cut == pos) cut = ends[next];
            // The last blank of the line, the one just after it included, ends it instead.
            size_t blank = cut < para.size() && para[cut] == L' ' ? cut : std::wstring::npos;
            for (size_t i = cut; blank == std::wstring::npos && i > pos + 1;)
                if (para[--i] == L' ') blank = i;
            const size_t take = blank != std::wstring::npos ? blank : cut;
            lines.push_back(para.substr(pos, take - pos));
            const size_t after = take < para.size() && para[take] == L' ' ? take + 1 : take;
            rest -= columns(para.substr(pos, after - pos));
            pos = after;
            while (next < ends.size() && ends[next] <= pos) ++next;
        }
        if (pos < para.size() || lines.size() == before) lines.push_back(para.substr(pos));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace terminal
