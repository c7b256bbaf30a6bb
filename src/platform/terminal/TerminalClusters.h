// Grapheme clusters as the terminal shows them: the pieces a cut or a wrap must keep whole
// (a base with its marks, a consonant joined to the next by a virama, a flag's two letters),
// and emoji sequences put in a form whose columns every terminal counts alike. Widths
// follow the C library's wcwidth, as the terminal's own do.
#ifndef OMBRIVANE_PLATFORM_TERMINAL_TERMINALCLUSTERS_H
#define OMBRIVANE_PLATFORM_TERMINAL_TERMINALCLUSTERS_H

#include <cstddef>
#include <string>
#include <vector>

namespace terminal {

// Where each cluster of text ends, in order; the last is text.size(), none for empty text.
std::vector<size_t> clusterEnds(const std::wstring& text);

// text with what makes emoji sequences a matter of the terminal's taste taken out: the
// joiner between two pictographs (each then shows on its own), a skin-tone modifier after
// a base, the emoji selector after a character of one column and tag characters. What is
// left takes the columns that wcwidth gives it on any terminal, so a row's other columns
// stay where they belong.
std::wstring withCertainWidth(const std::wstring& text);

}  // namespace terminal

#endif
