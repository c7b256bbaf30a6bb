// SDL key events turned into key codes through the one key map.
#include "GraphicalKeys.h"

#include "KeyMap.h"

namespace graphical {

namespace {

using platform::PhysicalKey;

// Both columns are the same where Shift changes nothing: Shift+Up is still Up, while Shift+Left is
// ShiftLeft.
struct KeyOf {
    SDL_Keycode sdl;
    PhysicalKey plain;
    PhysicalKey shifted;
};

const KeyOf kKeys[] = {
    {SDLK_UP, PhysicalKey::Up, PhysicalKey::Up},
    {SDLK_DOWN, PhysicalKey::Down, PhysicalKey::Down},
    {SDLK_LEFT, PhysicalKey::Left, PhysicalKey::ShiftLeft},
    {SDLK_RIGHT, PhysicalKey::Right, PhysicalKey::ShiftRight},
    {SDLK_PAGEUP, PhysicalKey::PageUp, PhysicalKey::PageUp},
    {SDLK_PAGEDOWN, PhysicalKey::PageDown, PhysicalKey::PageDown},
    {SDLK_HOME, PhysicalKey::Home, PhysicalKey::Home},
    {SDLK_END, PhysicalKey::End, PhysicalKey::End},
    {SDLK_RETURN, PhysicalKey::Enter, PhysicalKey::Enter},
    {SDLK_KP_ENTER, PhysicalKey::Enter, PhysicalKey::Enter},
    {SDLK_ESCAPE, PhysicalKey::Escape, PhysicalKey::Escape},
    {SDLK_F1, PhysicalKey::F1, PhysicalKey::F1},
    {SDLK_F2, PhysicalKey::F2, PhysicalKey::F2},
    {SDLK_F3, PhysicalKey::F3, PhysicalKey::F3},
    {SDLK_F4, PhysicalKey::F4, PhysicalKey::F4},
    {SDLK_F5, PhysicalKey::F5, PhysicalKey::F5},
    {SDLK_F6, PhysicalKey::F6, PhysicalKey::F6},
    {SDLK_F7, PhysicalKey::F7, PhysicalKey::F7},
    {SDLK_F8, PhysicalKey::F8, PhysicalKey::F8},
    {SDLK_F9, PhysicalKey::F9, PhysicalKey::F9},
    {SDLK_F10, PhysicalKey::F10, PhysicalKey::F10},
    {SDLK_F11, PhysicalKey::F11, PhysicalKey::F11},
    {SDLK_F12, PhysicalKey::F12, PhysicalKey::F12},
};

}  // namespace

int keyCodeOfKey(SDL_Keycode key, Uint16 modifiers) {
    // No name matches a key that has none (a binding's name SDL does not know is unknown too).
    if (key == SDLK_UNKNOWN) return -1;
    for (const KeyOf& k : kKeys) {
        if (k.sdl != key) continue;
        PhysicalKey which = (modifiers & KMOD_SHIFT) ? k.shifted : k.plain;
        return platform::keyCode({which, 0});
    }
    // A headset's button and a phone's keys are named in the key map as SDL names them
    // (SDL reports XF86AudioPause as play as well).
    for (const platform::KeyBinding& b : platform::keyBindings())
        if (b.key == PhysicalKey::Window && b.windowKey && SDL_GetKeyFromName(b.windowKey) == key)
            return b.code;
    return -1;
}

int keyCodeOfCharacter(char32_t ch) {
    return platform::keyCode({PhysicalKey::Char, ch});
}

int characterOfKey(SDL_Keycode key) {
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return '\r';
    if (key == SDLK_ESCAPE) return 27;
    return 0;
}

}  // namespace graphical
