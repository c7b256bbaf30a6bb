// Where the window opens: inside the screen's work area at every scale, over all of it on a
// phone's screen.
#include "WindowPlace.h"

#include <gtest/gtest.h>

namespace {

// Feeds a window size and a work area to openingPlace and checks the place that comes back. The
// cases follow one rule: an area wider than the window gets it centred, with its height cut to the
// area's if need be, while an area no wider is taken whole and maximised. An empty area gives no
// place.
TEST(WindowPlaceTest, InsideTheWorkAreaAndMaximisedOnAPhone) {
    struct Case {
        const char* what;
        int w, h;
        SDL_Rect usable;
        SDL_Rect rect;
        bool maximised;
    };
    // Centring halves the room left over and adds the area's origin: (1920 - 480) / 2 = 720 and
    // (1050 - 640) / 2 = 205, which a top edge at 30 turns into 235. On the second screen x is
    // 1920 + (1280 - 480) / 2 = 2320.
    const Case cases[] = {
        {"a desktop: centred at its size",
         480,
         640,
         {0, 0, 1920, 1050},
         {720, 205, 480, 640},
         false},
        {"a desktop with a panel at the top",
         480,
         640,
         {0, 30, 1920, 1050},
         {720, 235, 480, 640},
         false},
        {"a desktop too low for scale 2: as tall as the area",
         960,
         1280,
         {0, 0, 1920, 1050},
         {480, 0, 960, 1050},
         false},
        // GDK_SCALE=2 on a phone's 720x1440: the window would have been 960 wide.
        {"a phone at scale 2: the whole area",
         960,
         1280,
         {0, 0, 720, 1440},
         {0, 0, 720, 1440},
         true},
        {"a phone's shell in points", 480, 640, {0, 0, 360, 720}, {0, 0, 360, 720}, true},
        {"exactly as wide as the window", 480, 640, {10, 20, 480, 900}, {10, 20, 480, 900}, true},
        {"a second screen to the right",
         480,
         640,
         {1920, 0, 1280, 1024},
         {2320, 192, 480, 640},
         false},
    };
    for (const Case& c : cases) {
        graphical::WindowPlace p = graphical::openingPlace(c.w, c.h, c.usable);
        EXPECT_TRUE(p.placed) << c.what;
        EXPECT_TRUE(SDL_RectEquals(&p.rect, &c.rect))
            << c.what << ": " << p.rect.x << "," << p.rect.y << " " << p.rect.w << "x" << p.rect.h;
        EXPECT_EQ(p.maximised, c.maximised) << c.what;
        // Never beyond the area.
        EXPECT_GE(p.rect.x, c.usable.x) << c.what;
        EXPECT_GE(p.rect.y, c.usable.y) << c.what;
        // The far edges are exclusive, so touching them is allowed: the window cut to 1050 high
        // ends at 0 + 1050, just where the area does.
        EXPECT_LE(p.rect.x + p.rect.w, c.usable.x + c.usable.w) << c.what;
        EXPECT_LE(p.rect.y + p.rect.h, c.usable.y + c.usable.h) << c.what;
    }
}

TEST(WindowPlaceTest, AnUnknownWorkAreaLeavesThePlaceToTheWindowSystem) {
    graphical::WindowPlace p = graphical::openingPlace(480, 640, {0, 0, 0, 0});
    EXPECT_FALSE(p.placed);
    EXPECT_FALSE(p.maximised);
    // The wanted size comes back uncut although the area is 0 by 0.
    EXPECT_EQ(p.rect.w, 480);
    EXPECT_EQ(p.rect.h, 640);
}

}  // namespace
