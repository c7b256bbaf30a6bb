// Text that a name must not be able to disguise or to turn into terminal commands: the
// one place that says which characters are escaped in plain-text output (the trace, the
// log, the recording) and which are drawn as replacements on a screen (every backend).
#ifndef OMBRIVANE_PLATFORM_CORE_VISIBLETEXT_H
#define OMBRIVANE_PLATFORM_CORE_VISIBLETEXT_H

#include <string>

namespace platform {

// The bytes with every C0 control (the line feed too: a caller adds the one that ends its
// line), DEL, C1 control (U+0080..U+009F) and byte that is not part of valid UTF-8 written
// as \xNN in lower-case hex; everything else, backslashes included, is unchanged.
std::string escapeControls(const std::string& utf8);

// True for the characters that change how the text around them is shown without being
// seen themselves: the bidirectional embeddings, overrides, isolates and marks (U+200E,
// U+200F, U+202A..U+202E, U+2066..U+2069, U+061C) and the invisible separators and
// operators (U+200B, U+2060..U+2064, U+FEFF).
bool isInvisibleFormat(char32_t c);

}  // namespace platform

#endif
