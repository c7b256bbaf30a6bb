// Text on the graphical screen: every name draws, whatever its script. The main font is
// DejaVu Sans; a character it lacks comes from a font that fontconfig finds for it, and a
// character no font has shows as a box. Drawn lines are kept as textures, so a redraw of
// the same rows costs only copies.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALTEXT_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALTEXT_H

#include <SDL.h>
#include <SDL_ttf.h>

#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "QString.h"

namespace graphical {

// The code points of text as they are drawn: control characters, invisible format
// characters (bidirectional controls and marks, as platform::isInvisibleFormat says), lone
// surrogates (among them the escapes of file-name bytes that were not UTF-8) and
// non-characters become U+FFFD.
std::u32string shownText(const QString& text);
std::string utf8Of(const std::u32string& text);

// The fonts, opened at one pixel size. Owns every font it opens.
class FontSet {
  public:
    FontSet() = default;
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;
    ~FontSet();

    // Opens the main font; false, with what is missing in error, when no font opens.
    bool open(int pixelSize, std::string& error);
    TTF_Font* main() const { return fonts.empty() ? nullptr : fonts.front(); }
    // The font that draws cp: the main font when it has the glyph, else a fallback, else
    // null (the caller draws a box).
    TTF_Font* fontFor(char32_t cp);
    int lineHeight() const;
    int ascent() const;

  private:
    TTF_Font* fallbackFor(char32_t cp);
    TTF_Font* openFile(const std::string& file, int index);

    int size = 0;
    std::vector<TTF_Font*> fonts;  // the main font first
    std::map<std::string, TTF_Font*> byFile;
    std::unordered_map<char32_t, TTF_Font*> chosen;
};

// Lines of text rendered once, in their colour with alpha, and kept as textures: copying
// one is a plain blend, which the software renderer does fast. The cache owns its textures.
class TextCache {
  public:
    struct Line {
        SDL_Texture* texture = nullptr;  // null for an empty line
        int width = 0;
        int height = 0;
    };

    TextCache(SDL_Renderer* renderer, FontSet& fonts);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    // text in colour, cut to maxWidth pixels, with an ellipsis at the end when it was cut.
    const Line& line(const QString& text, int maxWidth, SDL_Color colour = {255, 255, 255, 255});
    // The width text takes uncut.
    int width(const QString& text);
    // Drops every texture (the renderer is going away or the fonts changed).
    void clear();

  private:
    struct Run {
        TTF_Font* font;
        bool rightToLeft;  // shaped from right to left (Arabic, Hebrew)
        std::string utf8;
    };
    std::vector<Run> runs(const std::u32string& text, size_t count);
    int measure(const std::vector<Run>& parts);
    Line render(const std::vector<Run>& parts, SDL_Color colour);

    SDL_Renderer* renderer;
    FontSet& fonts;
    // Least recently used last out: entries are moved to the front when used.
    std::list<std::pair<std::string, Line>> order;
    std::unordered_map<std::string, std::list<std::pair<std::string, Line>>::iterator> index;
};

}  // namespace graphical

#endif
