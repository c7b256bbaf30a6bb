// Where one grapheme cluster (what a reader takes for one character: a base with its marks,
// an emoji sequence with its joiners and modifiers, a Brahmic conjunct) ends and the next
// begins, told from the two characters on either side. For cutting text at any point
// without splitting a cluster; the backends' own layout (Pango in the window, the
// terminal's clusters) finds clusters within a line.
#ifndef OMBRIVANE_PLATFORM_CORE_GRAPHEMES_H
#define OMBRIVANE_PLATFORM_CORE_GRAPHEMES_H

namespace unicode {

// True when a cut between before and after would split one cluster: after is a combining
// or spacing mark, a joiner, a variation selector, a skin tone or a tag; or before is a
// zero-width joiner and after a pictograph; or before is a virama and after a consonant of
// its script; or both are regional indicators (a flag).
bool joinsCluster(char32_t before, char32_t after);

// Characters that emoji sequences are made of (close to Unicode's Extended_Pictographic).
bool pictograph(char32_t cp);

}  // namespace unicode

#endif
