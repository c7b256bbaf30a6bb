// The --help and --version texts and the manual page's key list, from the key tables.
#include "HelpText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "PlaybackKeys.h"
#include "QString.h"
#include "Settings.h"
#include "ZConfig.h"
#include "ZFileSelectDialog.h"

namespace help {

namespace {

// What a key group does while playing, or "" when nothing.
std::string playingUse(const std::vector<platform::KeyUse>& playing, int code) {
    // A plain scan in which the first entry with the code wins, so a code listed twice shows only
    // its earlier wording.
    for (const platform::KeyUse& use : playing)
        if (use.code == code) return use.text;
    return "";
}

// Text as roff prints it literally: a backslash and a minus sign escaped, and no line
// that starts with a control character.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // The prefix goes in after the loop, which would otherwise escape its backslash too: ".a-b"
    // ends as "\&.a\-b". Only the start of the whole text is looked at, so callers pass one line
    // at a time.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

std::vector<platform::KeyUse> playbackUses(ZConfig& config) {
    // The uses keep the order of the key table and carry its codes, by which playingUse later
    // matches them to key groups.
    std::vector<platform::KeyUse> uses;
    for (const PlaybackKey& key : playbackKeys())
        uses.push_back(
            {key.code,
             config.readEntry(QString(settings::kLanguageGroup), QString(key.helpKey), QString())
                 .utf8()});
    return uses;
}

std::string usageText(const std::vector<platform::KeyUse>& playing) {
    std::string text =
        "Usage: ombrivane [--help | --version]\n"
        "A full-screen media front-end for mplayer: lists one folder at a time and plays\n"
        "the chosen file. It runs on this terminal, or in a window of its own when started\n"
        "without one on a desktop (OMBRIVANE_BACKEND=terminal or graphical chooses).\n"
        "\n"
        "Keys (\"playing:\" says what a key does while a file plays):\n";
    const std::vector<platform::KeyGroup> groups = platform::keyGroups(true);
    size_t width = 0;
    // The widest name is found over all groups before a row is written, including groups that the
    // next loop leaves out.
    for (const platform::KeyGroup& g : groups) width = std::max(width, g.names.size());
    for (const platform::KeyGroup& g : groups) {
        // A group without a browsing use may hold a null pointer, from which a std::string must
        // not be built.
        std::string browsing = g.browsing ? g.browsing : "";
        std::string use = playingUse(playing, g.code);
        if (browsing.empty() && use.empty()) continue;
        // With a width of 9, a name of 5 bytes gets 6 spaces, so the uses line up two columns past
        // the longest name. The subtraction cannot wrap, as width is the maximum of these same
        // sizes.
        text += "  " + g.names + std::string(width - g.names.size() + 2, ' ') + browsing;
        if (!use.empty()) text += (browsing.empty() ? "playing: " : "; playing: ") + use;
        text += "\n";
    }
    text +=
        "\n"
        "The settings: $XDG_CONFIG_HOME/ombrivane/ombrivane.ini over the shipped ones.\n"
        "The log: $XDG_STATE_HOME/ombrivane/ombrivane.log. See ombrivane(1).\n";
    return text;
}

std::string versionText() {
    return std::string("ombrivane ") + OMBRIVANE_VERSION + "\n";
}

std::string manKeysText(const std::vector<platform::KeyUse>& playing) {
    std::string text;
    for (const platform::KeyGroup& g : platform::keyGroups(true)) {
        std::string browsing = g.browsing ? g.browsing : "";
        std::string use = playingUse(playing, g.code);
        if (browsing.empty() && use.empty()) continue;
        // Only the names are escaped here: the dots of .TP and .B must stay at the line start to
        // work as requests.
        text += ".TP\n.B " + roff(g.names) + "\n";
        std::string what;
        if (!browsing.empty()) what = "In the list: " + browsing + ".";
        if (!use.empty())
            what += std::string(what.empty() ? "" : " ") + "While playing: " + use + ".";
        text += roff(what) + "\n";
    }
    return text;
}

int answerInfoOption(int argc, char** argv) {
    // Without an argument there is no option to compare, and argv[1] may be null.
    if (argc < 2) return -1;
    std::string text;
    if (std::strcmp(argv[1], "--help") == 0) {
        const QString shipped = settings::shippedFilePath(applicationDir());
        ZConfig config(shipped, false);
        text = usageText(playbackUses(config));
    } else if (std::strcmp(argv[1], "--version") == 0) {
        text = versionText();
    } else {
        return -1;
    }
    // fwrite may only fill the buffer, so a full disk can first show at the flush; both must
    // succeed for exit code 0.
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace help
