#include "GraphicalKeys.h"

#include "KeyMap.h"

namespace graphical {

namespace {

using terminal::TermKey;

struct KeyOf {
    SDL_Keycode sdl;
    TermKey plain;
    TermKey shifted;
};

const KeyOf kKeys[] = {
    {SDLK_UP, TermKey::Up, TermKey::Up},
    {SDLK_DOWN, TermKey::Down, TermKey::Down},
    {SDLK_LEFT, TermKey::Left, TermKey::ShiftLeft},
    {SDLK_RIGHT, TermKey::Right, TermKey::ShiftRight},
    {SDLK_PAGEUP, TermKey::PageUp, TermKey::PageUp},
    {SDLK_PAGEDOWN, TermKey::PageDown, TermKey::PageDown},
    {SDLK_HOME, TermKey::Home, TermKey::Home},
    {SDLK_END, TermKey::End, TermKey::End},
    {SDLK_RETURN, TermKey::Enter, TermKey::Enter},
    {SDLK_KP_ENTER, TermKey::Enter, TermKey::Enter},
    {SDLK_ESCAPE, TermKey::Escape, TermKey::Escape},
    {SDLK_F1, TermKey::F1, TermKey::F1},
    {SDLK_F2, TermKey::F2, TermKey::F2},
    {SDLK_F3, TermKey::F3, TermKey::F3},
    {SDLK_F4, TermKey::F4, TermKey::F4},
    {SDLK_F5, TermKey::F5, TermKey::F5},
    {SDLK_F6, TermKey::F6, TermKey::F6},
    {SDLK_F7, TermKey::F7, TermKey::F7},
    {SDLK_F8, TermKey::F8, TermKey::F8},
    {SDLK_F9, TermKey::F9, TermKey::F9},
    {SDLK_F10, TermKey::F10, TermKey::F10},
    {SDLK_F11, TermKey::F11, TermKey::F11},
    {SDLK_F12, TermKey::F12, TermKey::F12},
};

}  // namespace

int keyCodeOfKey(SDL_Keycode key, Uint16 modifiers) {
    for (const KeyOf& k : kKeys) {
        if (k.sdl != key) continue;
        TermKey which = (modifiers & KMOD_SHIFT) ? k.shifted : k.plain;
        return terminal::keyCode({which, 0});
    }
    return -1;
}

int keyCodeOfCharacter(char32_t ch) {
    return terminal::keyCode({TermKey::Char, ch});
}

int characterOfKey(SDL_Keycode key) {
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return '\r';
    if (key == SDLK_ESCAPE) return 27;
    return 0;
}

}  // namespace graphical
