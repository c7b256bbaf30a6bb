// Text as the terminal shows it: wide characters that are all printable, cut to a width
// in columns between grapheme clusters. Uses the C library's wcwidth, so it follows the
// locale's character type: a CJK character or an emoji takes two columns, a combining
// mark none.
#ifndef OMBRIVANE_PLATFORM_TERMINAL_TERMINALTEXT_H
#define OMBRIVANE_PLATFORM_TERMINAL_TERMINALTEXT_H

#include <string>
#include <vector>

#include "QString.h"

namespace terminal {

// The text's characters; every one the terminal cannot show (control characters, lone
// surrogates, the escapes of undecodable file-name bytes, characters outside the locale)
// or must not show raw (bidirectional controls and invisible marks, which could disguise
// a name)
// becomes a visible replacement: U+FFFD where the locale shows it, else "?". Emoji
// sequences whose width terminals disagree on come apart (withCertainWidth).
std::wstring displayText(const QString& text);
std::wstring displayText(const std::string& utf8);

// Columns the text takes (every character of it printable, as displayText makes it).
int columns(const std::wstring& text);

// The longest start of text, in whole clusters, that fits in width columns; when text is
// cut, its last column shows an ellipsis (or "~" where the locale has none).
std::wstring fitColumns(const std::wstring& text, int width);

// Text broken into lines of at most width columns, at blanks where possible and never
// inside a cluster; line feeds in text end lines.
std::vector<std::wstring> wrapColumns(const std::wstring& text, int width);

}  // namespace terminal

#endif
