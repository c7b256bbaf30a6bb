// A Wayland keyboard's keys as the SDL key and text events the window's input already reads
// (GraphicalInput.h): the compositor's keymap compiled with libxkbcommon, its modifiers, and
// key repeat at the rate the compositor gives. Knows nothing of the connection: the seat
// (WaylandSeat.h) hands it what the wl_keyboard sends.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_WAYLANDKEYBOARD_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_WAYLANDKEYBOARD_H

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace graphical {

// The SDL key of an xkb key symbol that the key map names (arrows, page keys, Enter, Esc,
// F-keys, a headset's and a phone's media keys, Back); SDLK_UNKNOWN for any other.
SDL_Keycode sdlKeyOfKeysym(uint32_t keysym);

class WaylandKeyboard {
  public:
    // A keymap larger than this is refused: a real one is some 60 KB.
    static constexpr uint32_t kLargestKeymap = 1u << 20;

    WaylandKeyboard();
    ~WaylandKeyboard();
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    // Takes the keymap in fd (size bytes, text form), and closes fd in every case. False, with
    // no keymap left (keys then give nothing), for an empty or oversized one, an fd that
    // cannot be mapped, or text that does not compile.
    bool setKeymap(int fd, uint32_t size);
    bool hasKeymap() const;

    // The compositor's modifier state.
    void setModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);

    // Key repeat: rate keys a second after delay ms; rate 0 repeats nothing.
    void setRepeat(int32_t rate, int32_t delay);

    // A key (the evdev code the compositor sends) pressed or released at ms, SDL's clock:
    // appends its SDL_KEYDOWN / SDL_KEYUP and, pressed, the text it types.
    void key(uint32_t evdevCode, bool pressed, uint32_t ms, std::vector<SDL_Event>& out);

    // The keyboard's focus left the window: no key is held any more.
    void leave();

    // Milliseconds from now until the held key repeats, -1 when none repeats.
    int repeatIn(uint32_t now) const;
    // The held key again, when its repeat is due at now.
    void repeat(uint32_t now, std::vector<SDL_Event>& out);

  private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace graphical

#endif
