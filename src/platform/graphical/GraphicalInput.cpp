#include "GraphicalInput.h"

#include "GraphicalKeys.h"
#include "GraphicalText.h"
#include "QEvent.h"

namespace graphical {

namespace {

// Rows the list moves for one notch of the wheel.
constexpr int kWheelRows = 3;

void click(const Layout& layout, int x, int y, std::vector<InputEvent>& out) {
    Click c = hitTest(layout, x, y);
    switch (c.kind) {
        case Click::Row:
            out.push_back(
                {c.value == layout.current ? InputEvent::ChooseRow : InputEvent::HighlightRow, 0,
                 c.value});
            break;
        case Click::LeftKey:
            out.push_back({InputEvent::Key, Qt::Key_F9, 0});
            break;
        case Click::RightKey:
            out.push_back({InputEvent::Key, Qt::Key_F10, 0});
            break;
        case Click::MenuEntry:
        case Click::Choice:
        case Click::Dialog:
            out.push_back({InputEvent::Answer, 0, c.value});
            break;
        case Click::OutsideMenu:
            out.push_back({InputEvent::Key, Qt::Key_Escape, 27});
            break;
        case Click::Nothing:
            break;
    }
}

}  // namespace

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
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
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
            if (e.button.button == SDL_BUTTON_LEFT)
                click(*state.layout, e.button.x, e.button.y, out);
            break;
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
