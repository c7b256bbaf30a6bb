// The natural order of names, and a folder listed in it: the comparison, the key the listing
// sorts by first, and the two agreeing.
#include "NaturalOrder.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "QDir.h"
#include "QStringList.h"
#include "support/Files.h"

namespace {

// Holds the natural order to a table of pairs, as raw bytes, as decoded text and as sort keys, and
// then uses the same byte comparison to work out how a real folder must be listed by QDir. The
// folder test therefore leans on the table test: if the comparison itself is wrong, its expected
// list is wrong too. Results are reduced to -1, 0 or 1 here, so that only their sign matters.
int compare(const std::string& a, const std::string& b) {
    const int c =
        platform::naturalCompare(reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                                 reinterpret_cast<const unsigned char*>(b.data()), b.size());
    return (c > 0) - (c < 0);
}

// The whole key of a name, chunk by chunk.
std::vector<uint64_t> keyOf(const std::string& name) {
    std::vector<uint64_t> key;
    const auto* s = reinterpret_cast<const unsigned char*>(name.data());
    bool ends = false;
    // Each 64-bit chunk covers eight steps of depth. The loop stops only when naturalKeyChunk sets
    // ends, and even an empty name yields one chunk.
    for (uint32_t depth = 0; !ends; depth += 8)
        key.push_back(platform::naturalKeyChunk(s, name.size(), depth, &ends));
    return key;
}

TEST(NaturalOrderTest, NumbersByValueTheRestByBytes) {
    struct Case {
        const char* what;
        std::string a, b;
        int order;  // -1: a first
    };
    // Zeros are the last thing to decide: in "a01b" and "a1c" both runs are worth 1, so b before c
    // gives -1, although fewer zeros alone would put "a1c" first. With "7" and "07" nothing else
    // differs, and the zeros do decide.
    const Case cases[] = {
        {"a run of digits is a number", "Track 2", "Track 10", -1},
        {"the larger number later", "Track 10", "Track 9", 1},
        {"every run on its own", "a1b2", "a1b10", -1},
        {"more digits, a larger number", "x99", "x100", -1},
        {"nine digits and more", "n12345678", "n123456789", -1},
        {"beyond 64 bits", "n99999999999999999999", "n123456789012345678901", -1},
        {"leading zeros do not count", "Track 02", "Track 3", -1},
        {"nor when they make the run longer", "Track 010", "Track 9", 1},
        {"an equal number with fewer zeros first", "7", "07", -1},
        {"and with fewer of them", "a007", "a07", 1},
        {"zero and zeros", "0", "00", -1},
        {"what follows an equal number decides before the zeros", "a01b", "a1c", -1},
        {"the same name", "Track 1.mp3", "Track 1.mp3", 0},
        {"a digit before letters", "1abc", "abc", -1},
        {"and after a blank", " 5", "5", -1},
        {"a number against a byte below the digits", "a-", "a1", -1},
        {"and one above them", "a~", "a1", 1},
        {"a name that begins another first", "Track", "Track 1", -1},
        {"even after a number", "Track 1", "Track 1.mp3", -1},
        {"capitals before small letters", "Zoo", "apple", -1},
        {"case counts before a number", "track 2", "Track 10", 1},
        {"numbers among non-ASCII letters", "\xC3\xA9 2", "\xC3\xA9 10", -1},
        {"non-ASCII bytes after ASCII",
         "\xC3\x9C"
         "ber 3",
         "Zebra", 1},
        {"non-ASCII letters by their bytes", "\xC3\x84", "\xC3\xA9", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare(c.a, c.b), c.order) << c.what;
        // Swapped arguments must give the opposite sign, which a sort relies on; equal names stay
        // at 0.
        EXPECT_EQ(compare(c.b, c.a), -c.order) << c.what;
        // Decoded names compare the same way, by code point outside the numbers.
        const int decoded = platform::naturalCompare(QString::fromUtf8(c.a.c_str()),
                                                     QString::fromUtf8(c.b.c_str()));
        EXPECT_EQ((decoded > 0) - (decoded < 0), c.order) << c.what;
        // The key orders the names the same way unless they differ in leading zeros alone.
        const std::vector<uint64_t> ka = keyOf(c.a), kb = keyOf(c.b);
        // Equal keys are passed over, as the full comparison has to settle those pairs. Vectors
        // compare chunk by chunk from the front, so the first differing chunk decides, as in a
        // sort by depth.
        if (ka != kb) {
            EXPECT_EQ(ka < kb ? -1 : 1, c.order) << c.what;
        }
    }
}

// Names of digit runs, zeros, letters of both cases, blanks, punctuation and non-ASCII
// letters, long common beginnings among them, so that the listing's sort meets runs of equal
// key chunks at several depths.
std::set<std::string> mixedNames(size_t count) {
    // No part holds a slash or is a lone dot, so whatever is joined from them can be a file name,
    // though one starting with ".mp3" is hidden.
    const char* const parts[] = {"0",         "00",     "7",        "07",       "10", "9",
                                 "123456789", "Track ", "track ",   "a",        "B",  " ",
                                 "-",         ".mp3",   "\xC3\xA9", "\xC3\x9C", "~",  "1"};
    // The fixed seed gives the same names on every run, so a failure can be repeated.
    std::mt19937 random(2027);
    std::set<std::string> names;
    for (int i = 1; i <= 300; ++i) names.insert("Track " + std::to_string(i) + ".mp3");
    // The set swallows duplicates, so the loop runs on its size and not on a number of tries.
    while (names.size() < count) {
        std::string name = random() % 2 ? "Artist - Album " : "";
        const size_t n = 1 + random() % 6;
        for (size_t k = 0; k < n; ++k) name += parts[random() % (sizeof parts / sizeof *parts)];
        names.insert(name);
    }
    return names;
}

TEST(NaturalOrderTest, AFolderListsInTheOrderOfTheComparison) {
    testsupport::TempDir dir;
    const std::set<std::string> names = mixedNames(1500);
    for (const std::string& name : names) {
        const int fd =
            ::open((dir.path() + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    std::vector<std::string> want(names.begin(), names.end());
    // std::sort is not stable: two different names that compared as 0 would come out in an
    // unspecified order and could make the lists differ.
    std::sort(want.begin(), want.end(),
              [](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
    struct Case {
        const char* what;
        int sort;
    };
    // Both flag sets are held to the same expected list, so adding IgnoreCase must not change the
    // natural order.
    for (const Case& c : {Case{"natural", QDir::Natural},
                          Case{"natural, letter case kept", QDir::Natural | QDir::IgnoreCase}}) {
        // Hidden is needed because some of the made names begin with a dot.
        QDir listed(QString::fromUtf8(dir.path().c_str()), QString(), c.sort,
                    QDir::Files | QDir::Hidden);
        std::vector<std::string> got;
        for (const QString& name : listed.entryList()) got.push_back(name.local8Bit());
        EXPECT_EQ(got, want) << c.what;
    }
    // Without the flag, the names' bytes.
    QDir bytewise(QString::fromUtf8(dir.path().c_str()), QString(), QDir::Name,
                  QDir::Files | QDir::Hidden);
    std::vector<std::string> got;
    for (const QString& name : bytewise.entryList()) got.push_back(name.local8Bit());
    // The set already iterates in order of unsigned bytes, so it serves as the expected list:
    // "Track 10.mp3" comes before "Track 2.mp3" here.
    EXPECT_EQ(got, std::vector<std::string>(names.begin(), names.end()));
}

}  // namespace
