// Text on the graphical screen: every name draws, whatever its script. Pango lays text
// out: HarfBuzz shapes each script, fontconfig finds a font for what the main font (DejaVu
// Sans) lacks and keeps a character's marks in the font of its base, the bidirectional
// algorithm orders right-to-left runs, colour emoji come at the text's size, and a long
// line is cut with an ellipsis between two clusters where its reading direction ends. A
// character that no installed font has shows as a box. Drawn lines are kept as textures,
// so a redraw of the same rows costs only copies.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALTEXT_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALTEXT_H

#include <SDL.h>

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "QString.h"

// Pango's own types, kept out of the headers of everyone who draws.
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;

namespace graphical {

// The code points of text as they are drawn: control characters, invisible format
// characters (bidirectional controls and marks, as platform::isInvisibleFormat says), lone
// surrogates (among them the escapes of file-name bytes that were not UTF-8) and
// non-characters become U+FFFD.
std::u32string shownText(const QString& text);
std::string utf8Of(const std::u32string& text);

// The fonts at one pixel size: the main font and, through fontconfig, every installed
// font for what it lacks. Owns its font map and context.
class FontSet {
  public:
    FontSet() = default;
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;
    ~FontSet();

    // Sets the fonts up; false, with what is missing in error, when no font opens.
    bool open(int pixelSize, std::string& error);
    // The main font's line: its height and the baseline's distance from its top.
    int lineHeight() const { return height; }
    int ascent() const { return baseline; }
    // For TextCache: the context lines are laid out in and the main font.
    PangoContext* context() const { return pango; }
    const PangoFontDescription* font() const { return description; }

  private:
    PangoFontMap* map = nullptr;
    PangoContext* pango = nullptr;
    PangoFontDescription* description = nullptr;
    int height = 0;
    int baseline = 0;
};

// Lines of text rendered once, in their colour with alpha, and kept as textures: copying
// one is a plain blend, which the software renderer does fast. The cache owns its textures.
class TextCache {
  public:
    struct Line {
        SDL_Texture* texture = nullptr;  // null for an empty line
        int width = 0;
        // The texture holds the rows of the line that have ink, height of them, top pixels
        // below the top of the main font's line (box pixels tall; top is negative for a mark
        // that reaches above it), so that the baseline is the main font's on every line.
        int height = 0;
        int top = 0;
        int box = 0;
    };

    TextCache(SDL_Renderer* renderer, FontSet& fonts);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    // text in colour, cut to maxWidth pixels, with an ellipsis where its reading direction
    // ends when it was cut; transparent around the text, or opaque on background when one
    // is given (copied, not blended, so that a screenful of rows costs less).
    const Line& line(const QString& text, int maxWidth, SDL_Color colour = {255, 255, 255, 255},
                     const SDL_Color* background = nullptr);
    // The width text takes uncut.
    int width(const QString& text);
    // Text broken into lines of at most width pixels, between words where possible and
    // never inside a cluster; line feeds end lines.
    std::vector<QString> wrap(const QString& text, int width);
    // Drops every texture (the renderer is going away or the fonts changed).
    void clear();

  private:
    // Lays out text (as shownText makes it) on one line, cut to maxWidth when above 0.
    void layOut(const std::string& shownUtf8, int maxWidth);
    Line render(SDL_Color colour, const SDL_Color* background);

    SDL_Renderer* renderer;
    FontSet& fonts;
    PangoLayout* layout = nullptr;  // one, laid out anew for each line
    // Least recently used last out: entries are moved to the front when used.
    std::list<std::pair<std::string, Line>> order;
    std::unordered_map<std::string, std::list<std::pair<std::string, Line>>::iterator> index;
    std::unordered_map<std::string, int> widths;
};

}  // namespace graphical

#endif
