// Grapheme clusters: where a cut between two characters would split one, and where not.
#include "Graphemes.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphemesTest, ACutBetweenTwoCharactersSplitsAClusterOrNot) {
    struct Case {
        const char* what;
        // The two characters in text order, which matters: U+0915 then U+093F joins, while U+093F
        // then U+0915 does not.
        char32_t before, after;
        bool joins;
    };
    // Several rows pair up to pin a rule from both sides: a virama joins a following Devanagari
    // consonant but not a Latin letter, and two emoji stay apart unless U+200D stands between
    // them, where the cut on either side of it would split the cluster.
    const Case cases[] = {
        {"two letters", U'a', U'b', false},
        {"a combining accent", U'e', 0x0301, true},
        {"an Arabic vowel mark", 0x0628, 0x064E, true},
        {"a Hebrew point", 0x05D1, 0x05BC, true},
        {"a Devanagari vowel sign", 0x0915, 0x093F, true},
        {"a virama and the next consonant", 0x094D, 0x0932, true},
        {"a virama and a Latin letter", 0x094D, U'a', false},
        {"a Devanagari letter after a vowel sign", 0x093F, 0x0915, false},
        {"a skin tone", 0x1F44D, 0x1F3FD, true},
        {"a zero-width joiner", 0x1F468, 0x200D, true},
        {"the emoji after a joiner", 0x200D, 0x1F469, true},
        {"an emoji selector", 0x2764, 0xFE0F, true},
        {"a flag's second letter", 0x1F1EF, 0x1F1F5, true},
        {"an emoji after an emoji", 0x1F44D, 0x1F468, false},
        {"CJK", 0x65E5, 0x672C, false},
    };
    // A failed expectation does not end the loop, so one run reports each wrong pair by its
    // description.
    for (const Case& c : cases)
        EXPECT_EQ(unicode::joinsCluster(c.before, c.after), c.joins) << c.what;
}

}  // namespace
