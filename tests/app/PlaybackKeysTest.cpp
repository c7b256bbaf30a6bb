// The one table of playback keys, as the window, the shipped wording, the terminal's key
// names and the README all see it.
#include "PlaybackKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KeyMap.h"
#include "QEvent.h"
#include "ZConfig.h"
#include "support/Files.h"
#include "support/HeadlessApp.h"

namespace {

using testsupport::AppDir;
using testsupport::HeadlessApp;
using testsupport::readFile;
using Help = std::vector<std::pair<int, std::string>>;

const char kShippedIni[] = OMBRIVANE_SOURCE_DIR "/data/ombrivane.ini";

// The help text each key has in the shipped settings file, in the table's order.
std::vector<platform::KeyUse> shippedUses() {
    ZConfig shipped(QString(kShippedIni), false);
    std::vector<platform::KeyUse> uses;
    for (const PlaybackKey& key : playbackKeys())
        uses.push_back(
            {key.code,
             shipped.readEntry(QString("LANGUAGE"), QString(key.helpKey), QString()).utf8()});
    return uses;
}

Help helpOf(ZFileSelectDialog& window) {
    Help help;
    for (const ZKeyHelpLine& line : window.keyHelp()) help.emplace_back(line.key, line.text.utf8());
    return help;
}

TEST(PlaybackKeysTest, EveryKeyHasOneRowATerminalKeyAndShippedWording) {
    std::set<int> codes;
    for (const platform::KeyUse& use : shippedUses()) {
        SCOPED_TRACE(use.code);
        EXPECT_TRUE(codes.insert(use.code).second) << "bound twice";
        EXPECT_EQ(findPlaybackKey(use.code)->code, use.code);
        bool given = false;
        for (const platform::KeyBinding& b : platform::keyBindings()) given |= b.code == use.code;
        EXPECT_TRUE(given) << "no key gives it";
        EXPECT_FALSE(use.text.empty()) << "no help text in the shipped settings";
    }
    EXPECT_EQ(codes.size(), 14u);
    // Only a window gets Back; every other playback key has a terminal key too.
    for (const PlaybackKey& key : playbackKeys())
        EXPECT_EQ(platform::keyNames(key.code).empty(), key.code == Qt::Key_Back) << key.code;
    for (int code : {int(Qt::Key_Up), int(Qt::Key_Down), int(Qt::Key_Return), int(Qt::Key_F9)})
        EXPECT_EQ(findPlaybackKey(code), nullptr) << code;
}

TEST(PlaybackKeysTest, ThePlayingHelpHasTheTablesKeysWithTheSettingsWording) {
    // The way out first, then the table's order.
    const Help shipped = {
        {Qt::Key_F2, "stop"},
        {Qt::Key_Prior, "volume up"},
        {Qt::Key_Next, "volume down"},
        {Qt::Key_VolumeMute, "sound off or on"},
        {Qt::Key_Left, "seek back 30 s"},
        {Qt::Key_Right, "seek forward 30 s"},
        {Qt::Key_F28, "seek back 300 s"},
        {Qt::Key_F29, "seek forward 300 s"},
        {Qt::Key_F26, "pause or resume"},
        {Qt::Key_MediaPrev, "previous file"},
        {Qt::Key_MediaNext, "next file"},
        {Qt::Key_Home, "from the beginning"},
        {Qt::Key_F1, "on-screen display"},
    };
    Help none = shipped;
    for (auto& line : none) line.second.clear();
    Help own = none;
    own[8].second = "Pause, play";
    own[0].second = "Halt \xE2\x96\xA0";
    struct Case {
        const char* what;
        std::string ini;
        bool withIni;
        Help want;
    };
    const Case cases[] = {
        {"shipped settings", readFile(kShippedIni), true, shipped},
        {"own wording, the rest missing",
         "[LANGUAGE]\nHELP_PAUSE = Pause, play\nHELP_STOP = Halt \xE2\x96\xA0\n", true, own},
        {"no settings file", "", false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppDir dir;
        if (c.withIni) dir.writeSettings(c.ini);
        HeadlessApp app(dir.program());
        EXPECT_EQ(helpOf(app.window()), c.want);
    }
}

// The playing screen's buttons and soft keys press keys of the table, labelled from the
// settings; the left soft key says resume while paused.
TEST(PlaybackKeysTest, ThePlayingControlsPressTableKeysWithTheSettingsLabels) {
    AppDir dir;
    dir.writeSettings(readFile(kShippedIni));
    HeadlessApp app(dir.program());
    ZFileSelectDialog& window = app.window();
    Help buttons;
    for (const ZKeyHelpLine& b : window.playingButtons())
        buttons.emplace_back(b.key, b.text.utf8());
    const Help shipped = {
        {Qt::Key_F28, "-5 min"},     {Qt::Key_Left, "-30 s"},   {Qt::Key_Right, "+30 s"},
        {Qt::Key_F29, "+5 min"},     {Qt::Key_Home, "Restart"}, {Qt::Key_Next, "Vol -"},
        {Qt::Key_Prior, "Vol +"},    {Qt::Key_F1, "OSD"},       {Qt::Key_MediaPrev, "Prev"},
        {Qt::Key_MediaNext, "Next"},
    };
    EXPECT_EQ(buttons, shipped);
    for (const auto& b : buttons) EXPECT_NE(findPlaybackKey(b.first), nullptr) << b.first;
    EXPECT_EQ(findPlaybackKey(window.playingLeftKey().key)->kind, PlaybackKeyKind::Pause);
    EXPECT_EQ(findPlaybackKey(window.playingRightKey().key)->kind, PlaybackKeyKind::Stop);
    EXPECT_EQ(window.playingLeftKey().text.utf8(), "Pause");
    EXPECT_EQ(window.playingRightKey().text.utf8(), "Stop");
}

// The README's key list is the terminal's key names with the table's shipped wording.
TEST(PlaybackKeysTest, ReadmeCarriesTheKeyMap) {
    const std::string readme = readFile(OMBRIVANE_SOURCE_DIR "/README.md");
    ASSERT_FALSE(readme.empty()) << "README.md not found";
    std::string keyMap;
    ASSERT_TRUE(testsupport::textBetween(readme, "<!-- key map: begin -->\n",
                                         "<!-- key map: end -->", &keyMap))
        << "README.md has no key map section";
    EXPECT_EQ(keyMap, platform::keyMapText(shippedUses()));
}

}  // namespace
