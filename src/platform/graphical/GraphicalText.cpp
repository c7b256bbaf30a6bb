// The window's text: fonts, Pango layout of each line, and its texture cache.
#include "GraphicalText.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "Unicode.h"
#include "VisibleText.h"

namespace graphical {

namespace {

// Lines kept as textures; a screenful is a few dozen, so this holds many screens.
constexpr size_t kCachedLines = 2048;
// Widths kept for labels and wrapping; dropped whole when full, as they are cheap to redo.
constexpr size_t kCachedWidths = 4096;

bool drawable(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
    // A direction override or an invisible mark could make one name pass for another.
    if (platform::isInvisibleFormat(cp)) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if ((cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF)) return false;
    return cp <= 0x10FFFF;
}

int pixels(int pangoUnits) {
    return PANGO_PIXELS_CEIL(pangoUnits);
}

QString fromUtf8(const std::string& s, size_t from, size_t count) {
    return QString::fromUtf8(s.c_str() + from, static_cast<int>(count));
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
    if (description) pango_font_description_free(description);
    if (pango) g_object_unref(pango);
    if (map) g_object_unref(map);
}

bool FontSet::open(int pixelSize, std::string& error) {
    map = pango_cairo_font_map_new();
    if (!map) {
        error = "no font: the font map cannot be set up";
        return false;
    }
    pango = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(pango, options);
    cairo_font_options_destroy(options);
    description = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(description, std::max(1, pixelSize) * PANGO_SCALE);
    PangoFont* main = pango_context_load_font(pango, description);
    if (!main) {
        error = "no font: fontconfig finds no font to draw text with (install fonts-dejavu-core)";
        return false;
    }
    // The main font's own line, so that a row of Latin names is as tall as before and a
    // taller fallback font does not move the baseline from row to row.
    PangoFontMetrics* metrics = pango_font_get_metrics(main, nullptr);
    baseline = pixels(pango_font_metrics_get_ascent(metrics));
    height = baseline + pixels(pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    g_object_unref(main);
    if (height <= 0) {
        error = "no font: the main font has no height";
        return false;
    }
    return true;
}

TextCache::TextCache(SDL_Renderer* r, FontSet& f) : renderer(r), fonts(f) {
    layout = pango_layout_new(fonts.context());
    pango_layout_set_font_description(layout, fonts.font());
    pango_layout_set_single_paragraph_mode(layout, TRUE);
}

TextCache::~TextCache() {
    clear();
    g_object_unref(layout);
}

void TextCache::clear() {
    for (auto& entry : order)
        if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
    order.clear();
    index.clear();
    widths.clear();
}

void TextCache::layOut(const std::string& shownUtf8, int maxWidth) {
    // Plain text, never markup: a name is only ever characters.
    pango_layout_set_text(layout, shownUtf8.c_str(), static_cast<int>(shownUtf8.size()));
    pango_layout_set_width(layout, maxWidth > 0 ? maxWidth * PANGO_SCALE : -1);
    pango_layout_set_ellipsize(layout, maxWidth > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
}

// The laid-out line on a transparent surface: its logical width, the rows where it has ink
// (within a quarter of the main font's line above and below that line: the rest would
// reach into the next row), the baseline where the main font puts it. Only rows with ink
// are kept, so a copy blends no more pixels than the text has.
TextCache::Line TextCache::render(SDL_Color colour, const SDL_Color* background) {
    Line line;
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const int box = fonts.lineHeight();
    const int margin = box / 4;
    // Where the layout's top lies in the line box, its baseline on the main font's.
    const int layoutTop = fonts.ascent() - pixels(pango_layout_get_baseline(layout));
    const int top = std::max(-margin, layoutTop + ink.y);
    const int bottom = std::min(box + margin, layoutTop + ink.y + ink.height);
    const int width = logical.width;
    const int height = bottom - top;
    if (width <= 0 || height <= 0) return line;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return line;
    SDL_FillRect(
        surface, nullptr,
        background ? SDL_MapRGBA(surface->format, background->r, background->g, background->b, 255)
                   : 0);
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                                            CAIRO_FORMAT_ARGB32, width, height, surface->pitch);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    cairo_move_to(cr, -logical.x, layoutTop - top);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    // Cairo leaves colour multiplied by alpha; SDL blends colour as it is.
    for (int y = 0; y < (background ? 0 : height); ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<unsigned char*>(surface->pixels) +
                                              y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            Uint32 p = row[x];
            Uint32 a = p >> 24;
            if (a == 0 || a == 255) continue;
            Uint32 r = std::min<Uint32>(255, ((p >> 16) & 0xFF) * 255 / a);
            Uint32 g = std::min<Uint32>(255, ((p >> 8) & 0xFF) * 255 / a);
            Uint32 b = std::min<Uint32>(255, (p & 0xFF) * 255 / a);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    line.texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (line.texture)
        SDL_SetTextureBlendMode(line.texture,
                                background ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    line.width = width;
    line.height = height;
    line.top = top;
    line.box = box;
    SDL_FreeSurface(surface);
    return line;
}

int TextCache::width(const QString& text) {
    std::string shown = utf8Of(shownText(text));
    auto found = widths.find(shown);
    if (found != widths.end()) return found->second;
    layOut(shown, 0);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    if (widths.size() >= kCachedWidths) widths.clear();
    widths.emplace(shown, logical.width);
    return logical.width;
}

std::vector<QString> TextCache::wrap(const QString& text, int width) {
    std::vector<QString> lines;
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_width(layout, std::max(1, width) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    for (int start = 0;;) {
        int end = text.find(QChar('\n'), start);
        std::string shown = utf8Of(shownText(text.mid(start, end < 0 ? -1 : end - start)));
        pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
        for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
            auto* piece = static_cast<PangoLayoutLine*>(l->data);
            size_t from = static_cast<size_t>(piece->start_index);
            size_t count = static_cast<size_t>(piece->length);
            // The blank a line was broken at belongs to neither line on screen.
            while (count > 0 && shown[from + count - 1] == ' ') --count;
            lines.push_back(fromUtf8(shown, from, count));
        }
        if (end < 0) break;
        start = end + 1;
    }
    return lines;
}

const TextCache::Line& TextCache::line(const QString& text, int maxWidth, SDL_Color colour,
                                       const SDL_Color* background) {
    std::string key = text.utf8();
    key += '\0';
    key += std::to_string(maxWidth);
    key += {'\0', static_cast<char>(colour.r), static_cast<char>(colour.g),
            static_cast<char>(colour.b)};
    if (background)
        key += {'\1', static_cast<char>(background->r), static_cast<char>(background->g),
                static_cast<char>(background->b)};
    auto found = index.find(key);
    if (found != index.end()) {
        order.splice(order.begin(), order, found->second);
        return found->second->second;
    }
    layOut(utf8Of(shownText(text)), maxWidth);
    Line line = render(colour, background);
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
// fontconfig's parsed configuration, the type system and caches of GLib and Pango, the
// D-Bus connection SDL opens. They are theirs, not ours, and would hide our own leaks
// among them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\nleak:libcairo.so\nleak:libharfbuzz.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
