// Code points in UTF-16 and UTF-8, for the platform layer's own text code (QString, the
// directory listing's names, the terminal's text and input). Not part of the framework's
// interface. A lone surrogate is taken as itself here; what it means (QString keeps a byte that
// was not UTF-8 as U+DC80..U+DCFF) is for the caller to say.
#ifndef OMBRIVANE_PLATFORM_CORE_UNICODE_H
#define OMBRIVANE_PLATFORM_CORE_UNICODE_H

#include <cstddef>
#include <string>

namespace unicode {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLast = 0x10FFFF;  // the last code point

// Whether a code unit (or value) is the first half, the second half, or either half of a pair.
constexpr bool isHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
constexpr bool isLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
constexpr bool isSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}

// The code point of a high and a low surrogate.
constexpr char32_t fromSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
// The two halves of a code point above U+FFFF.
constexpr char16_t highSurrogate(char32_t cp) {
    return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
}
constexpr char16_t lowSurrogate(char32_t cp) {
    return static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
}

// Whether units s[i] and s[i + 1] (of n) make one pair; Unit is any code unit type.
template <typename Unit>
constexpr bool pairAt(const Unit* s, size_t i, size_t n) {
    return isHighSurrogate(static_cast<char32_t>(s[i])) && i + 1 < n &&
           isLowSurrogate(static_cast<char32_t>(s[i + 1]));
}

// The code point at s[*i] (of n units), a pair taken whole; *i moves past it.
inline char32_t nextCodePoint(const char16_t* s, size_t n, size_t* i) {
    char32_t u = s[*i];
    if (pairAt(s, *i, n)) {
        u = fromSurrogates(u, s[*i + 1]);
        ++*i;
    }
    ++*i;
    return u;
}

// Maps a code unit so that comparing mapped units orders UTF-16 text by code point: the
// surrogates (the halves of code points above U+FFFF) move above U+E000..U+FFFF.
constexpr char16_t codePointOrder(char16_t u) {
    if (u < 0xD800) return u;
    return u >= 0xE000 ? static_cast<char16_t>(u - 0x800) : static_cast<char16_t>(u + 0x2000);
}

// The length of a UTF-8 sequence from its first byte; 0 for a byte that cannot start one.
constexpr size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The value bits of a UTF-8 sequence's first byte, for a sequence of len bytes.
constexpr char32_t utf8LeadBits(unsigned char lead, size_t len) {
    return len == 1 ? lead : lead & (0xFF >> (len + 1));
}

// Whether b continues a UTF-8 sequence.
constexpr bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Whether a sequence of len bytes that decoded to cp is proper UTF-8: not overlong, not a
// surrogate, not past the last code point.
constexpr bool utf8Proper(char32_t cp, size_t len) {
    const char32_t least = len <= 1 ? 0 : len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    return cp >= least && cp <= kLast && !isSurrogate(cp);
}

// Decodes the UTF-8 sequence at s[i] (of n bytes): its length, with the code point in *out, or
// 0 when the bytes there are not one whole, proper sequence.
inline size_t decodeUtf8(const unsigned char* s, size_t n, size_t i, char32_t* out) {
    const size_t len = utf8Length(s[i]);
    if (len == 0 || i + len > n) return 0;
    char32_t cp = utf8LeadBits(s[i], len);
    for (size_t k = 1; k < len; ++k) {
        if (!isContinuation(s[i + k])) return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (!utf8Proper(cp, len)) return 0;
    *out = cp;
    return len;
}

// Writes the UTF-8 form of cp (at most kLast, not a surrogate) at out, which has room for
// four bytes: the end of what it wrote.
inline char* encodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
        return out;
    }
    if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    return out;
}

// Appends the UTF-8 form of cp (at most kLast, not a surrogate) to out.
inline void appendUtf8(char32_t cp, std::string* out) {
    char bytes[4];
    out->append(bytes, static_cast<size_t>(encodeUtf8(cp, bytes) - bytes));
}

}  // namespace unicode

#endif
