// A Wayland keyboard's keys through libxkbcommon, as SDL's key and text events.
#include "WaylandKeyboard.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>

namespace graphical {

namespace {

struct KeyOfSym {
    uint32_t keysym;
    SDL_Keycode sdl;
};

const KeyOfSym kKeys[] = {
    {XKB_KEY_Up, SDLK_UP},
    {XKB_KEY_Down, SDLK_DOWN},
    {XKB_KEY_Left, SDLK_LEFT},
    {XKB_KEY_Right, SDLK_RIGHT},
    {XKB_KEY_Prior, SDLK_PAGEUP},
    {XKB_KEY_Next, SDLK_PAGEDOWN},
    {XKB_KEY_Home, SDLK_HOME},
    {XKB_KEY_End, SDLK_END},
    {XKB_KEY_Return, SDLK_RETURN},
    {XKB_KEY_KP_Enter, SDLK_KP_ENTER},
    {XKB_KEY_Escape, SDLK_ESCAPE},
    {XKB_KEY_F1, SDLK_F1},
    {XKB_KEY_F2, SDLK_F2},
    {XKB_KEY_F3, SDLK_F3},
    {XKB_KEY_F4, SDLK_F4},
    {XKB_KEY_F5, SDLK_F5},
    {XKB_KEY_F6, SDLK_F6},
    {XKB_KEY_F7, SDLK_F7},
    {XKB_KEY_F8, SDLK_F8},
    {XKB_KEY_F9, SDLK_F9},
    {XKB_KEY_F10, SDLK_F10},
    {XKB_KEY_F11, SDLK_F11},
    {XKB_KEY_F12, SDLK_F12},
    // A phone's volume rocker, a headset's buttons and a phone's back key.
    {XKB_KEY_XF86AudioRaiseVolume, SDLK_VOLUMEUP},
    {XKB_KEY_XF86AudioLowerVolume, SDLK_VOLUMEDOWN},
    {XKB_KEY_XF86AudioMute, SDLK_AUDIOMUTE},
    {XKB_KEY_XF86AudioPrev, SDLK_AUDIOPREV},
    {XKB_KEY_XF86AudioNext, SDLK_AUDIONEXT},
    {XKB_KEY_XF86AudioPlay, SDLK_AUDIOPLAY},
    // SDL names a headset's pause button play as well.
    {XKB_KEY_XF86AudioPause, SDLK_AUDIOPLAY},
    {XKB_KEY_XF86AudioStop, SDLK_AUDIOSTOP},
    {XKB_KEY_XF86Back, SDLK_AC_BACK},
};

// Evdev codes are the keymap's codes less 8 (the X server's offset, which keymaps keep).
constexpr uint32_t kEvdevOffset = 8;

}  // namespace

SDL_Keycode sdlKeyOfKeysym(uint32_t keysym) {
    for (const KeyOfSym& k : kKeys)
        if (k.keysym == keysym) return k.sdl;
    return SDLK_UNKNOWN;
}

struct WaylandKeyboard::State {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    int32_t rate = 25;
    int32_t delay = 600;
    // The held key that repeats (keymap code), 0 when none; when it repeats next.
    uint32_t held = 0;
    uint32_t nextRepeat = 0;

    void dropKeymap() {
        if (keys) xkb_state_unref(keys);
        if (keymap) xkb_keymap_unref(keymap);
        keys = nullptr;
        keymap = nullptr;
        held = 0;
    }

    ~State() {
        dropKeymap();
        if (context) xkb_context_unref(context);
    }

    Uint16 modifiers() const {
        Uint16 mod = KMOD_NONE;
        if (xkb_state_mod_name_is_active(keys, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0)
            mod |= KMOD_SHIFT;
        if (xkb_state_mod_name_is_active(keys, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
            mod |= KMOD_CTRL;
        if (xkb_state_mod_name_is_active(keys, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0)
            mod |= KMOD_ALT;
        return mod;
    }

    // SDL's key of the keymap's code: a named key's, else the character of the key's first
    // level as SDL names a character key (its code point), else none.
    SDL_Keycode sdlKey(uint32_t code) const {
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(keys, code);
        const SDL_Keycode named = sdlKeyOfKeysym(sym);
        if (named != SDLK_UNKNOWN) return named;
        const uint32_t ch = xkb_keysym_to_utf32(xkb_keysym_to_lower(sym));
        return ch >= 0x20 && ch != 0x7f && ch < 0x110000 ? static_cast<SDL_Keycode>(ch)
                                                         : SDLK_UNKNOWN;
    }

    // The events of one press (or repeat) of the key of keymap code `code`.
    void press(uint32_t code, uint32_t ms, std::vector<SDL_Event>& out) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_KEYDOWN;
        e.key.timestamp = ms;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sdlKey(code);
        e.key.keysym.mod = modifiers();
        out.push_back(e);
        // The text it types, as SDL's text input gives it: printable characters only (a
        // control character is what Enter or a Ctrl chord gives).
        char text[sizeof e.text.text];
        int n = xkb_state_key_get_utf8(keys, code, text, sizeof text);
        if (n <= 0 || n >= static_cast<int>(sizeof text)) return;
        if (static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7f) return;
        SDL_Event t;
        std::memset(&t, 0, sizeof t);
        t.type = SDL_TEXTINPUT;
        t.text.timestamp = ms;
        std::memcpy(t.text.text, text, static_cast<size_t>(n) + 1);
        out.push_back(t);
    }
};

WaylandKeyboard::WaylandKeyboard() : state(std::make_unique<State>()) {
    // The compositor's keymap is whole: no include path, no names from the environment.
    state->context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
}

WaylandKeyboard::~WaylandKeyboard() = default;

bool WaylandKeyboard::setKeymap(int fd, uint32_t size) {
    State& s = *state;
    s.dropKeymap();
    if (fd < 0) return false;
    if (size == 0 || size > kLargestKeymap || !s.context) {
        ::close(fd);
        return false;
    }
    // A file shorter than it is said to be would fault where the map runs past its end.
    struct stat file;
    if (fstat(fd, &file) != 0 ||
        (S_ISREG(file.st_mode) && static_cast<uint64_t>(file.st_size) < size)) {
        ::close(fd);
        return false;
    }
    // Read only and private: the compositor may hand the same memory to every client.
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return false;
    // The text ends at its terminating zero, or at the end of the map when it has none.
    const char* text = static_cast<const char*>(map);
    const size_t length = strnlen(text, size);
    s.keymap = xkb_keymap_new_from_buffer(s.context, text, length, XKB_KEYMAP_FORMAT_TEXT_V1,
                                          XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(map, size);
    if (s.keymap) s.keys = xkb_state_new(s.keymap);
    if (!s.keys) s.dropKeymap();
    return s.keys != nullptr;
}

bool WaylandKeyboard::hasKeymap() const {
    return state->keys != nullptr;
}

void WaylandKeyboard::setModifiers(uint32_t depressed, uint32_t latched, uint32_t locked,
                                   uint32_t group) {
    if (state->keys) xkb_state_update_mask(state->keys, depressed, latched, locked, 0, 0, group);
}

void WaylandKeyboard::setRepeat(int32_t rate, int32_t delay) {
    // Within what a person can mean: at most 1000 a second, a delay of at most 10 s.
    state->rate = rate < 0 ? 0 : (rate > 1000 ? 1000 : rate);
    state->delay = delay < 0 ? 0 : (delay > 10000 ? 10000 : delay);
    if (state->rate == 0) state->held = 0;
}

void WaylandKeyboard::key(uint32_t evdevCode, bool pressed, uint32_t ms,
                          std::vector<SDL_Event>& out) {
    State& s = *state;
    if (!s.keys || evdevCode > 0xffff) return;
    const uint32_t code = evdevCode + kEvdevOffset;
    if (!pressed) {
        if (s.held == code) s.held = 0;
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_KEYUP;
        e.key.timestamp = ms;
        e.key.state = SDL_RELEASED;
        e.key.keysym.sym = s.sdlKey(code);
        e.key.keysym.mod = s.modifiers();
        out.push_back(e);
        return;
    }
    s.press(code, ms, out);
    if (s.rate > 0 && xkb_keymap_key_repeats(s.keymap, code)) {
        s.held = code;
        s.nextRepeat = ms + static_cast<uint32_t>(s.delay);
    } else if (s.held == code) {
        s.held = 0;
    }
}

void WaylandKeyboard::leave() {
    state->held = 0;
}

int WaylandKeyboard::repeatIn(uint32_t now) const {
    const State& s = *state;
    if (!s.held || !s.keys) return -1;
    // The clocks' difference, read as signed, so that a wrap of the 32-bit tick count
    // does not look like a wait of seven weeks.
    const int32_t left = static_cast<int32_t>(s.nextRepeat - now);
    return left > 0 ? left : 0;
}

void WaylandKeyboard::repeat(uint32_t now, std::vector<SDL_Event>& out) {
    State& s = *state;
    if (repeatIn(now) != 0) return;
    s.press(s.held, now, out);
    s.nextRepeat = now + static_cast<uint32_t>(1000 / s.rate);
}

}  // namespace graphical
