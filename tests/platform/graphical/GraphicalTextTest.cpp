/*
 * Checks how text is made fit to show and how rendered lines are cached. A plain table test
 * compares the code points of cleaned text with the expected ones. The fixture tests render
 * through a software renderer onto a memory surface, so real fonts are needed but no window. They
 * judge a line by its texture pointer and pixel width, measured against the cache's own width for
 * a reference string, and not by its pixels.
 */
#include "GraphicalText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
        ASSERT_EQ(TTF_Init(), 0);
        std::string error;
        fonts = std::make_unique<graphical::FontSet>();
        ASSERT_TRUE(fonts->open(18, error)) << error;
        surface = SDL_CreateRGBSurfaceWithFormat(0, 480, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        cache = std::make_unique<graphical::TextCache>(renderer, *fonts);
    }
    // Runs in reverse order of SetUp, because the cache was built on the renderer and the fonts,
    // the renderer draws into the surface, and fonts must be closed before TTF_Quit.
    void TearDown() override {
        cache.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        fonts.reset();
        TTF_Quit();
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

TEST_F(TextCacheTest, EveryCharacterDrawsAndAMissingGlyphIsABox) {
    // A private-use character no font has takes the box's place and width.
    int box = cache->width(utf8("\xe2\x96\xa1"));
    // Without this, two widths of zero would match below and prove nothing.
    ASSERT_GT(box, 0);
    EXPECT_EQ(cache->width(utf8("\xf3\xb0\x80\x80")), box);
    for (const char* text :
         {"日本語", "مرحبا", "e\xcc\x81t\xc3\xa9", "\xf0\x9f\x8e\xb5 x", "\xff"}) {
        const graphical::TextCache::Line& line = cache->line(utf8(text), 400);
        EXPECT_NE(line.texture, nullptr) << text;
        EXPECT_GT(line.width, 0) << text;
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
