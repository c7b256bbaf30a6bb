// What `ombrivane --help` and `ombrivane --version` print, and the manual page's list of
// keys, each made from the key map and the playback key table with the settings' wording,
// so that none of them is a second copy of the keys to keep in step.
#ifndef OMBRIVANE_APP_HELPTEXT_H
#define OMBRIVANE_APP_HELPTEXT_H

#include <string>
#include <vector>

#include "KeyMap.h"

class ZConfig;

namespace help {

// What each playback key does, in the "LANGUAGE" wording of config.
std::vector<platform::KeyUse> playbackUses(ZConfig& config);

// The --help text: the usage line, what the program is, its keys and where it keeps things.
std::string usageText(const std::vector<platform::KeyUse>& playing);
// The --version line.
std::string versionText();
// The keys as the manual page's KEYS section lists them (roff, one .TP entry a key).
std::string manKeysText(const std::vector<platform::KeyUse>& playing);

// When argv[1] is --help or --version: prints its text on standard output and returns the
// exit code (0, or 1 when the text could not be written); -1 for anything else, which
// starts the program as before.
int answerInfoOption(int argc, char** argv);

}  // namespace help

#endif
