// The graphical backend's keys: the key codes the key map (KeyMap.h) gives, the same as the
// terminal's, so that one table documents both.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALKEYS_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_GRAPHICALKEYS_H

#include <SDL.h>

namespace graphical {

// The key code of a key that has no character (arrows, page keys, Enter, Esc, F-keys),
// -1 for a key that gives a character or has no code.
int keyCodeOfKey(SDL_Keycode key, Uint16 modifiers);
// The key code of a typed character, -1 when the map has none for it.
int keyCodeOfCharacter(char32_t ch);
// The character a key event carries (Enter: '\r', Esc: 27), 0 for none.
int characterOfKey(SDL_Keycode key);

}  // namespace graphical

#endif
