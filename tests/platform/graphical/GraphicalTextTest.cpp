// The window's text: replacement characters, cutting, shaping and fallback fonts.
#include "GraphicalText.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

QString utf8(const std::string& s) {
    return QString::fromUtf8(s.c_str(), static_cast<int>(s.size()));
}

TEST(GraphicalTextTest, WhatCannotBeShownBecomesTheReplacementCharacter) {
    struct Case {
        QString text;
        std::u32string shown;
    };
    const Case cases[] = {
        {utf8("song.mp3"), U"song.mp3"},
        {utf8("tab\there"), U"tab\uFFFDhere"},
        {utf8("bad\xff\xfe"), U"bad\uFFFD\uFFFD"},  // bytes that were not UTF-8
        {utf8("\xf0\x9f\x8e\xb5"), U"\U0001F3B5"},  // a pair of surrogates is one character
        {utf8("e\xcc\x81"), U"e\u0301"},            // combining marks stay
        {utf8("\xef\xbf\xbe"), U"\uFFFD"},          // a non-character
        // Direction controls and invisible marks could disguise a name.
        {utf8("evil\u202Egpj.exe"), U"evil\uFFFDgpj.exe"},
        {utf8("\u2067a\u2069\u200Fb"), U"\uFFFDa\uFFFD\uFFFDb"},
    };
    for (const Case& c : cases) EXPECT_EQ(graphical::shownText(c.text), c.shown) << c.text.utf8();
}

// Text rendered without a display: a software renderer on a surface.
class TextCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        fonts = std::make_unique<graphical::FontSet>();
        ASSERT_TRUE(fonts->open(18, error)) << error;
        surface = SDL_CreateRGBSurfaceWithFormat(0, 480, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        cache = std::make_unique<graphical::TextCache>(renderer, *fonts);
    }
    void TearDown() override {
        cache.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        fonts.reset();
    }

    std::unique_ptr<graphical::FontSet> fonts;
    // A fatal failure in SetUp skips the test body but not TearDown, so these pointers start as
    // null.
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<graphical::TextCache> cache;
};

TEST_F(TextCacheTest, LongNamesAreCutToTheWidthWithAnEllipsis) {
    QString name = utf8(std::string(200, 'W') + ".mp3");
    for (int width : {40, 120, 300}) {
        const graphical::TextCache::Line& line = cache->line(name, width);
        ASSERT_NE(line.texture, nullptr);
        EXPECT_LE(line.width, width);
        // The cut may waste less than two Ws. If "WW" took 34 pixels, a limit of 120 would accept
        // 87 to 120.
        EXPECT_GT(line.width, width - cache->width(utf8("WW")));
    }
    // Short text is not cut.
    EXPECT_EQ(cache->line(utf8("a.mp3"), 300).width, cache->width(utf8("a.mp3")));
}

// What a line drew, read back from the surface: where its ink is, and whether any of it is
// coloured (a colour emoji) rather than the grey of the text's antialiasing.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;  // inclusive; -1 without ink
    bool coloured = false;
    bool any() const { return left >= 0; }
    int height() const { return any() ? bottom - top + 1 : 0; }
};

bool fontHas(char32_t cp) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, cp);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    bool has = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    return has;
}

// The line drawn with its box's top a quarter of the box from the surface's top, where
// the text may reach: the rows read are those of every line, whatever its ink.
int rowsOf(const graphical::TextCache::Line& line) {
    return line.box + 2 * (line.box / 4);
}

Ink inkOf(SDL_Renderer* renderer, SDL_Surface* surface, const graphical::TextCache::Line& line) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect to = {0, line.box / 4 + line.top, line.width, line.height};
    if (line.texture) SDL_RenderCopy(renderer, line.texture, nullptr, &to);
    Ink ink;
    for (int y = 0; y < std::min(surface->h, rowsOf(line)); ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < std::min(surface->w, line.width); ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], surface->format, &r, &g, &b);
            int high = std::max({r, g, b}), low = std::min({r, g, b});
            if (high < 64) continue;
            if (high - low > 60) ink.coloured = true;
            if (!ink.any() || x < ink.left) ink.left = x;
            ink.right = std::max(ink.right, x);
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
        }
    }
    return ink;
}

TEST_F(TextCacheTest, EveryCharacterDrawsAndAMissingGlyphIsABox) {
    // A private-use character no font has still takes room and shows ink.
    const graphical::TextCache::Line& box = cache->line(utf8("\xf3\xb0\x80\x80"), 400);
    EXPECT_GT(box.width, 0);
    EXPECT_TRUE(inkOf(renderer, surface, box).any());
    for (const char* text :
         {"日本語", "مرحبا", "e\xcc\x81t\xc3\xa9", "\xf0\x9f\x8e\xb5 x", "\xff"}) {
        const graphical::TextCache::Line& line = cache->line(utf8(text), 400);
        EXPECT_NE(line.texture, nullptr) << text;
        EXPECT_GT(line.width, 0) << text;
    }
}

// Shaping measured: joined and conjunct forms are narrower than the letters drawn apart, a
// joined emoji sequence is one picture, and every picture keeps to the line's height.
TEST_F(TextCacheTest, ScriptsAreShapedAndEmojiKeepToTheLine) {
    struct Case {
        const char* what;
        char32_t needs;  // a character some installed font must have, else the case is skipped
        std::string whole;
        std::vector<std::string> apart;
        bool coloured;
    };
    const Case cases[] = {
        {"Arabic letters join",
         0x0628,
         "\u0628\u0628\u0628\u0628",
         {"\u0628", "\u0628", "\u0628", "\u0628"},
         false},
        {"a Devanagari conjunct", 0x0915, "\u0915\u094D\u0932", {"\u0915", "\u0932"}, false},
        {"a joined emoji is one",
         0x1F308,
         "\U0001F3F3\uFE0F\u200D\U0001F308",
         {"\U0001F3F3", "\U0001F308"},
         true},
        {"a skin tone joins its hand",
         0x1F44D,
         "\U0001F44D\U0001F3FD",
         {"\U0001F44D", "\U0001F3FD"},
         true},
    };
    int run = 0;
    for (const Case& c : cases) {
        if (!fontHas(c.needs)) continue;
        ++run;
        int apart = 0;
        for (const std::string& piece : c.apart) apart += cache->width(utf8(piece));
        EXPECT_LT(cache->width(utf8(c.whole)), apart) << c.what;
        const graphical::TextCache::Line& line = cache->line(utf8(c.whole), 400);
        Ink ink = inkOf(renderer, surface, line);
        ASSERT_TRUE(ink.any()) << c.what;
        EXPECT_EQ(ink.coloured, c.coloured) << c.what;
        EXPECT_LE(ink.height(), fonts->lineHeight() * 5 / 4) << c.what;
        // Not clipped where a line's text must stop.
        EXPECT_GT(ink.top, 0) << c.what;
        EXPECT_LT(ink.bottom, rowsOf(line) - 1) << c.what;
    }
    if (run == 0) GTEST_SKIP() << "no installed font has Arabic, Devanagari or emoji";
}

// The ellipsis of a cut line shows where its reading ends: on the right of a left-to-right
// name, on the left of a right-to-left one. Told by ink: the columns of the dots have ink
// only within the dots' own band.
TEST_F(TextCacheTest, TheEllipsisFallsWhereTheReadingEnds) {
    Ink dots = inkOf(renderer, surface, cache->line(utf8("\u2026"), 400));
    ASSERT_TRUE(dots.any());
    const int dotsWidth = dots.right - dots.left + 1;
    auto onlyDots = [&](const graphical::TextCache::Line& line, int from, int to) {
        inkOf(renderer, surface, line);
        for (int y = 0; y < rowsOf(line); ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = from; x < to; ++x) {
                Uint8 r, g, b;
                SDL_GetRGB(row[x], surface->format, &r, &g, &b);
                if (std::max({r, g, b}) >= 64 && (y < dots.top - 1 || y > dots.bottom + 1))
                    return false;
            }
        }
        return true;
    };
    struct Case {
        const char* what;
        std::string name;
        bool endsLeft;
    };
    const Case cases[] = {
        {"Latin", "Holiday video from the mountains, the whole day.mp4", false},
        {"Hebrew",
         "\u05E9\u05D9\u05E8 \u05D0\u05E8\u05D5\u05DA \u05DE\u05D0\u05D5\u05D3 "
         "\u05E9\u05DC \u05D4\u05E7\u05D9\u05E5 \u05D4\u05D6\u05D4.mp3",
         true},
        {"Arabic",
         "\u0623\u063A\u0646\u064A\u0629 \u0637\u0648\u064A\u0644\u0629 "
         "\u062C\u062F\u0627 \u0645\u0646 \u0627\u0644\u0635\u064A\u0641.mp3",
         true},
        {"Latin, then Hebrew",
         "Song \u05E9\u05D9\u05E8 \u05D0\u05E8\u05D5\u05DA "
         "\u05DE\u05D0\u05D5\u05D3 \u05E9\u05DC.mp3",
         false},
    };
    for (const Case& c : cases) {
        const int width = cache->width(utf8(c.name)) * 2 / 3;
        const graphical::TextCache::Line& line = cache->line(utf8(c.name), width);
        ASSERT_LE(line.width, width) << c.what;
        ASSERT_GT(line.width, 2 * dotsWidth) << c.what;
        Ink ink = inkOf(renderer, surface, line);
        ASSERT_TRUE(ink.any()) << c.what;
        bool left = onlyDots(line, ink.left, ink.left + dotsWidth);
        bool right = onlyDots(line, ink.right + 1 - dotsWidth, ink.right + 1);
        EXPECT_EQ(left, c.endsLeft) << c.what;
        EXPECT_EQ(right, !c.endsLeft) << c.what;
    }
}

// A cut keeps whole clusters: a cut line draws what a whole number of them with an
// ellipsis after them draws.
TEST_F(TextCacheTest, TheEllipsisNeverCutsACluster) {
    auto pixelsOf = [&](const graphical::TextCache::Line& line) {
        inkOf(renderer, surface, line);
        std::vector<Uint32> out;
        for (int y = 0; y < rowsOf(line); ++y)
            for (int x = 0; x < surface->w; ++x)
                out.push_back(x < line.width ? static_cast<const Uint32*>(
                                                   surface->pixels)[y * surface->pitch / 4 + x] &
                                                   0xFFFFFF
                                             : 0);
        return out;
    };
    struct Case {
        char32_t needs;
        std::string cluster;
    };
    const Case cases[] = {
        {0x0301, "e\u0301\u0323"},
        {0x0915, "\u0915\u094D\u0932"},
        {0x0915, "\u0915\u093F"},
        {0x1F44D, "\U0001F44D\U0001F3FD"},
    };
    for (const Case& c : cases) {
        if (!fontHas(c.needs)) continue;
        std::vector<std::vector<Uint32>> cuts;  // k whole clusters and the ellipsis
        std::string name;
        for (int k = 0; k < 12; ++k) {
            cuts.push_back(pixelsOf(cache->line(utf8(name + "\u2026"), 0)));
            name += c.cluster;
        }
        for (int k = 12; k < 30; ++k) name += c.cluster;
        const int one = cache->width(utf8(c.cluster));
        // Pixels of one cluster: a cluster cut in two would change about as many.
        size_t clusterInk = 0;
        for (Uint32 p : pixelsOf(cache->line(utf8(c.cluster), 0))) clusterInk += p != 0;
        auto differing = [](const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
            size_t n = 0;
            for (size_t i = 0; i < a.size(); ++i) {
                for (int shift : {0, 8, 16}) {
                    int d = static_cast<int>((a[i] >> shift) & 0xFF) -
                            static_cast<int>((b[i] >> shift) & 0xFF);
                    if (d > 64 || d < -64) {
                        ++n;
                        break;
                    }
                }
            }
            return n;
        };
        for (int width = cache->width(utf8("\u2026")) + one; width < 10 * one;
             width += one / 3 + 1) {
            std::vector<Uint32> cut = pixelsOf(cache->line(utf8(name), width));
            size_t best = cut.size();
            for (const std::vector<Uint32>& whole : cuts)
                best = std::min(best, differing(cut, whole));
            EXPECT_LE(best, clusterInk / 4) << c.cluster << " cut to " << width;
        }
    }
}

TEST_F(TextCacheTest, TheSameLineIsRenderedOnceAndOldLinesMakeRoom) {
    SDL_Texture* first = cache->line(utf8("again"), 200).texture;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->line(utf8("again"), 200).texture, first);
    // Another width is another line.
    EXPECT_NE(cache->line(utf8("again"), 30).texture, first);
    // These are 3000 different strings, so none can be answered by an earlier one.
    for (int i = 0; i < 3000; ++i)
        ASSERT_NE(cache->line(utf8(std::to_string(i)), 200).texture, nullptr);
    // Only non-null is asked, since the line may have been rendered anew at another address.
    EXPECT_NE(cache->line(utf8("again"), 200).texture, nullptr);
}

}  // namespace
