// The manual page's list of keys, made from the key table with the shipped wording.
#include "HelpText.h"

#include <gtest/gtest.h>

#include <string>

#include "ZConfig.h"
#include "support/Files.h"

namespace {

using testsupport::readFile;

std::string shippedManKeys() {
    ZConfig shipped(QString(OMBRIVANE_SOURCE_DIR "/data/ombrivane.ini"), false);
    return help::manKeysText(help::playbackUses(shipped));
}

// A key added to the table, or a wording changed in the shipped settings, shows here; the
// failure prints the list to paste between the markers.
TEST(HelpTextTest, ManPageCarriesTheKeyMap) {
    const std::string page = readFile(OMBRIVANE_SOURCE_DIR "/data/ombrivane.1");
    ASSERT_FALSE(page.empty()) << "data/ombrivane.1 not found";
    std::string keys;
    ASSERT_TRUE(testsupport::textBetween(page, ".\\\" keys: begin\n", ".\\\" keys: end", &keys))
        << "the manual page has no keys: begin and keys: end markers, in that order";
    const std::string expected = shippedManKeys();
    EXPECT_EQ(keys, expected) << "between the markers:\n" << expected;
}

// Each key's entry names its keys and what it does; a name such as "Shift-Left" or "-"
// keeps its minus sign escaped, so that the formatter neither breaks nor misreads it.
TEST(HelpTextTest, ManKeysEscapeWhatRoffWouldRead) {
    const std::string keys = shippedManKeys();
    EXPECT_NE(keys.find(".B Shift\\-Left, <\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find(".B PgDn, \\-, /, Volume Down\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("In the list: page down. While playing: volume down.\n"), std::string::npos)
        << keys;
    for (size_t at = 0; (at = keys.find('\n', at)) != std::string::npos; ++at) {
        if (at + 1 < keys.size()) {
            EXPECT_NE(keys[at + 1], '\'') << keys;
        }
    }
}

}  // namespace
