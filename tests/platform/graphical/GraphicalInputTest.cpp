// The window's input events and what they mean against the last frame's Layout.
#include "GraphicalInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "QEvent.h"

namespace {

// The zeroed start matters in this builder and the ones below it: SDL_Event is a union, so a field
// left unset would otherwise hold stack garbage. Timestamps and window ids stay 0 here, as the
// single-event tests don't depend on them.
SDL_Event window(Uint8 what) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
// A plain letter built this way should translate to nothing, because letters arrive separately
// through text(). The modifier sits inside keysym, which is how Shift with Left comes out as
// another key than Left alone.
SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}
// The copy stops one byte short of the array, and the zeroed event supplies the terminator. Longer
// input is cut without notice, possibly inside a UTF-8 sequence, so keep test strings short.
SDL_Event text(const char* typed) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, typed, sizeof e.text.text - 1);
    return e;
}
// A lone press is enough for the first table, whose state carries no Touch: there the click acts
// on the press itself. The gesture tests need a lift as well and build their events with finger().
SDL_Event press(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// A flipped direction means the sign of y has to be reversed before use. One notch is worth three
// rows: y -1 gives Scroll 3, while a flipped -2 counts as 2 and gives Scroll -6.
SDL_Event wheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = direction;
    return e;
}
SDL_Event quit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    return e;
}

// Turning both lists into text lets one EXPECT_EQ check number, order and content together, and a
// failure prints both sides. Only kind, code and value take part, so a field added to InputEvent
// goes unchecked until it is added here. No events give an empty string.
std::string describe(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events)
        out += std::to_string(e.kind) + ":" + std::to_string(e.code) + ":" +
               std::to_string(e.value) + " ";
    return out;
}

// A frame with forty rows of 30 pixels from y 40 (the fourth current) in room for ten, its
// position bar's thumb at the top, the way back in the title bar, the soft keys at the
// bottom, and (in the cases that say so) an open menu.
graphical::Layout browsing(int top = 0, int count = 40) {
    // Row r covers y 40 + 30r up to the next multiple: y 145 gives (145 - 40) / 30 = 3, so row 3.
    // The expected rows in the tables below follow from this, and changing the area or the row
    // height shifts them all.
    graphical::Layout l;
    l.listShown = true;
    l.listArea = {0, 40, 480, 300};
    l.rowHeight = 30;
    l.top = top;
    l.count = count;
    // Ten rows fit in 300 pixels, so 40 rows can start at row 30 at most. With 8 rows the
    // difference is negative and the clamp keeps the list at 0.
    l.maxTop = std::max(0, count - 10);
    l.current = 3;
    // A list that fits gets no thumb, leaving both rectangles empty. The thumb's 75 pixels are 300
    // * 10 / 40, right for forty rows, and the grip reaches further left than the drawn thumb to
    // give a finger room. Neither follows top or another count: the tests only need a place to
    // take hold.
    if (count > 10) {
        l.thumb = {476, 40, 3, 75};
        l.thumbGrip = {450, 40, 30, 75};
    }
    l.backKey = {0, 0, 40, 40};
    l.leftKey = {0, 600, 240, 40};
    l.rightKey = {240, 600, 240, 40};
    return l;
}

// The three flags set up the state an event is read in, and redraw is the value translateEvent
// must return. The events are compared through describe(), so their order counts.
struct Case {
    const char* what;
    SDL_Event event;
    bool menuOpen;
    bool embedded;
    bool fullScreen;
    std::vector<InputEvent> events;
    bool redraw;
};

TEST(GraphicalInputTest, EachEventMeansWhatTheScreenShows) {
    // The same focus event appears under several states because its meaning depends on them:
    // losing focus sends Deactivate while browsing, even when not embedded, but nothing when full
    // screen and not embedded. Events that only spoil the window's contents send nothing and ask
    // for a redraw instead.
    const Case cases[] = {
        {"close button", quit(), false, true, false, {{InputEvent::Terminate}}, false},
        {"focus lost",
         window(SDL_WINDOWEVENT_FOCUS_LOST),
         false,
         true,
         false,
         {{InputEvent::Deactivate}},
         false},
        {"focus gained while playing, embedded",
         window(SDL_WINDOWEVENT_FOCUS_GAINED),
         false,
         true,
         true,
         {{InputEvent::Activate}},
         false},
        {"focus lost while the player has its own window",
         window(SDL_WINDOWEVENT_FOCUS_LOST),
         false,
         false,
         true,
         {},
         false},
        {"focus lost while browsing without an id",
         window(SDL_WINDOWEVENT_FOCUS_LOST),
         false,
         false,
         false,
         {{InputEvent::Deactivate}},
         false},
        {"resized", window(SDL_WINDOWEVENT_SIZE_CHANGED), false, true, false, {}, true},
        {"uncovered", window(SDL_WINDOWEVENT_EXPOSED), false, true, false, {}, true},
        {"Down", key(SDLK_DOWN), false, true, false, {{InputEvent::Key, Qt::Key_Down, 0}}, false},
        {"Enter",
         key(SDLK_RETURN),
         false,
         true,
         false,
         {{InputEvent::Key, Qt::Key_Return, '\r'}},
         false},
        {"Shift-Left",
         key(SDLK_LEFT, KMOD_LSHIFT),
         false,
         true,
         true,
         {{InputEvent::Key, Qt::Key_F28, 0}},
         false},
        {"q as a key gives nothing (it comes as text)", key(SDLK_q), false, true, true, {}, false},
        {"typed \"q +\"",
         text("q +"),
         false,
         true,
         true,
         {{InputEvent::Key, Qt::Key_F2, 'q'},
          {InputEvent::Key, Qt::Key_F26, ' '},
          {InputEvent::Key, Qt::Key_Prior, '+'}},
         false},
        {"typed a letter without a key", text("\xc3\xa9"), false, true, false, {}, false},
        {"click on a row opens it",
         press(100, 40 + 30 + 5),
         false,
         true,
         false,
         {{InputEvent::ChooseRow, 0, 1}},
         false},
        {"click on the way back",
         press(20, 20),
         false,
         true,
         false,
         {{InputEvent::Key, Qt::Key_Back, 0}},
         false},
        {"right button", press(100, 40 + 30 + 5, SDL_BUTTON_RIGHT), false, true, false, {}, false},
        {"click below the last row", press(100, 40 + 8 * 30 + 5), false, true, false, {}, false},
        {"click on the left label",
         press(20, 620),
         false,
         true,
         false,
         {{InputEvent::Key, Qt::Key_F9, 0}},
         false},
        {"click on the right label",
         press(460, 620),
         false,
         true,
         false,
         {{InputEvent::Key, Qt::Key_F10, 0}},
         false},
        {"click on a menu entry",
         press(20, 580),
         true,
         true,
         false,
         {{InputEvent::Answer, 0, 7}},
         false},
        {"click beside the menu",
         press(400, 100),
         true,
         true,
         false,
         {{InputEvent::Key, Qt::Key_Escape, 27}},
         false},
        {"wheel down", wheel(-1), false, true, false, {{InputEvent::Scroll, 0, 3}}, false},
        {"wheel up, flipped",
         wheel(-2, SDL_MOUSEWHEEL_FLIPPED),
         false,
         true,
         false,
         {{InputEvent::Scroll, 0, -6}},
         false},
    };
    for (const Case& c : cases) {
        // Eight rows leave empty space inside the list area, which the click below the last row
        // needs: y 285 works out as row 8, while the last row is 7. With forty rows the same click
        // would open a row.
        graphical::Layout layout = browsing(0, 8);
        if (c.menuOpen) {
            // The entries carry 3 and 7 rather than their positions 0 and 1, so an answer built
            // from the index would fail. The press at y 580 falls in the second rectangle, 570 to
            // 598, and must answer 7. The box ends at y 600, where the soft keys begin.
            layout.menuOpen = true;
            layout.menuBox = {5, 540, 200, 60};
            layout.menuEntries = {{{6, 541, 198, 29}, 3}, {{6, 570, 198, 29}, 7}};
        }
        // No Touch is given, so presses are taken as finished clicks and not as the start of a
        // gesture.
        graphical::InputState state{&layout, c.embedded, c.fullScreen};
        std::vector<InputEvent> out;
        bool redraw = graphical::translateEvent(c.event, state, out);
        EXPECT_EQ(describe(out), describe(c.events)) << c.what;
        EXPECT_EQ(redraw, c.redraw) << c.what;
    }
}

}  // namespace

namespace {

// A finger's script: "p X Y MS" presses, "m X Y MS" moves, "r X Y MS" lifts.
std::vector<SDL_Event> finger(const std::string& script) {
    // Coordinates are in the layout's pixels and times in milliseconds. Times should not run
    // backwards within a script, since double taps and coasting are judged from them.
    std::vector<SDL_Event> events;
    std::istringstream in(script);
    for (std::string op; in >> op;) {
        int x = 0, y = 0;
        Uint32 ms = 0;
        in >> x >> y >> ms;
        SDL_Event e = {};
        // The held-button mask is set on every move, even one written after a lift. The seek bar
        // test uses that: such a move must send nothing although its mask says the button is down.
        if (op == "m") {
            e.type = SDL_MOUSEMOTION;
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.timestamp = ms;
        } else {
            // Any letter other than m and p becomes a lift, so a mistyped script doesn't fail here
            // but shows up as a wrong result later.
            e.type = op == "p" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.timestamp = ms;
        }
        // Events keep the script's order; the Stop test relies on that when it picks single events
        // by index.
        events.push_back(e);
    }
    return events;
}

// This is the playing screen with nothing over it: no controls and no seek bar. Tests add those
// themselves. Because playing is set, the gesture test also takes its full-screen flag from here.
graphical::Layout playing() {
    graphical::Layout l;
    l.playing = true;
    l.playingArea = {0, 0, 480, 640};
    l.pictureArea = {0, 0, 480, 500};
    return l;
}

// What each gesture must send: the table of the list's and the playing screen's gestures.
TEST(GraphicalInputTest, GesturesAndWhatEachSends) {
    // The list field is compared only where the layout shows a list; playing cases fill it with
    // zeros that nobody reads.
    struct Case {
        const char* what;
        graphical::Layout layout;
        bool controlsShown;  // before the gesture
        const char* script;
        std::vector<InputEvent> events;
        bool controlsAfter;
        graphical::ListOffset list;  // where the finger has put the list
    };
    // The position along the bar is counted in thousandths of its 400 pixels: a tap at x 340 gives
    // (340 - 40) / 400, so 750. The bar is only 4 pixels tall, so the grip takes the touches. It
    // also extends past both ends, where the value is held at 0 or 1000.
    graphical::Layout withSeekBar = playing();
    withSeekBar.seekBar = {40, 500, 400, 4};
    withSeekBar.seekGrip = {0, 480, 480, 44};
    graphical::Layout withControls = playing();
    // Each control pairs a rectangle with the key it sends, and a button must repeat on quick taps
    // where a list row must not. The lower two fill the width as soft keys do.
    withControls.controls = {{{0, 540, 120, 50}, Qt::Key_F28},
                             {{360, 540, 120, 50}, Qt::Key_F29},
                             {{0, 590, 240, 50}, Qt::Key_F26},
                             {{240, 590, 240, 50}, Qt::Key_F2}};
    // List positions are checked in pixels, as top * 30 + offset. Dragging up 45 gives row 1 and
    // 15 pixels; dragging down 65 from row 10 gives 300 - 65 = 235, so row 7 and 25. The thumb
    // travels 300 - 75 = 225 pixels for the list's 900, so 112 pixels of drag make 448: row 14 and
    // 28. Drags of the rows lift long after their last move, so that no coasting blurs the result.
    // A double tap on the picture must leave the controls as they were before its first tap.
    const Case cases[] = {
        {"a tap on a row opens it",
         browsing(),
         false,
         "p 100 55 0 r 100 55 60",
         {{InputEvent::ChooseRow, 0, 0}},
         false,
         {0, 0}},
        {"a double tap on a row opens it once",
         browsing(),
         false,
         "p 100 145 0 r 100 145 60 p 100 145 150 r 100 145 200",
         {{InputEvent::ChooseRow, 0, 3}},
         false,
         {0, 0}},
        {"a press that moves and comes back chooses nothing and leaves the list",
         browsing(),
         false,
         "p 100 145 0 m 100 110 30 m 100 145 60 r 100 145 400",
         {},
         false,
         {0, 0}},
        {"a drag up by three rows scrolls three rows down in one step",
         browsing(),
         false,
         "p 100 300 0 m 100 260 40 m 100 210 80 r 100 210 600",
         {{InputEvent::Scroll, 0, 3}},
         false,
         {3, 0}},
        {"a drag by a row and a half leaves the half to the painter",
         browsing(),
         false,
         "p 100 300 0 m 100 255 40 r 100 255 600",
         {{InputEvent::Scroll, 0, 1}},
         false,
         {1, 15}},
        {"a drag down scrolls back by pixels",
         browsing(10),
         false,
         "p 100 100 0 m 100 165 40 r 100 165 600",
         {{InputEvent::Scroll, 0, -3}},
         false,
         {7, 25}},
        {"a drag stops at the end of the list",
         browsing(29),
         false,
         "p 100 300 0 m 100 200 40 r 100 200 600",
         {{InputEvent::Scroll, 0, 1}},
         false,
         {30, 0}},
        {"the thumb dragged to the foot of its bar shows the last rows",
         browsing(),
         false,
         "p 478 50 0 m 478 200 20 m 478 400 40 r 478 400 60",
         {{InputEvent::Scroll, 0, 30}},
         false,
         {30, 0}},
        {"the thumb dragged halfway shows the middle, by pixels",
         browsing(),
         false,
         "p 478 50 0 m 478 162 20 r 478 162 600",
         {{InputEvent::Scroll, 0, 14}},
         false,
         {14, 28}},
        {"a tap on the thumb chooses nothing",
         browsing(),
         false,
         "p 470 60 0 r 470 60 60",
         {},
         false,
         {0, 0}},
        {"a tap on the way back goes to the parent",
         browsing(),
         false,
         "p 20 20 0 r 20 20 60",
         {{InputEvent::Key, Qt::Key_Back, 0}},
         false,
         {0, 0}},
        {"a tap on the soft key presses it",
         browsing(),
         false,
         "p 20 620 0 r 20 620 50",
         {{InputEvent::Key, Qt::Key_F9, 0}},
         false,
         {0, 0}},
        {"a tap on the picture shows the controls",
         playing(),
         false,
         "p 240 200 0 r 240 200 60",
         {},
         true,
         {0, 0}},
        {"the next tap hides them",
         withControls,
         true,
         "p 240 200 0 r 240 200 60",
         {},
         false,
         {0, 0}},
        {"a tap on the seek bar jumps there, and shows or hides nothing",
         withSeekBar,
         false,
         "p 340 502 0 r 340 502 60",
         {{InputEvent::SeekShow, 0, 750}, {InputEvent::SeekTo, 0, 750}},
         false,
         {0, 0}},
        {"a drag along the seek bar seeks where it is let go, beyond an end to that end",
         withSeekBar,
         true,
         "p 140 495 0 m 200 498 40 m 300 520 80 r 470 520 120",
         {{InputEvent::SeekShow, 0, 650}, {InputEvent::SeekTo, 0, 1000}},
         true,
         {0, 0}},
        {"a double tap on the left third seeks back",
         playing(),
         false,
         "p 50 200 0 r 50 200 60 p 50 200 150 r 50 200 200",
         {{InputEvent::Key, Qt::Key_Left, 0}},
         false,
         {0, 0}},
        {"a double tap on the right third seeks forward",
         playing(),
         false,
         "p 430 200 0 r 430 200 60 p 430 200 150 r 430 200 200",
         {{InputEvent::Key, Qt::Key_Right, 0}},
         false,
         {0, 0}},
        {"a double tap in the middle shows and hides",
         playing(),
         false,
         "p 240 200 0 r 240 200 60 p 240 200 150 r 240 200 200",
         {},
         false,
         {0, 0}},
        {"a button presses its key",
         withControls,
         true,
         "p 400 560 0 r 400 560 60",
         {{InputEvent::Key, Qt::Key_F29, 0}},
         true,
         {0, 0}},
        {"two quick taps on a button press it twice",
         withControls,
         true,
         "p 20 560 0 r 20 560 60 p 20 560 150 r 20 560 200",
         {{InputEvent::Key, Qt::Key_F28, 0}, {InputEvent::Key, Qt::Key_F28, 0}},
         true,
         {0, 0}},
        {"the left soft key pauses",
         withControls,
         true,
         "p 20 620 0 r 20 620 60",
         {{InputEvent::Key, Qt::Key_F26, 0}},
         true,
         {0, 0}},
        {"the right soft key stops",
         withControls,
         true,
         "p 460 620 0 r 460 620 60",
         {{InputEvent::Key, Qt::Key_F2, 0}},
         true,
         {0, 0}},
    };
    for (const Case& c : cases) {
        // A new Touch for each case keeps the last tap of one from pairing with the first tap of
        // the next as a double tap.
        graphical::Touch touch;
        touch.controlsShown = c.controlsShown;
        graphical::InputState state{&c.layout, true, c.layout.playing, &touch};
        std::vector<InputEvent> out;
        // The whole script shares one output list, as if read in one go, so neighbouring scrolls
        // merge: the drag of 40 and then 90 pixels sends one Scroll of 3. The layout isn't redrawn
        // in between, so the finger's progress has to live in Touch.
        for (const SDL_Event& e : finger(c.script)) graphical::translateEvent(e, state, out);
        EXPECT_EQ(describe(out), describe(c.events)) << c.what;
        EXPECT_EQ(touch.controlsShown, c.controlsAfter) << c.what;
        if (!c.layout.listShown) continue;
        EXPECT_EQ(touch.list.top, c.list.top) << c.what;
        EXPECT_EQ(touch.list.pixels, c.list.pixels) << c.what;
        // -1 means no thumb is held. A hold that outlived the lift would let the next drag move
        // the thumb instead of the rows.
        EXPECT_EQ(touch.thumbHold, -1) << c.what << ": the thumb is still held";
    }
}

// While a finger drags the seek bar, each read shows where it points (the moves of one read
// once, the last), and nothing is sought until it lets go, wherever it has wandered.
TEST(GraphicalInputTest, ADraggedSeekBarShowsWhereItPointsAndSeeksOnlyWhereItIsLetGo) {
    graphical::Layout layout = playing();
    layout.seekBar = {40, 500, 400, 4};
    layout.seekGrip = {0, 480, 480, 44};
    graphical::Touch touch;
    graphical::InputState state{&layout, true, true, &touch};
    // Each entry is one read and continues the drag left by the one before, so their order can't
    // change. Two moves in one read show only the later: x 200 gives 160 / 400, so 400. At x 10
    // the finger is left of the bar and the value stops at 0.
    const std::pair<const char*, std::vector<InputEvent>> reads[] = {
        {"p 140 495 0", {{InputEvent::SeekShow, 0, 250}}},
        {"m 160 498 20 m 200 498 40", {{InputEvent::SeekShow, 0, 400}}},
        {"m 300 300 80", {{InputEvent::SeekShow, 0, 650}}},  // far above the bar: still held
        {"m 10 300 120", {{InputEvent::SeekShow, 0, 0}}},
        {"m 120 510 160", {{InputEvent::SeekShow, 0, 200}}},
        {"r 120 510 200", {{InputEvent::SeekTo, 0, 200}}},
        // Let go, the bar is an ordinary part of the screen again.
        {"m 300 502 240", {}},
    };
    for (const auto& [script, want] : reads) {
        // A new list for each read limits the merging to that read, while touch, declared outside
        // the loop, carries the drag on.
        std::vector<InputEvent> out;
        for (const SDL_Event& e : finger(script)) graphical::translateEvent(e, state, out);
        EXPECT_EQ(describe(out), describe(want)) << script;
    }
    // Lifting the finger at the end of a seek must not count as a tap on the picture, which would
    // bring the controls up.
    EXPECT_FALSE(touch.controlsShown);
}

TEST(GraphicalInputTest, AFlickedListCoastsByPixelsAndStopsAtItsEnd) {
    struct Case {
        const char* what;
        int count;
        bool reachesEnd;
    };
    // The two lengths force different endings: 990 rows of scrolling leave the coast room to run
    // down by itself, while 30 rows, or 900 pixels, must stop it at the end.
    for (const Case& c : {Case{"a long folder", 1000, false}, Case{"a short one", 40, true}}) {
        graphical::Layout layout = browsing(0, c.count);
        graphical::Touch touch;
        graphical::InputState state{&layout, true, false, &touch};
        std::vector<InputEvent> out;
        for (const SDL_Event& e :
             finger("p 100 320 0 m 100 280 20 m 100 200 50 m 100 120 80 r 100 80 100"))
            graphical::translateEvent(e, state, out);
        // Row and pixel are joined into one distance, with 30 as the row height from browsing(),
        // so that progress can be compared across row borders.
        const long long dragged = touch.list.top * 30LL + touch.list.pixels;
        out.clear();
        // The clock starts at the lift's timestamp, so the coast is timed from the moment the
        // finger left.
        Uint32 now = 100;
        int frames = 0, stepped = 0;
        long long at = dragged;
        // A negative wait means the coast is over. The limit of 1000 frames turns a coast that
        // never ends into a failed check below instead of a hanging test.
        for (int wait; (wait = touch.gestures.nextFrameIn(now)) >= 0 && frames < 1000; ++frames) {
            now += static_cast<Uint32>(wait);
            graphical::coastFrame(now, state, out);
            long long next = touch.list.top * 30LL + touch.list.pixels;
            EXPECT_GE(next, at) << c.what << ": the coast turned back";
            // Every frame that moves moves by pixels, not only when a row is passed.
            if (next != at && next % 30 != 0) ++stepped;
            at = next;
        }
        int rows = 0;
        for (const InputEvent& e : out) {
            EXPECT_EQ(e.kind, InputEvent::Scroll) << c.what;
            rows += e.value;
        }
        // The rows sent as Scroll events must match the rows the finger's own position has passed,
        // or the list and the painter's offset would drift apart. The division drops the part row
        // at the lift: 225 pixels would be row 7, and only rows after it count.
        EXPECT_EQ(rows, touch.list.top - dragged / 30)
            << c.what << ": the list and the finger differ";
        EXPECT_LT(frames, 1000) << c.what << ": the coast never ended";
        // At the end the last row sits flush: a leftover pixel offset there would draw past the
        // list.
        if (c.reachesEnd) {
            EXPECT_EQ(touch.list.top, layout.maxTop) << c.what;
            EXPECT_EQ(touch.list.pixels, 0) << c.what;
        } else {
            EXPECT_GT(frames, 5) << c.what;
            EXPECT_GT(at - dragged, dragged)
                << c.what << ": about 3 px/ms should coast past its drag";
            EXPECT_GT(stepped, frames / 2) << c.what;
        }
    }
}

// A double tap on a control that leaves the playing screen (Stop): its second tap lands on
// the list that came back, and must not open a row there or move the cursor.
TEST(GraphicalInputTest, TheSecondTapOfADoubleTapOnStopIsNotTheListsTap) {
    // In this layout Stop is the only control, and it lies where browsing() has its right soft
    // key. A second tap let through at y 610 would therefore press that key on the list.
    graphical::Layout withControls = playing();
    withControls.controls = {{{240, 590, 240, 50}, Qt::Key_F2}};
    graphical::Layout list = browsing();
    graphical::Touch touch;
    touch.controlsShown = true;
    std::vector<InputEvent> out;
    const std::vector<SDL_Event> taps =
        finger("p 460 610 0 r 460 610 60 p 460 610 150 r 460 610 200");
    // Both states point at the same Touch. That shared memory is what lets the tap on the list be
    // recognised as the second half of the one on Stop, even though layout and full-screen flag
    // have changed.
    graphical::InputState onStop{&withControls, true, true, &touch};
    graphical::translateEvent(taps[0], onStop, out);
    graphical::translateEvent(taps[1], onStop, out);
    EXPECT_EQ(describe(out), describe({{InputEvent::Key, Qt::Key_F2, 0}}));
    // The stop key was handled and the list drawn before the second tap came.
    out.clear();
    graphical::InputState onList{&list, true, false, &touch};
    graphical::translateEvent(taps[2], onList, out);
    graphical::translateEvent(taps[3], onList, out);
    EXPECT_EQ(describe(out), "");
    // The next tap is the list's own: it opens the row.
    out.clear();
    // This tap comes 700 ms after the last lift and elsewhere on the screen, so it stands alone.
    // It shows that the ignored tap leaves no lasting block on the list.
    for (const SDL_Event& e : finger("p 100 55 900 r 100 55 950"))
        graphical::translateEvent(e, onList, out);
    EXPECT_EQ(describe(out), describe({{InputEvent::ChooseRow, 0, 0}}));
}

// Where the compositor scales, SDL gives the pointer in the window's points; the frame was laid
// out in the drawable's pixels, twice as many at scale 2.
TEST(GraphicalInputTest, PointerPointsBecomeDrawablePixels) {
    // The event is changed in place, so the conversion has to come once and before translateEvent,
    // which compares it with a layout in drawable pixels.
    SDL_Event e = press(180, 360);
    graphical::toDrawablePixels(e, 2);
    EXPECT_EQ(e.button.x, 360);
    EXPECT_EQ(e.button.y, 720);
    SDL_Event m = {};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 10;
    m.motion.y = 21;
    // Relative movement must grow with the position; otherwise a distance taken from it would be
    // half of what the finger covered on the drawable.
    m.motion.yrel = -3;
    graphical::toDrawablePixels(m, 2);
    EXPECT_EQ(m.motion.x, 20);
    EXPECT_EQ(m.motion.y, 42);
    EXPECT_EQ(m.motion.yrel, -6);
    // Key and pointer fields share the union's storage, so scaling without looking at the type
    // first could corrupt the key code.
    SDL_Event k = key(SDLK_DOWN);
    graphical::toDrawablePixels(k, 2);
    EXPECT_EQ(k.key.keysym.sym, SDLK_DOWN);
    // At scale 1 points and pixels are the same, and the coordinates must come through unchanged.
    SDL_Event same = press(7, 9);
    graphical::toDrawablePixels(same, 1);
    EXPECT_EQ(same.button.x, 7);
    EXPECT_EQ(same.button.y, 9);
}

}  // namespace
