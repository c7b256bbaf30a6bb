#include "GraphicalInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QEvent.h"

namespace {

SDL_Event window(Uint8 what) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}
SDL_Event text(const char* typed) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, typed, sizeof e.text.text - 1);
    return e;
}
SDL_Event press(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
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

std::string describe(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events)
        out += std::to_string(e.kind) + ":" + std::to_string(e.code) + ":" +
               std::to_string(e.value) + " ";
    return out;
}

// A frame with eight rows of 30 pixels from y 40 (the fourth current) in room for ten, the
// soft keys at the bottom, and (in the cases that say so) an open menu.
graphical::Layout browsing() {
    graphical::Layout l;
    l.listShown = true;
    l.listArea = {0, 40, 480, 300};
    l.rowHeight = 30;
    l.top = 0;
    l.count = 8;
    l.current = 3;
    l.leftKey = {0, 600, 240, 40};
    l.rightKey = {240, 600, 240, 40};
    return l;
}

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
        {"click on another row",
         press(100, 40 + 30 + 5),
         false,
         true,
         false,
         {{InputEvent::HighlightRow, 0, 1}},
         false},
        {"click on the current row",
         press(100, 40 + 3 * 30 + 5),
         false,
         true,
         false,
         {{InputEvent::ChooseRow, 0, 3}},
         false},
        {"right button", press(100, 40 + 30 + 5, SDL_BUTTON_RIGHT), false, true, false, {}, false},
        {"click below the last row", press(100, 335), false, true, false, {}, false},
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
        graphical::Layout layout = browsing();
        if (c.menuOpen) {
            layout.menuOpen = true;
            layout.menuBox = {5, 540, 200, 60};
            layout.menuEntries = {{{6, 541, 198, 29}, 3}, {{6, 570, 198, 29}, 7}};
        }
        graphical::InputState state{&layout, c.embedded, c.fullScreen};
        std::vector<InputEvent> out;
        bool redraw = graphical::translateEvent(c.event, state, out);
        EXPECT_EQ(describe(out), describe(c.events)) << c.what;
        EXPECT_EQ(redraw, c.redraw) << c.what;
    }
}

}  // namespace
