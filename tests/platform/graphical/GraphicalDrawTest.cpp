// The window's painting into a software surface, and clicks found from its Layout.
#include "GraphicalDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DisplayScale.h"
#include "QEvent.h"
#include "SceneBuilder.h"
#include "VideoFrame.h"
#include "ZGlobal.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZPopup.h"
#include "ZSoftKey.h"
#include "support/MainWindow.h"

namespace {

// The tests take their expected centres and edges from this size, and its 640 rows of pixels leave
// the list too short for the fixture's 40 entries, which the scrolling checks need.
constexpr int kWidth = 480;
constexpr int kHeight = 640;

// The window as the program builds it, painted by a software renderer into a surface.
class PainterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        fonts = std::make_unique<graphical::FontSet>();
        ASSERT_TRUE(fonts->open(18, error)) << error;
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        painter = std::make_unique<graphical::Painter>(renderer, *fonts);

        shown = std::make_unique<testsupport::MainWindow>(40);
        window = shown->main.get();
        list = shown->list;
        menu = new ZOptionsMenu(ZGlobal::getContentR(false), window, nullptr, 0, 55);
        menu->insertItem(QString("CPU speed"), nullptr, nullptr, nullptr, true, false, false, 0, -1,
                         false);
        menu->insertItem(QString("About"), nullptr, nullptr, nullptr, true, false, false, 1, -1,
                         false);
    }
    void TearDown() override {
        shown.reset();
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        fonts.reset();
    }

    // Collects what lies over the window, the menu first if it is open and then the given popups,
    // and paints one frame. A menu has to be opened before the call to be in the frame.
    graphical::Layout paint(const std::vector<ZPopup*>* popups = nullptr) {
        std::vector<QWidget*> modals;
        if (menu->isOpen()) modals.push_back(menu);
        if (popups) modals.insert(modals.end(), popups->begin(), popups->end());
        return painter->paint(buildScene(window, modals), kWidth, kHeight);
    }
    Uint32 pixel(int x, int y) const {
        // The pitch is in bytes, so it is divided by 4 to count pixels. At 480 pixels a row it is
        // at least 1920 bytes, and it may be more if rows are padded, so kWidth would not do in
        // its place.
        return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
    // A point in the right part of a row, where no text reaches and left of the bar that
    // says where the rows are.
    Uint32 rowColour(const graphical::Layout& l, int row) const {
        // Subtracting top turns a row's number in the list into its place on the screen. The row
        // has to be in view, or the point falls outside the list area.
        int y = l.listArea.y + (row - l.top) * l.rowHeight + l.rowHeight / 2;
        return pixel(kWidth * 3 / 4, y);
    }
    static SDL_Point centre(const SDL_Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    std::unique_ptr<graphical::FontSet> fonts;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<graphical::Painter> painter;
    std::unique_ptr<testsupport::MainWindow> shown;
    ZKbMainWidget* window = nullptr;
    ZListBox* list = nullptr;
    ZOptionsMenu* menu = nullptr;
};

TEST_F(PainterTest, TheHighlightFollowsTheCurrentRow) {
    graphical::Layout l = paint();
    ASSERT_TRUE(l.listShown);
    // Row 0 is current at the start, so its colour serves as the reference and the test needs no
    // fixed colour value.
    Uint32 highlight = rowColour(l, 0);
    EXPECT_NE(rowColour(l, 1), highlight);
    list->setCurrentItem(1);
    l = paint();
    EXPECT_EQ(rowColour(l, 1), highlight);
    EXPECT_NE(rowColour(l, 0), highlight);
    // The list learns how many rows fit between the title and the soft keys.
    EXPECT_EQ(list->visibleRows(), l.listArea.h / l.rowHeight);
    EXPECT_GT(list->visibleRows(), 5);
    EXPECT_LE(l.listArea.y + l.listArea.h, l.leftKey.y);
    // Far down, the view follows.
    list->setCurrentItem(39);
    l = paint();
    // Row 39 is the last of 40, so it must sit at the bottom of the view. If 12 rows fit, the
    // first one shown is 28.
    EXPECT_EQ(l.top, 40 - list->visibleRows());
    EXPECT_EQ(rowColour(l, 39), highlight);
}

TEST_F(PainterTest, ClicksFindTheRowKeyOrEntryUnderThem) {
    graphical::Layout l = paint();
    // This counts from the first row on screen, which is right only while the list is unscrolled,
    // as it is throughout this test.
    auto rowY = [&](int row) { return l.listArea.y + row * l.rowHeight + l.rowHeight / 2; };
    struct Case {
        SDL_Point at;
        graphical::Click::Kind kind;
        int value;
    };
    // Only a row carries a number here, and the other kinds give 0. The right key is hit 5 pixels
    // from the window's edge to show that it reaches that far and does not end with its label.
    const Case browsing[] = {
        {{100, rowY(0)}, graphical::Click::Row, 0},
        {{10, rowY(3)}, graphical::Click::Row, 3},
        {centre(l.leftKey), graphical::Click::LeftKey, 0},
        {{kWidth - 5, centre(l.rightKey).y}, graphical::Click::RightKey, 0},
        {{kWidth / 2, 5}, graphical::Click::Nothing, 0},  // the title
    };
    for (const Case& c : browsing) {
        graphical::Click click = graphical::hitTest(l, c.at.x, c.at.y);
        EXPECT_EQ(click.kind, c.kind) << c.at.x << "," << c.at.y;
        EXPECT_EQ(click.value, c.value) << c.at.x << "," << c.at.y;
    }

    menu->popup();
    l = paint();
    ASSERT_TRUE(l.menuOpen);
    ASSERT_EQ(l.menuEntries.size(), 2u);
    // Above the left soft key.
    EXPECT_LE(l.menuBox.y + l.menuBox.h, l.leftKey.y);
    EXPECT_LT(l.menuBox.x, kWidth / 2);
    // With the menu open the same places mean something else: a row, and even the right soft key,
    // now counts as outside the menu.
    const Case withMenu[] = {
        {centre(l.menuEntries[1].first), graphical::Click::MenuEntry, 1},
        {centre(l.menuEntries[0].first), graphical::Click::MenuEntry, 0},
        {{kWidth - 5, rowY(0)}, graphical::Click::OutsideMenu, 0},
        {centre(l.rightKey), graphical::Click::OutsideMenu, 0},
    };
    for (const Case& c : withMenu) {
        graphical::Click click = graphical::hitTest(l, c.at.x, c.at.y);
        EXPECT_EQ(click.kind, c.kind) << c.at.x << "," << c.at.y;
        EXPECT_EQ(click.value, c.value) << c.at.x << "," << c.at.y;
    }
    menu->close();
}

TEST_F(PainterTest, AFingerMovesTheRowsByPixelsWithinTheListsEnds) {
    graphical::Layout l = paint();
    const int fit = list->visibleRows();
    list->scrollBy(5);
    graphical::Layout whole = paint();
    ASSERT_EQ(whole.top, 5);
    EXPECT_EQ(whole.offset, 0);
    EXPECT_EQ(whole.maxTop, 40 - fit);
    const Uint32 highlight = pixel(kWidth * 3 / 4, whole.listArea.y + 1);  // row 5 is current
    struct Case {
        const char* what;
        graphical::ListOffset finger;
        int top;
        int offset;
    };
    const Case cases[] = {
        {"a finger ten pixels into the first row", {5, 10}, 5, 10},
        {"a finger on a first row the list has left", {4, 10}, 5, 0},
        {"no further than the end", {40 - fit, 10}, 40 - fit, 0},
    };
    for (const Case& c : cases) {
        list->scrollBy(c.top - list->topItem());
        painter->setListOffset(c.finger);
        l = paint();
        EXPECT_EQ(l.top, c.top) << c.what;
        EXPECT_EQ(l.offset, c.offset) << c.what;
        // A click finds the row drawn under it; the thumb moves with every pixel.
        const int firstFoot = l.listArea.y + l.rowHeight - l.offset;
        EXPECT_EQ(graphical::hitTest(l, 100, firstFoot - 1).value, c.top) << c.what;
        EXPECT_EQ(graphical::hitTest(l, 100, firstFoot).value, c.top + 1) << c.what;
        EXPECT_GT(l.thumb.h, 0) << c.what;
        EXPECT_GE(l.thumbGrip.h, l.thumb.h) << c.what;
        if (c.offset) {
            EXPECT_EQ(pixel(kWidth * 3 / 4, firstFoot - 2), highlight) << c.what;
            EXPECT_NE(pixel(kWidth * 3 / 4, firstFoot + 2), highlight) << c.what;
            EXPECT_GT(l.thumb.y, whole.thumb.y) << c.what;
        }
    }
    painter->setListOffset({});
}

TEST_F(PainterTest, TheTitleBarLeadsBackWhenTheFolderHasAParent) {
    for (const char* folder : {"/music/album", "/", ""}) {
        window->setFolderLine(QString(folder));
        graphical::Layout l = paint();
        const bool back = std::string(folder).size() > 1;
        EXPECT_EQ(l.backKey.w > 0, back) << folder;
        EXPECT_EQ(graphical::hitTest(l, 5, 5).kind,
                  back ? graphical::Click::Back : graphical::Click::Nothing)
            << folder;
        // The way back is a fingertip's target, as every control is.
        if (back) {
            EXPECT_GE(l.backKey.h, graphical::touchTargetPixels(1)) << folder;
        }
    }
}

TEST_F(PainterTest, DialogsAreCentredWithTheirChoices) {
    ZSingleSelectDlg select(QString("CPU speed"), QString(""), window, nullptr, true, 0, 0);
    select.addItemsList(QStringList{QString("Normal"), QString("High")});
    ZMessageDlg about(QString("About"),
                      QString("Line one\nLine two, long enough to wrap on a "
                              "phone-sized window at this size of type"),
                      0, 0, window, nullptr, true, 0);
    // The dialogs are painted one at a time, each alone over the window, since a frame's Layout
    // has room for a single dialog box.
    for (ZPopup* popup : std::vector<ZPopup*>{&select, &about}) {
        std::vector<ZPopup*> popups{popup};
        graphical::Layout l = paint(&popups);
        ASSERT_TRUE(l.dialogOpen);
        SDL_Point c = centre(l.dialogBox);
        // The tolerance of 2 pixels allows for the halves lost when odd sizes are divided as
        // integers.
        EXPECT_NEAR(c.x, kWidth / 2, 2);
        EXPECT_NEAR(c.y, kHeight / 2, 2);
        EXPECT_LE(l.dialogBox.w, kWidth);
        if (popup == &select) {
            ASSERT_EQ(l.choices.size(), 2u);
            graphical::Click click =
                graphical::hitTest(l, centre(l.choices[1]).x, centre(l.choices[1]).y);
            EXPECT_EQ(click.kind, graphical::Click::Choice);
            EXPECT_EQ(click.value, 1);
        } else {
            // A message has nothing to choose, so a tap in its middle lands on the dialog itself
            // and must not be taken for a tap beside it.
            EXPECT_TRUE(l.choices.empty());
            EXPECT_EQ(graphical::hitTest(l, c.x, c.y).kind, graphical::Click::Dialog);
        }
        // Rows behind a dialog take no clicks: a tap beside the dialog closes it as Escape.
        EXPECT_EQ(graphical::hitTest(l, 5, l.listArea.y + 5).kind, graphical::Click::OutsideDialog);
    }
}

TEST_F(PainterTest, FullScreenGivesTheBodyTheWholeWindow) {
    list->hide();
    window->setFullScreenMode(true, false);
    graphical::Layout l = paint();
    EXPECT_FALSE(l.listShown);
    EXPECT_EQ(l.leftKey.w, 0);
    // Without controls on show, a tap anywhere is a tap on the playing screen.
    EXPECT_EQ(graphical::hitTest(l, kWidth / 2, kHeight - 5).kind, graphical::Click::Playing);
    // The playback keys are shown on black: the top corner is black.
    EXPECT_EQ(pixel(2, 2) & 0xFFFFFF, 0u);
}

TEST_F(PainterTest, ThePlayingScreensControlsPressTheirKeysAndThePictureKeepsItsArea) {
    list->hide();
    window->setFullScreenMode(true, false);
    window->setStatusLines({QString("clip.avi"), QString("320x240"), QString("playing")});
    std::vector<ZKeyHelpLine> buttons;
    for (int code : {int(Qt::Key_F28), int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_F29),
                     int(Qt::Key_Next), int(Qt::Key_Prior), int(Qt::Key_F1)})
        buttons.push_back({code, QString("b")});
    window->setPlayingControls(buttons, {Qt::Key_F26, QString("Pause")},
                               {Qt::Key_F2, QString("Stop")});
    for (bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "a picture" : "a sound");
        window->setPictureShown(picture);
        graphical::Layout hidden = painter->paint(buildScene(window, {}), kWidth, kHeight, false);
        EXPECT_TRUE(hidden.controls.empty());
        graphical::Layout shown = painter->paint(buildScene(window, {}), kWidth, kHeight, true);
        ASSERT_EQ(shown.controls.size(), buttons.size() + 2);
        // Every control is at least a fingertip tall, and presses its key.
        std::vector<int> codes;
        for (const auto& c : shown.controls) {
            EXPECT_GE(c.first.h, graphical::touchTargetPixels(1));
            SDL_Point at = centre(c.first);
            graphical::Click click = graphical::hitTest(shown, at.x, at.y);
            EXPECT_EQ(click.kind, graphical::Click::Control);
            codes.push_back(click.value);
        }
        EXPECT_EQ(codes.back(), Qt::Key_F2);
        EXPECT_EQ(codes[codes.size() - 2], Qt::Key_F26);
        EXPECT_EQ(codes.front(), Qt::Key_F28);
        // The soft keys are at the bottom, the right one stops.
        EXPECT_EQ(graphical::hitTest(shown, kWidth - 5, kHeight - 5).value, Qt::Key_F2);
        EXPECT_EQ(graphical::hitTest(shown, 5, kHeight - 5).value, Qt::Key_F26);
        // Without a known length there is no seek bar; with one, a tap on it is a point of
        // the file, and it lies clear of the controls.
        EXPECT_EQ(shown.seekBar.w, 0);
        window->setPlayingTime(QString("0:15 / 1:00"), 15, 60);
        graphical::Layout bar = painter->paint(buildScene(window, {}), kWidth, kHeight, true);
        window->setPlayingTime(QString(), -1, -1);
        ASSERT_GT(bar.seekBar.w, kWidth / 2);
        EXPECT_GE(bar.seekGrip.h, graphical::touchTargetPixels(1));
        const int y = bar.seekBar.y + bar.seekBar.h / 2;
        for (const auto& [x, want] : {std::pair<int, int>{bar.seekBar.x, 0},
                                      {bar.seekBar.x + bar.seekBar.w / 4, 250},
                                      {bar.seekBar.x + bar.seekBar.w, 1000},
                                      {kWidth - 1, 1000}}) {
            graphical::Click click = graphical::hitTest(bar, x, y);
            EXPECT_EQ(click.kind, graphical::Click::SeekBar) << x;
            EXPECT_NEAR(click.value, want, 10) << x;
        }
        for (const auto& c : bar.controls)
            EXPECT_FALSE(SDL_HasIntersection(&c.first, &bar.seekBar));
        if (picture) {
            // The picture's area ends above the status strip and stays where it is when the
            // controls show: they lie over it.
            EXPECT_EQ(hidden.pictureArea.y, 0);
            EXPECT_EQ(hidden.pictureArea.w, kWidth);
            EXPECT_GT(hidden.pictureArea.h, kHeight / 2);
            EXPECT_TRUE(SDL_RectEquals(&shown.pictureArea, &hidden.pictureArea));
            int controlsTop = kHeight;
            for (const auto& c : shown.controls) controlsTop = std::min(controlsTop, c.first.y);
            EXPECT_LT(controlsTop, shown.pictureArea.y + shown.pictureArea.h);
        } else {
            EXPECT_EQ(shown.pictureArea.h, 0);
            EXPECT_EQ(hidden.pictureArea.h, 0);
        }
    }
}

// A frame of width by height, its samples aspect wide, in one colour with a band of another
// along its top, so that the way up shows on screen.
std::shared_ptr<VideoFrame> bandedFrame(int width, int height, int aspectN, int aspectD) {
    auto f = std::make_shared<VideoFrame>();
    f->width = width;
    f->height = height;
    f->aspectNumerator = aspectN;
    f->aspectDenominator = aspectD;
    f->sequence = 1;
    f->pixels.assign(VideoFrame::bytesFor(width, height), 128);
    // Grey below, white in the top eighth (the chroma planes stay neutral).
    std::fill(f->pixels.begin(), f->pixels.begin() + width * height, 128);
    std::fill(f->pixels.begin(), f->pixels.begin() + width * (height / 8), 235);
    return f;
}

// The player's frame fills its area in the shape it is shown at: its samples' shape applied,
// turned upright; the controls coming and going leave nothing of themselves behind.
TEST_F(PainterTest, TheFrameFitsItsAreaByItsDisplayAspectAndTurn) {
    list->hide();
    window->setFullScreenMode(true, false);
    window->setStatusLines({QString("clip"), QString("playing")});
    window->setPlayingControls({{Qt::Key_Left, QString("b")}}, {Qt::Key_F26, QString("Pause")},
                               {Qt::Key_F2, QString("Stop")});
    window->setPictureShown(true);
    struct Case {
        int width, height, aspectN, aspectD, turns;
        double shape;   // the picture's width over its height on screen
        char bandSide;  // where its top band shows: t, r, b or l
    };
    const Case cases[] = {
        {640, 480, 1, 1, 0, 4.0 / 3, 't'},
        {320, 180, 1, 1, 0, 16.0 / 9, 't'},    // smaller than the area: scaled up
        {720, 576, 64, 45, 0, 16.0 / 9, 't'},  // anamorphic PAL
        {720, 576, 16, 15, 0, 4.0 / 3, 't'},
        {1920, 1080, 1, 1, 1, 9.0 / 16, 'r'},  // a phone's portrait clip
        {1920, 1080, 1, 1, 2, 16.0 / 9, 'b'},
        {1920, 1080, 1, 1, 3, 9.0 / 16, 'l'},
        {400, 1200, 1, 1, 0, 1.0 / 3, 't'},
    };
    auto isPicture = [this](int x, int y) { return (pixel(x, y) & 0xff) > 60; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " turned " +
                     std::to_string(c.turns));
        window->setPictureFrame(bandedFrame(c.width, c.height, c.aspectN, c.aspectD));
        window->setPictureTurns(c.turns);
        // First with the controls over it, then without them.
        painter->paint(buildScene(window, {}), kWidth, kHeight, true);
        graphical::Layout l = painter->paint(buildScene(window, {}), kWidth, kHeight, false);
        const SDL_Rect& a = l.pictureArea;
        // The picture's bounds, by colour, along the lines through the area's centre.
        int cx = a.x + a.w / 2, cy = a.y + a.h / 2;
        int left = cx, right = cx, top = cy, bottom = cy;
        while (left > a.x && isPicture(left - 1, cy)) --left;
        while (right < a.x + a.w - 1 && isPicture(right + 1, cy)) ++right;
        while (top > a.y && isPicture(cx, top - 1)) --top;
        while (bottom < a.y + a.h - 1 && isPicture(cx, bottom + 1)) ++bottom;
        int w = right - left + 1, h = bottom - top + 1;
        // A turned picture may lose a pixel to rounding at an edge.
        EXPECT_TRUE(w >= a.w - 2 || h >= a.h - 2) << w << "x" << h << " in " << a.w << "x" << a.h;
        EXPECT_NEAR(static_cast<double>(w) / h, c.shape, 0.02) << w << "x" << h;
        EXPECT_LE(std::abs((left + right) / 2 - cx), 1);
        EXPECT_LE(std::abs((top + bottom) / 2 - cy), 1);
        // The band: the brightest of the four edges.
        auto bright = [this](int x, int y) { return static_cast<int>(pixel(x, y) & 0xff) > 200; };
        std::string sides;
        if (bright(cx, top + 2)) sides += 't';
        if (bright(right - 2, cy)) sides += 'r';
        if (bright(cx, bottom - 2)) sides += 'b';
        if (bright(left + 2, cy)) sides += 'l';
        EXPECT_EQ(sides, std::string(1, c.bandSide));
        // The controls shown a moment ago left nothing behind: the picture reaches its
        // bottom edge beneath where they were.
        EXPECT_TRUE(l.controls.empty());
        EXPECT_TRUE(isPicture(cx, bottom - 1));
    }
}

TEST_F(PainterTest, RowsAndBarsAreAFingertipTallAtEveryScale) {
    for (double scale : {1.0, 2.0}) {
        // The second painter shares the renderer and the fonts, which are not opened again at a
        // larger size, and the window stays 480 by 640. What differs between the rounds is the
        // scale alone.
        graphical::Painter scaled(renderer, *fonts, scale);
        graphical::Layout l = scaled.paint(buildScene(window, {}), kWidth, kHeight);
        EXPECT_GE(l.rowHeight, graphical::touchTargetPixels(scale)) << scale;
        EXPECT_GE(l.leftKey.h, graphical::touchTargetPixels(scale)) << scale;
    }
}

}  // namespace
