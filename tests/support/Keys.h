// Keys of the keyboard for tests of the key map and the terminal's decoder, and a readable
// failure message for them.
#ifndef OMBRIVANE_TESTS_SUPPORT_KEYS_H
#define OMBRIVANE_TESTS_SUPPORT_KEYS_H

#include <ostream>

#include "KeyMap.h"

namespace platform {

// Readable failure messages (GoogleTest finds it beside the type).
inline void PrintTo(const DecodedKey& key, std::ostream* os) {
    *os << "key " << static_cast<int>(key.key) << " char " << static_cast<int>(key.ch);
}

}  // namespace platform

namespace testsupport {

// A key that gives no character, and a typed character.
inline platform::DecodedKey k(platform::PhysicalKey key) {
    return {key, 0};
}
inline platform::DecodedKey ch(char32_t c) {
    return {platform::PhysicalKey::Char, c};
}

}  // namespace testsupport

#endif
