#include "GraphicalText.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "Unicode.h"
#include "VisibleText.h"

namespace graphical {

namespace {

constexpr char32_t kBox = 0x25A1;  // WHITE SQUARE: what a character without a glyph shows
constexpr char32_t kEllipsis = 0x2026;
// Lines kept as textures; a screenful is a few dozen, so this holds many screens.
constexpr size_t kCachedLines = 2048;

bool drawable(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
    // A direction override or an invisible mark could make one name pass for another.
    if (platform::isInvisibleFormat(cp)) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if ((cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF)) return false;
    return cp <= 0x10FFFF;
}

// Combining marks lean on the character before them and keep its font when it has them.
bool combining(char32_t cp) {
    return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
           (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F);
}

// Letters of the scripts written from right to left; a run of them is shaped that way.
bool rightToLeft(char32_t cp) {
    return (cp >= 0x590 && cp <= 0x8FF) || (cp >= 0xFB1D && cp <= 0xFDFF) ||
           (cp >= 0xFE70 && cp <= 0xFEFF);
}

// Gives the font the direction of the run before it is measured or drawn.
void prepare(TTF_Font* font, bool rtl) {
    TTF_SetFontDirection(font, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, rtl ? "Arab" : "Zzzz");
}

bool provides(TTF_Font* font, char32_t cp) {
    return font && TTF_GlyphIsProvided32(font, cp) != 0;
}

}  // namespace

std::u32string shownText(const QString& text) {
    std::u32string out;
    const char16_t* u = text.unicode();
    int n = text.length();
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        char32_t cp = u[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(drawable(cp) ? cp : unicode::kReplacement);
    }
    return out;
}

std::string utf8Of(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) unicode::appendUtf8(cp, &out);
    return out;
}

FontSet::~FontSet() {
    for (TTF_Font* f : fonts) TTF_CloseFont(f);
}

TTF_Font* FontSet::openFile(const std::string& file, int faceIndex) {
    std::string key = file + "#" + std::to_string(faceIndex);
    auto it = byFile.find(key);
    if (it != byFile.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(file.c_str(), size, faceIndex);
    byFile[key] = font;
    if (font) fonts.push_back(font);
    return font;
}

bool FontSet::open(int pixelSize, std::string& error) {
    size = pixelSize;
    if (!FcInit()) {
        error = "no font: fontconfig cannot be set up";
        return false;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    int faceIndex = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
        openFile(reinterpret_cast<const char*>(file), faceIndex);
    }
    if (match) FcPatternDestroy(match);
    if (!main()) {
        error = "no font: fontconfig finds no font to draw text with (install fonts-dejavu-core)";
        return false;
    }
    return true;
}

int FontSet::lineHeight() const {
    return main() ? TTF_FontHeight(main()) : 0;
}

int FontSet::ascent() const {
    return main() ? TTF_FontAscent(main()) : 0;
}

TTF_Font* FontSet::fontFor(char32_t cp) {
    if (provides(main(), cp)) return main();
    auto it = chosen.find(cp);
    if (it != chosen.end()) return it->second;
    TTF_Font* font = fallbackFor(cp);
    chosen[cp] = font;
    return font;
}

// Asks fontconfig for a font whose character set holds cp; the best match is taken only
// when it really has the glyph.
TTF_Font* FontSet::fallbackFor(char32_t cp) {
    for (TTF_Font* f : fonts)
        if (provides(f, cp)) return f;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, cp);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    TTF_Font* found = nullptr;
    for (int i = 0; sorted && i < sorted->nfont && !found && i < 8; ++i) {
        FcCharSet* has = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
            !FcCharSetHasChar(has, cp))
            continue;
        FcChar8* file = nullptr;
        int faceIndex = 0;
        if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &faceIndex);
        TTF_Font* font = openFile(reinterpret_cast<const char*>(file), faceIndex);
        if (provides(font, cp)) found = font;
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    return found;
}

TextCache::TextCache(SDL_Renderer* r, FontSet& f) : renderer(r), fonts(f) {}

TextCache::~TextCache() {
    clear();
}

void TextCache::clear() {
    for (auto& entry : order)
        if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
    order.clear();
    index.clear();
}

// The first count characters of text in runs of one font each.
std::vector<TextCache::Run> TextCache::runs(const std::u32string& text, size_t count) {
    std::vector<Run> out;
    TTF_Font* previous = nullptr;
    for (size_t i = 0; i < count && i < text.size(); ++i) {
        char32_t cp = text[i];
        TTF_Font* font = nullptr;
        if (combining(cp) && provides(previous, cp))
            font = previous;
        else
            font = fonts.fontFor(cp);
        if (!font) {
            font = fonts.main();
            cp = provides(font, kBox) ? kBox : U'?';
        }
        // Marks and blanks stay in the run they stand in.
        bool rtl = out.empty() ? rightToLeft(cp) : out.back().rightToLeft;
        if (!combining(cp) && cp != U' ') rtl = rightToLeft(cp);
        if (out.empty() || out.back().font != font || out.back().rightToLeft != rtl)
            out.push_back({font, rtl, std::string()});
        unicode::appendUtf8(cp, &out.back().utf8);
        previous = font;
    }
    return out;
}

int TextCache::measure(const std::vector<Run>& parts) {
    int total = 0;
    for (const Run& run : parts) {
        int w = 0, h = 0;
        prepare(run.font, run.rightToLeft);
        if (TTF_SizeUTF8(run.font, run.utf8.c_str(), &w, &h) == 0) total += w;
    }
    return total;
}

// The runs side by side on one transparent surface, on the main font's baseline.
TextCache::Line TextCache::render(const std::vector<Run>& parts, SDL_Color colour) {
    Line line;
    std::vector<SDL_Surface*> pieces;
    int width = 0;
    int height = fonts.lineHeight();
    int ascent = fonts.ascent();
    for (const Run& run : parts) {
        prepare(run.font, run.rightToLeft);
        SDL_Surface* s = TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), colour);
        pieces.push_back(s);
        if (s) width += s->w;
    }
    if (width > 0 && height > 0) {
        SDL_Surface* whole =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (whole) {
            SDL_FillRect(whole, nullptr,
                         SDL_MapRGBA(whole->format, colour.r, colour.g, colour.b, 0));
            int x = 0;
            for (size_t i = 0; i < pieces.size(); ++i) {
                SDL_Surface* s = pieces[i];
                if (!s) continue;
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                SDL_Rect at = {x, ascent - TTF_FontAscent(parts[i].font), s->w, s->h};
                SDL_BlitSurface(s, nullptr, whole, &at);
                x += s->w;
            }
            line.texture = SDL_CreateTextureFromSurface(renderer, whole);
            if (line.texture) SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
            line.width = width;
            line.height = height;
            SDL_FreeSurface(whole);
        }
    }
    for (SDL_Surface* s : pieces)
        if (s) SDL_FreeSurface(s);
    return line;
}

int TextCache::width(const QString& text) {
    std::u32string shown = shownText(text);
    return measure(runs(shown, shown.size()));
}

const TextCache::Line& TextCache::line(const QString& text, int maxWidth, SDL_Color colour) {
    std::string key = text.utf8();
    key += '\0';
    key += std::to_string(maxWidth);
    key += {'\0', static_cast<char>(colour.r), static_cast<char>(colour.g),
            static_cast<char>(colour.b)};
    auto found = index.find(key);
    if (found != index.end()) {
        order.splice(order.begin(), order, found->second);
        return found->second->second;
    }
    std::u32string shown = shownText(text);
    std::vector<Run> parts = runs(shown, shown.size());
    if (maxWidth > 0 && measure(parts) > maxWidth) {
        // The longest start that leaves room for the ellipsis, found by halving.
        std::u32string dots(1, kEllipsis);
        int dotsWidth = measure(runs(dots, 1));
        size_t low = 0, high = shown.size();
        while (low < high) {
            size_t mid = (low + high + 1) / 2;
            if (measure(runs(shown, mid)) + dotsWidth <= maxWidth)
                low = mid;
            else
                high = mid - 1;
        }
        // A mark is not left without its base, nor a base without its marks.
        while (low > 0 && low < shown.size() && combining(shown[low])) --low;
        std::u32string cut = shown.substr(0, low) + dots;
        parts = runs(cut, cut.size());
    }
    Line line = render(parts, colour);
    order.emplace_front(key, line);
    index[key] = order.begin();
    while (order.size() > kCachedLines) {
        if (order.back().second.texture) SDL_DestroyTexture(order.back().second.texture);
        index.erase(order.back().first);
        order.pop_back();
    }
    return order.front().second;
}

}  // namespace graphical

#if defined(OMBRIVANE_SANITIZE)
// The libraries under this backend keep a few blocks for the life of the process:
// fontconfig's parsed configuration and the D-Bus connection SDL opens. They are theirs,
// not ours, and would hide our own leaks among them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
