// Escaping of control and invisible characters for every plain-text output.
#include "VisibleText.h"

#include "Unicode.h"

namespace platform {

namespace {

// Taking b unsigned keeps b >> 4 within 0..15; a negative char would index before kHex.
void escapeByte(std::string& out, unsigned char b) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

}  // namespace

std::string escapeControls(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        size_t n = unicode::decodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()),
                                       utf8.size(), i, &cp);
        // Must be tested before cp, which is still 0 here: the control branch would advance by n =
        // 0 and never end. Only one byte is consumed, so decoding resumes at the very next byte.
        if (n == 0) {
            escapeByte(out, static_cast<unsigned char>(utf8[i++]));
        } else if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            // Escapes the encoded bytes, not the code point: U+0085 is stored as C2 85 and comes
            // out as \xc2\x85.
            for (size_t k = 0; k < n; ++k) escapeByte(out, static_cast<unsigned char>(utf8[i + k]));
            i += n;
        } else {
            out.append(utf8, i, n);
            i += n;
        }
    }
    return out;
}

// The joiners U+200C and U+200D are not matched. escapeControls does not consult this set, so
// U+202E passes through it unchanged.
bool isInvisibleFormat(char32_t c) {
    return c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace platform
