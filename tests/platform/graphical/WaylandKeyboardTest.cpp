// A Wayland keyboard's keys: what a keymap from the compositor gives, keymaps that must be
// refused without harm, and key repeat.
#include "WaylandKeyboard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestKeymap.h"
#include "WaylandWindow.h"

namespace {

using graphical::WaylandKeyboard;

// A memfd holding text, as the compositor hands a keymap over.
int keymapFd(const std::string& text) {
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0) return -1;
    // A short write counts as failure too, so a test never runs on a keymap truncated by accident;
    // the -1 reaches the caller in place of a descriptor.
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

// Asks the kernel about the number itself, so it must run before anything else opens a descriptor,
// which could reuse that number. It also gives true for -1.
bool closed(int fd) {
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// Flattens events into one string in order, each with a trailing space, so a single comparison
// checks kinds, keys, text and order. Event types other than these three add nothing.
std::string describe(const std::vector<SDL_Event>& events) {
    std::string s;
    for (const SDL_Event& e : events) {
        if (e.type == SDL_KEYDOWN) s += "down:" + std::to_string(e.key.keysym.sym) + " ";
        if (e.type == SDL_KEYUP) s += "up:" + std::to_string(e.key.keysym.sym) + " ";
        if (e.type == SDL_TEXTINPUT) s += std::string("text:") + e.text.text + " ";
    }
    return s;
}

class WaylandKeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // sizeof counts the array's terminating NUL, so the size handed over includes it, as a
        // compositor's does.
        const std::string text(kKeymap, sizeof kKeymap);
        ASSERT_TRUE(keyboard.setKeymap(keymapFd(text), static_cast<uint32_t>(text.size())));
    }
    // Gives only the events of this one call, since the vector starts empty each time.
    std::string press(uint32_t key, bool pressed = true) {
        std::vector<SDL_Event> out;
        keyboard.key(key, pressed, 1000, out);
        return describe(out);
    }
    WaylandKeyboard keyboard;
};

TEST_F(WaylandKeyboardTest, KeysAsSdlKeysAndTypedText) {
    struct Case {
        const char* what;
        uint32_t key;
        bool shift;
        SDL_Keycode sym;
        const char* text;  // typed, or empty
    };
    const Case cases[] = {
        {"an arrow: its key, no text", kDown, false, SDLK_DOWN, ""},
        {"Enter types no control character", kReturn, false, SDLK_RETURN, ""},
        {"Esc", kEsc, false, SDLK_ESCAPE, ""},
        {"a headset's play key", kPlay, false, SDLK_AUDIOPLAY, ""},
        {"a letter: its character key and the letter typed", kA, false, SDLK_a, "a"},
        {"the letter with Shift: the same key, the capital typed", kA, true, SDLK_a, "A"},
    };
    for (const Case& c : cases) {
        // Shift is the keymap's first modifier: bit 0 of the compositor's mask.
        keyboard.setModifiers(c.shift ? 1 : 0, 0, 0, 0);
        // The typed text is expected after the key's down event; the release below gives no text.
        std::string typed = *c.text ? std::string("text:") + c.text + " " : "";
        EXPECT_EQ(press(c.key), "down:" + std::to_string(c.sym) + " " + typed) << c.what;
        EXPECT_EQ(press(c.key, false), "up:" + std::to_string(c.sym) + " ") << c.what;
    }
    // A code beyond any keymap's gives nothing.
    EXPECT_EQ(press(0x7fffffff), "");
}

TEST(WaylandKeyboardRefusalTest, HostileKeymapsLeaveNoKeymapAndNoDescriptor) {
    const std::string whole(kKeymap, sizeof kKeymap);
    struct Case {
        const char* what;
        std::string text;
        uint32_t size;  // what the compositor says the keymap's size is
        bool pipe;      // handed over as a pipe, which cannot be mapped
    };
    // The size beyond the end overshoots by 4096 bytes: mmap can accept such a length, but reading
    // a page wholly past the file's end raises SIGBUS, so the size has to be checked before the
    // text is read.
    const Case cases[] = {
        {"an empty keymap", whole, 0, false},
        {"a keymap larger than any real one", whole, WaylandKeyboard::kLargestKeymap + 1, false},
        {"a size beyond the file's end", whole, static_cast<uint32_t>(whole.size()) + 4096, false},
        {"a descriptor that cannot be mapped", whole, static_cast<uint32_t>(whole.size()), true},
        {"text that is no keymap", "not a keymap at all", 20, false},
        {"half a keymap", whole.substr(0, whole.size() / 2),
         static_cast<uint32_t>(whole.size() / 2), false},
    };
    for (const Case& c : cases) {
        WaylandKeyboard keyboard;
        // A good keymap first: a refused one must not leave it behind either.
        ASSERT_TRUE(keyboard.setKeymap(keymapFd(whole), static_cast<uint32_t>(whole.size())));
        int fd = -1;
        if (c.pipe) {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            // 64 bytes fit in a pipe's buffer, so this write does not block although nobody is
            // reading yet.
            ASSERT_EQ(write(ends[1], c.text.data(), 64), 64);
            // With the write end closed, a read of the pipe would come to its end instead of
            // waiting for more.
            close(ends[1]);
            fd = ends[0];
        } else {
            fd = keymapFd(c.text);
        }
        // Without this check a failed setup would pass unnoticed: -1 is refused as a keymap and
        // also looks closed.
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(keyboard.setKeymap(fd, c.size)) << c.what;
        EXPECT_TRUE(closed(fd)) << c.what << ": the descriptor was left open";
        EXPECT_FALSE(keyboard.hasKeymap()) << c.what;
        std::vector<SDL_Event> out;
        keyboard.key(kDown, true, 0, out);
        EXPECT_TRUE(out.empty()) << c.what << ": a key without a keymap gave events";
    }
}

TEST_F(WaylandKeyboardTest, AHeldKeyRepeatsAtTheCompositorsRate) {
    // 25 repeats a second after a delay of 600 ms: pressed at 1000, the key first repeats at 1600,
    // then every 1000 / 25 = 40 ms.
    keyboard.setRepeat(25, 600);
    std::vector<SDL_Event> out;
    keyboard.key(kDown, true, 1000, out);
    EXPECT_EQ(keyboard.repeatIn(1000), 600);
    EXPECT_EQ(keyboard.repeatIn(1599), 1);
    // Drops the press's own down event, so what follows is from repeats alone.
    out.clear();
    keyboard.repeat(1599, out);
    EXPECT_TRUE(out.empty()) << "repeated before its delay";
    keyboard.repeat(1600, out);
    EXPECT_EQ(describe(out), "down:" + std::to_string(SDLK_DOWN) + " ");
    EXPECT_EQ(keyboard.repeatIn(1600), 40);
    // Released, or the focus gone, nothing repeats; nor at rate 0.
    keyboard.key(kDown, false, 1700, out);
    // -1 means no repeat is pending, as distinct from a number of milliseconds to wait.
    EXPECT_EQ(keyboard.repeatIn(1700), -1);
    keyboard.key(kDown, true, 2000, out);
    keyboard.leave();
    EXPECT_EQ(keyboard.repeatIn(5000), -1);
    keyboard.setRepeat(0, 600);
    keyboard.key(kDown, true, 6000, out);
    EXPECT_EQ(keyboard.repeatIn(9000), -1);
    // A tick count that wrapped round still waits for the delay.
    keyboard.setRepeat(25, 600);
    // 0xffffff00 is 256 ticks short of wrapping, so the repeat falls due at 600 - 256 = 344, a
    // smaller number than now. Comparing the two directly would make it look long overdue.
    keyboard.key(kDown, true, 0xffffff00u, out);
    EXPECT_EQ(keyboard.repeatIn(0xffffff00u), 600);
}

// The limit applies to each side after scaling: 4096 at scale 2 gives 8192 and passes, 4097 at
// scale 2 gives 8194 and does not. The scale has bounds of its own, as 10x10 at scale 9 is only 90
// pixels a side yet refused.
TEST(WaylandWindowSizeTest, AbsurdConfigureSizesAreRefused) {
    struct Case {
        int w, h, scale;
        bool accepted;
    };
    const Case cases[] = {
        {360, 720, 2, true}, {720, 1440, 1, true},  {4096, 4096, 2, true},     {0, 720, 2, false},
        {360, -1, 2, false}, {4097, 100, 2, false}, {8192, 8192, 1, true},     {8193, 10, 1, false},
        {10, 10, 0, false},  {10, 10, 9, false},    {2147483647, 1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graphical::acceptedSize(c.w, c.h, c.scale), c.accepted)
            << c.w << "x" << c.h << " at scale " << c.scale;
}

}  // namespace
