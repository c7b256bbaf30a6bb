// Names of the framework's key codes, as scripts and recordings spell them.
#ifndef OMBRIVANE_PLATFORM_KEYNAMES_H
#define OMBRIVANE_PLATFORM_KEYNAMES_H

#include <string>

namespace platform {

// The key code of a name ("Left", "F26", "Return") or of a number ("0x1012"); -1 if unknown.
int keyCodeFromName(const std::string& name);
// The name of a key code, or its number in hexadecimal when it has none.
std::string keyName(int code);

}  // namespace platform

#endif
