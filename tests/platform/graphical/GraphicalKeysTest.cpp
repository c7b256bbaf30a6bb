// The window's keys: SDL key events giving the terminal's key codes.
#include "GraphicalKeys.h"

#include <gtest/gtest.h>

#include "KeyMap.h"
#include "QEvent.h"

namespace {

struct KeyCase {
    SDL_Keycode key;
    Uint16 modifiers;
    int code;
};

// The keys the terminal's map names, reached from the keyboard as SDL reports it.
const KeyCase kKeyCases[] = {
    {SDLK_UP, KMOD_NONE, Qt::Key_Up},
    {SDLK_DOWN, KMOD_NONE, Qt::Key_Down},
    {SDLK_LEFT, KMOD_NONE, Qt::Key_Left},
    {SDLK_RIGHT, KMOD_NONE, Qt::Key_Right},
    {SDLK_LEFT, KMOD_LSHIFT, Qt::Key_F28},
    {SDLK_RIGHT, KMOD_RSHIFT, Qt::Key_F29},
    {SDLK_PAGEUP, KMOD_NONE, Qt::Key_Prior},
    {SDLK_PAGEDOWN, KMOD_NONE, Qt::Key_Next},
    {SDLK_HOME, KMOD_NONE, Qt::Key_Home},
    {SDLK_END, KMOD_NONE, Qt::Key_End},
    {SDLK_RETURN, KMOD_NONE, Qt::Key_Return},
    {SDLK_KP_ENTER, KMOD_NONE, Qt::Key_Return},
    {SDLK_ESCAPE, KMOD_NONE, Qt::Key_Escape},
    {SDLK_F1, KMOD_NONE, Qt::Key_F1},
    {SDLK_F2, KMOD_NONE, Qt::Key_F2},
    {SDLK_F9, KMOD_NONE, Qt::Key_F9},
    {SDLK_F10, KMOD_NONE, Qt::Key_F10},
    {SDLK_F10, KMOD_LSHIFT, Qt::Key_F10},
    // A phone's and a headset's keys give the codes of the keys they stand for.
    {SDLK_AUDIOPLAY, KMOD_NONE, Qt::Key_F26},
    {SDLK_AUDIOSTOP, KMOD_NONE, Qt::Key_F2},
    {SDLK_VOLUMEUP, KMOD_NONE, Qt::Key_Prior},
    {SDLK_VOLUMEDOWN, KMOD_NONE, Qt::Key_Next},
    {SDLK_AC_BACK, KMOD_NONE, Qt::Key_Back},
    {SDLK_AUDIONEXT, KMOD_NONE, Qt::Key_MediaNext},
    {SDLK_AUDIOPREV, KMOD_NONE, Qt::Key_MediaPrev},
    {SDLK_AUDIOMUTE, KMOD_NONE, Qt::Key_VolumeMute},
    {SDLK_MAIL, KMOD_NONE, -1},
    // Keys with characters come as text; as keys they give nothing, so no press counts twice.
    {SDLK_q, KMOD_NONE, -1},
    {SDLK_SPACE, KMOD_NONE, -1},
    {SDLK_TAB, KMOD_NONE, -1},
};

TEST(GraphicalKeysTest, KeysGiveTheTerminalsCodes) {
    for (const KeyCase& c : kKeyCases)
        EXPECT_EQ(graphical::keyCodeOfKey(c.key, c.modifiers), c.code)
            << SDL_GetKeyName(c.key) << " modifiers " << c.modifiers;
}

// Every key the map names as the window system does is one SDL knows, and gives its code:
// a name SDL does not know would leave the key dead without a word.
TEST(GraphicalKeysTest, EveryWindowKeyOfTheMapIsOneTheWindowGets) {
    for (const platform::KeyBinding& b : platform::keyBindings()) {
        if (b.key != platform::PhysicalKey::Window) continue;
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(b.windowKey);
        const SDL_Keycode key = SDL_GetKeyFromName(b.windowKey);
        EXPECT_NE(key, SDLK_UNKNOWN) << b.windowKey;
        EXPECT_EQ(graphical::keyCodeOfKey(key, KMOD_NONE), b.code);
    }
}

TEST(GraphicalKeysTest, CharactersGiveTheTerminalsCodes) {
    const std::pair<char32_t, int> cases[] = {
        {U' ', Qt::Key_F26},   {U'p', Qt::Key_F26},  {U'q', Qt::Key_F2},  {U'o', Qt::Key_F1},
        {U'+', Qt::Key_Prior}, {U'-', Qt::Key_Next}, {U'<', Qt::Key_F28}, {U'>', Qt::Key_F29},
        {U'k', Qt::Key_Up},    {U'j', Qt::Key_Down}, {U'x', -1},          {U'\u00e9', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(graphical::keyCodeOfCharacter(c.first), c.second) << static_cast<int>(c.first);
}

TEST(GraphicalKeysTest, EnterAndEscapeCarryTheirCharacters) {
    EXPECT_EQ(graphical::characterOfKey(SDLK_RETURN), '\r');
    EXPECT_EQ(graphical::characterOfKey(SDLK_ESCAPE), 27);
    EXPECT_EQ(graphical::characterOfKey(SDLK_UP), 0);
}

}  // namespace
