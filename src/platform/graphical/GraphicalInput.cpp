// The window's keys, taps, drags and wheel turned into the framework's input events.
#include "GraphicalInput.h"

#include <algorithm>

#include "GraphicalKeys.h"
#include "GraphicalText.h"
#include "QEvent.h"

namespace graphical {

namespace {

// Rows the list moves for one notch of the wheel.
constexpr int kWheelRows = 3;

// A click or a tap at (x, y); true when it chose something (a row, a key, an entry), so that
// a second tap of a double tap does not choose again in what the first one opened.
bool click(const Layout& layout, int x, int y, std::vector<InputEvent>& out) {
    Click c = hitTest(layout, x, y);
    switch (c.kind) {
        case Click::Row:
            // As on a phone: a touch opens what it lands on.
            out.push_back({InputEvent::ChooseRow, 0, c.value});
            return true;
        case Click::Back:
            out.push_back({InputEvent::Key, Qt::Key_Back, 0});
            return true;
        case Click::LeftKey:
            out.push_back({InputEvent::Key, Qt::Key_F9, 0});
            return true;
        case Click::RightKey:
            out.push_back({InputEvent::Key, Qt::Key_F10, 0});
            return true;
        case Click::MenuEntry:
        case Click::Choice:
        case Click::Dialog:
            out.push_back({InputEvent::Answer, 0, c.value});
            return true;
        case Click::OutsideMenu:
        case Click::OutsideDialog:
            out.push_back({InputEvent::Key, Qt::Key_Escape, 27});
            return true;
        case Click::Control:
            // What the key of its code does, by the same way as the key.
            out.push_back({InputEvent::Key, c.value, 0});
            return false;
        case Click::SeekBar:
            out.push_back({InputEvent::SeekTo, 0, c.value});
            return false;
        case Click::Playing:
        case Click::Nothing:
            break;
    }
    return false;
}

// The playing screen's answer to a tap (double: the second of a double tap).
bool tapPlaying(const Layout& layout, Touch& touch, int x, int y, bool twice,
                std::vector<InputEvent>& out) {
    Click c = hitTest(layout, x, y);
    if (c.kind == Click::Control) {
        // Each tap of a button presses it: two quick seeks are two seeks.
        out.push_back({InputEvent::Key, c.value, 0});
        return false;
    }
    if (c.kind != Click::Playing) return false;
    // The first tap showed or hid the controls; the second, in the left or the right third,
    // seeks as Left or Right does and puts the controls back as they were.
    touch.controlsShown = !touch.controlsShown;
    if (twice) {
        const SDL_Rect& a = layout.playingArea;
        if (x < a.x + a.w / 3) out.push_back({InputEvent::Key, Qt::Key_Left, 0});
        if (x >= a.x + a.w - a.w / 3) out.push_back({InputEvent::Key, Qt::Key_Right, 0});
    }
    return true;
}

bool listTakesFinger(const Layout& layout) {
    return layout.listShown && !layout.menuOpen && !layout.dialogOpen;
}

// Puts the list's view at pixel `at` of the whole list (a row is rowHeight pixels), within
// its ends: the list moves by the whole rows, the painter by the rest. False when `at` lay
// past an end.
bool scrollTo(const Layout& layout, Touch& touch, long long at, std::vector<InputEvent>& out) {
    const int row = std::max(1, layout.rowHeight);
    const long long end = static_cast<long long>(layout.maxTop) * row;
    const bool within = at >= 0 && at <= end;
    at = std::clamp(at, 0LL, end);
    const int top = static_cast<int>(at / row);
    // The moves of one read make one scroll, so that no frame shows the list between them
    // (and by whole rows, as the rows the finger has reached are not all taken yet).
    if (top != touch.list.top) {
        if (!out.empty() && out.back().kind == InputEvent::Scroll) {
            out.back().value += top - touch.list.top;
            if (out.back().value == 0) out.pop_back();
        } else {
            out.push_back({InputEvent::Scroll, 0, top - touch.list.top});
        }
    }
    touch.list = {top, static_cast<int>(at % row)};
    return within;
}

// A drag or a coast of the list by dy pixels (the content up: positive); a coast that
// reaches an end stops there.
void scrollList(const Layout& layout, Touch& touch, int dy, std::vector<InputEvent>& out) {
    if (!listTakesFinger(layout)) return;
    const long long at =
        static_cast<long long>(touch.list.top) * std::max(1, layout.rowHeight) + touch.list.pixels;
    if (!scrollTo(layout, touch, at + dy, out)) touch.gestures.stopCoast();
}

// The finger holding the thumb at y: the list goes where the thumb is, end to end in one
// stroke of the bar.
void dragThumb(const Layout& layout, Touch& touch, int y, std::vector<InputEvent>& out) {
    const int travel = layout.listArea.h - layout.thumb.h;
    if (travel <= 0) return;
    const int from = std::clamp(y - touch.thumbHold - layout.listArea.y, 0, travel);
    const long long range = static_cast<long long>(layout.maxTop) * std::max(1, layout.rowHeight);
    scrollTo(layout, touch, range * from / travel, out);
}

// The finger holding the seek bar at x: that point shows (the knob, the time), and the file
// plays from it once the finger lets go. The moves of one read show once, the last.
void showSeekPoint(const Layout& layout, int x, std::vector<InputEvent>& out) {
    const int at = seekBarThousandths(layout, x);
    if (!out.empty() && out.back().kind == InputEvent::SeekShow)
        out.back().value = at;
    else
        out.push_back({InputEvent::SeekShow, 0, at});
}

bool inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// What the recognizer made of a finger's move; true when the screen must be drawn again.
bool gestures(const std::vector<Gesture>& made, const InputState& state,
              std::vector<InputEvent>& out) {
    Touch& touch = *state.touch;
    const Layout& layout = *state.layout;
    bool redraw = false;
    for (const Gesture& g : made) {
        if (g.kind == Gesture::Tap) touch.tappedPlaying = layout.playing;
        if (g.kind == Gesture::DoubleTap && touch.tappedPlaying != layout.playing) continue;
        if (g.kind == Gesture::Scroll) {
            scrollList(layout, touch, g.dy, out);
        } else if (layout.playing) {
            redraw |= tapPlaying(layout, touch, g.x, g.y, g.kind == Gesture::DoubleTap, out);
        } else if (click(layout, g.x, g.y, out)) {
            touch.gestures.endGesture();
        }
    }
    return redraw;
}

}  // namespace

void toDrawablePixels(SDL_Event& e, double ratio) {
    if (ratio == 1) return;
    auto scaled = [ratio](Sint32& v) { v = static_cast<Sint32>(v * ratio); };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            scaled(e.button.x);
            scaled(e.button.y);
            break;
        case SDL_MOUSEMOTION:
            scaled(e.motion.x);
            scaled(e.motion.y);
            scaled(e.motion.xrel);
            scaled(e.motion.yrel);
            break;
        default:
            break;
    }
}

void coastFrame(uint32_t ms, const InputState& state, std::vector<InputEvent>& out) {
    if (!state.touch) return;
    std::vector<Gesture> made;
    state.touch->gestures.frame(ms, made);
    gestures(made, state, out);
}

bool translateEvent(const SDL_Event& e, const InputState& state, std::vector<InputEvent>& out) {
    switch (e.type) {
        case SDL_QUIT:
            // The close button: what the right soft key does.
            out.push_back({InputEvent::Terminate});
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // A player in a window of its own takes the focus as it starts;
                    // heeded, that would pause it at once.
                    if (!state.embedded && state.fullScreen) break;
                    out.push_back({e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED
                                       ? InputEvent::Activate
                                       : InputEvent::Deactivate});
                    break;
                // Whatever the window system changed of the window (a compositor's configure
                // comes as any of these), the frame is drawn again at the size it has now.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    return true;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN: {
            int code = keyCodeOfKey(e.key.keysym.sym, e.key.keysym.mod);
            if (code >= 0) out.push_back({InputEvent::Key, code, characterOfKey(e.key.keysym.sym)});
            break;
        }
        case SDL_TEXTINPUT:
            for (char32_t ch : shownText(QString::fromUtf8(e.text.text))) {
                int code = keyCodeOfCharacter(ch);
                if (code >= 0) out.push_back({InputEvent::Key, code, static_cast<int>(ch)});
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (!state.touch) {
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    click(*state.layout, e.button.x, e.button.y, out);
                break;
            }
            Touch& touch = *state.touch;
            const Layout& layout = *state.layout;
            if (touch.thumbHold >= 0) {
                // The thumb is let go where it is; nothing coasts, nothing is chosen.
                if (e.type == SDL_MOUSEBUTTONUP) touch.thumbHold = -1;
                break;
            }
            if (touch.seekHold) {
                // The seek bar is let go: the file plays from where the finger left it, a
                // tap's point or a drag's end.
                if (e.type == SDL_MOUSEBUTTONUP) {
                    touch.seekHold = false;
                    out.push_back({InputEvent::SeekTo, 0, seekBarThousandths(layout, e.button.x)});
                }
                break;
            }
            std::vector<Gesture> made;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                // The list is where the last frame showed it, unless a coast is still
                // moving it on by rows that frame has not shown yet.
                if (!touch.gestures.coasts()) touch.list = {layout.top, layout.offset};
                if (listTakesFinger(layout) && inside(layout.thumbGrip, e.button.x, e.button.y)) {
                    touch.gestures = GestureRecognizer(touch.gestures.scaleOf());
                    const SDL_Rect& t = layout.thumb;
                    bool onThumb = e.button.y >= t.y && e.button.y < t.y + t.h;
                    touch.thumbHold = onThumb ? e.button.y - t.y : t.h / 2;
                    dragThumb(layout, touch, e.button.y, out);
                    break;
                }
                if (layout.playing && inside(layout.seekGrip, e.button.x, e.button.y) &&
                    hitTest(layout, e.button.x, e.button.y).kind == Click::SeekBar) {
                    // The finger holds the seek bar: no tap, no double tap until it lets go;
                    // where it is shows at once.
                    touch.gestures = GestureRecognizer(touch.gestures.scaleOf());
                    touch.seekHold = true;
                    showSeekPoint(layout, e.button.x, out);
                    break;
                }
                state.touch->gestures.press(e.button.x, e.button.y, e.button.timestamp, made);
            } else {
                state.touch->gestures.release(e.button.x, e.button.y, e.button.timestamp, made);
            }
            return gestures(made, state, out);
        }
        case SDL_MOUSEMOTION: {
            if (!state.touch || !(e.motion.state & SDL_BUTTON_LMASK)) break;
            if (state.touch->thumbHold >= 0) {
                dragThumb(*state.layout, *state.touch, e.motion.y, out);
                break;
            }
            if (state.touch->seekHold) {
                showSeekPoint(*state.layout, e.motion.x, out);
                break;
            }
            std::vector<Gesture> made;
            state.touch->gestures.move(e.motion.x, e.motion.y, e.motion.timestamp, made);
            return gestures(made, state, out);
        }
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches) out.push_back({InputEvent::Scroll, 0, -notches * kWheelRows});
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace graphical
