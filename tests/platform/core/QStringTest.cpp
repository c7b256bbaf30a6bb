// QString: null against empty, sharing and detaching, and the 8-bit encodings.
#include "QString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "QStringList.h"

TEST(QStringTest, NullIsDistinctFromEmpty) {
    QString null;
    QString empty("");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(null, empty);  // equal as texts, as in the toolkit
    EXPECT_TRUE(QString(static_cast<const char*>(nullptr)).isNull());
    EXPECT_FALSE(null.mid(0).isEmpty() && !null.mid(0).isNull());
}

TEST(QStringTest, CopiesShareAndChangesDetach) {
    QString a = QString::fromUtf8("abc");
    QString b = a;
    EXPECT_EQ(a.unicode(), b.unicode());  // one buffer for both
    b += QString("d");
    EXPECT_EQ(a, QString("abc"));
    EXPECT_EQ(b, QString("abcd"));
    QString c = a.lower();
    EXPECT_EQ(a.utf8(), "abc");
    EXPECT_EQ(c.utf8(), "abc");
}

TEST(QStringTest, EncodingsRoundTrip) {
    struct Case {
        const char* bytes;
        int length;  // in UTF-16 code units after decoding as UTF-8
    };
    const Case cases[] = {
        {"plain", 5},
        {"caf\xC3\xA9", 4},           // two-byte sequence
        {"\xE2\x82\xAC", 1},          // euro sign
        {"\xF0\x9F\x8E\xB5", 2},      // outside the BMP: a surrogate pair
        {"\xF0\x9F\x92\x80.mp3", 6},  // its low half falls where kept bytes live
        {"\xF0\xAD\xB2\x80", 2},      // U+2DC80: its low 16 bits are those of a kept byte
        {"bad\xFF\xFEname", 9},       // bytes that never start a sequence
        {"\xC3", 1},                  // truncated sequence
        {"\xC0\xAF", 2},              // overlong "/"
        {"\xED\xA0\x80", 3},          // encoded surrogate
        {"mix\xE9\xC3\xA9", 5},       // Latin-1 byte then valid UTF-8
        {"\xDF\xBF\xE0\xA0\x80", 2},  // the last two-byte and the first three-byte code point
        {"\xE0\x9F\xBF", 3},          // overlong three-byte sequence
        {"\xF4\x8F\xBF\xBF", 2},      // the last code point
        {"\xF4\x90\x80\x80", 4},      // past the last code point
    };
    for (const Case& c : cases) {
        QString s = QString::fromUtf8(c.bytes);
        EXPECT_EQ(s.length(), c.length) << c.bytes;
        EXPECT_EQ(s.utf8(), std::string(c.bytes)) << c.bytes;
    }
    QString latin = QString::fromLatin1("\xE9t\xE9");
    EXPECT_EQ(latin.length(), 3);
    EXPECT_EQ(latin.latin1(), "\xE9t\xE9");
    EXPECT_EQ(latin.utf8(), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(QString::fromUtf8("\xE2\x82\xAC").latin1(), "?");
}

TEST(QStringTest, Local8BitFollowsTheLocale) {
    std::setlocale(LC_ALL, "C");  // plain ASCII locales read names as UTF-8
    const std::string name = "Lied \xC3\xBC \xFF.mp3";
    EXPECT_EQ(QString::fromLocal8Bit(name.c_str()).local8Bit(), name);
    EXPECT_EQ(QString::fromLocal8Bit("\xC3\xBC").length(), 1);
}

TEST(QStringTest, SearchAndPieces) {
    QString s("/a/b/prog");
    EXPECT_EQ(s.findRev(QChar('/')), 4);
    EXPECT_EQ(s.find(QString("b")), 3);
    EXPECT_EQ(s.find(QString("zz")), -1);
    EXPECT_EQ(s.find(QString("/"), 2), 2);
    EXPECT_EQ(s.left(5), QString("/a/b/"));
    EXPECT_EQ(s.mid(5), QString("prog"));
    EXPECT_EQ(QString("  x y \n").stripWhiteSpace(), QString("x y"));
    EXPECT_EQ(QString("AbC").lower(), QString("abc"));
}

TEST(QStringTest, ArgFillsMarkers) {
    EXPECT_EQ(QString("%1/mplayer").arg(QString("/opt/")), QString("/opt//mplayer"));
    EXPECT_EQ(QString("%1%2").arg(QString("/a%1/"), QString("x.ini")), QString("/a%1/x.ini"));
    EXPECT_EQ(QString("echo %1 >f").arg(-98), QString("echo -98 >f"));
    EXPECT_EQ(QString("%2-%1").arg(QString("a")), QString("%2-a"));
    EXPECT_EQ(QString("none").arg(QString("a")), QString("none"));
}

TEST(QStringTest, NumbersParse) {
    struct Case {
        const char* text;
        int value;
        bool ok;
    };
    const Case cases[] = {{"42", 42, true},         {" -7 ", -7, true}, {"+3", 3, true},
                          {"", 0, false},           {"4x", 0, false},   {"x", 0, false},
                          {"99999999999", 0, false}};
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(QString(c.text).toInt(&ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(QStringTest, SortIsByCodePoint) {
    QStringList list{QString("apple"),
                     QString("Zoo"),
                     QString("."),
                     QString(".."),
                     QString("(old)"),
                     QString("9"),
                     QString::fromUtf8("\xF0\x9F\x8E\xB5"),
                     QString::fromUtf8("\xEF\xBC\xA1"),
                     QString("app")};
    list.sort();
    QStringList want{QString("(old)"),
                     QString("."),
                     QString(".."),
                     QString("9"),
                     QString("Zoo"),
                     QString("app"),
                     QString("apple"),
                     QString::fromUtf8("\xEF\xBC\xA1"),
                     QString::fromUtf8("\xF0\x9F\x8E\xB5")};
    EXPECT_EQ(list, want);
}

namespace {

// Names as a directory gives them: proper UTF-8 and bytes that do not decode, one after
// another in one block, as the texts that point into it must read them.
const char* const kSharedNames[] = {
    "track 01.mp3",
    ".",
    "..",
    "caf\xC3\xA9",
    "\xE2\x82\xAC 5",
    "\xF0\x9F\x8E\xB5 song",  // a surrogate pair once decoded
    "\xF0\x9F\x92\x80",       // its low half falls where kept bytes live
    "bad\xFF\xFEname",
    "\xC3",          // truncated sequence
    "\xC0\xAF",      // overlong "/"
    "\xED\xB2\x80",  // an encoded U+DC80, a kept byte's code unit
    "mix\xE9\xC3\xA9",
    "\xEF\xBC\xA1",
    "Zoo",
    "a",
};

struct SharedNames {
    explicit SharedNames(TextBytes::Encoding encoding = TextBytes::Encoding::Utf8)
        : encoding(encoding) {
        for (const char* name : kSharedNames) {
            offsets.push_back(block.size());
            block.append(name, std::strlen(name));
        }
    }
    // A fresh text for name i, so that every check starts from the undecoded bytes.
    QString shared(size_t i) const {
        return block.text(offsets[i], std::strlen(kSharedNames[i]), encoding);
    }
    // The same name decoded at once.
    QString decoded(size_t i) const {
        return encoding == TextBytes::Encoding::Latin1 ? QString::fromLatin1(kSharedNames[i])
                                                       : QString::fromUtf8(kSharedNames[i]);
    }
    TextBytes::Encoding encoding;
    TextBytes block;
    std::vector<size_t> offsets;
};

std::u16string unitsOf(const QString& s) {
    return std::u16string(s.unicode(), static_cast<size_t>(s.length()));
}

void expectSameText(const QString& got, const QString& want, const char* what) {
    EXPECT_EQ(got.isNull(), want.isNull()) << what;
    EXPECT_EQ(unitsOf(got), unitsOf(want)) << what;
}

}  // namespace

// Each name read from the shared bytes against the same name decoded at once: every
// operation, and equality and order against every name of both encodings, each side shared or
// decoded.
TEST(QStringTest, SharedBytesReadAsTheirDecodedText) {
    std::setlocale(LC_ALL, "C");
    const SharedNames utf8Names(TextBytes::Encoding::Utf8);
    const SharedNames latin1Names(TextBytes::Encoding::Latin1);
    const size_t n = std::size(kSharedNames);
    for (const SharedNames* encoded : {&utf8Names, &latin1Names}) {
        const SharedNames& names = *encoded;
        const bool latin1 = names.encoding == TextBytes::Encoding::Latin1;
        for (size_t i = 0; i < n; ++i) {
            const QString want = names.decoded(i);
            const char* name = kSharedNames[i];
            EXPECT_FALSE(names.shared(i).isNull()) << name;
            EXPECT_FALSE(names.shared(i).isEmpty()) << name;
            EXPECT_EQ(names.shared(i).length(), want.length()) << name;
            for (int k = -1; k <= want.length(); ++k)
                EXPECT_EQ(names.shared(i).at(k), want.at(k)) << name << " at " << k;
            EXPECT_EQ(names.shared(i).utf8(), want.utf8()) << name;
            EXPECT_EQ(latin1 ? names.shared(i).latin1() : names.shared(i).utf8(), std::string(name))
                << name;
            EXPECT_EQ(names.shared(i).latin1(), want.latin1()) << name;
            EXPECT_EQ(names.shared(i).local8Bit(), want.local8Bit()) << name;
            EXPECT_EQ(unitsOf(names.shared(i)), unitsOf(want)) << name;
            expectSameText(names.shared(i).mid(1), want.mid(1), name);
            expectSameText(names.shared(i).left(2), want.left(2), name);
            expectSameText(names.shared(i).lower(), want.lower(), name);
            expectSameText(names.shared(i) + QString("/x"), want + QString("/x"), name);
            expectSameText(QString("x/") + names.shared(i), QString("x/") + want, name);
            EXPECT_EQ(names.shared(i).find(QChar('a')), want.find(QChar('a'))) << name;
            EXPECT_EQ(names.shared(i).findRev(QChar('.')), want.findRev(QChar('.'))) << name;
            // Only bytes that decode and encode back unchanged are handed out as UTF-8.
            size_t bytes = 0;
            const char* utf8 = names.shared(i).properUtf8(&bytes);
            bool kept = latin1 && want.utf8() != name;  // Latin-1 beyond ASCII is no UTF-8
            for (int k = 0; k < want.length(); ++k)
                kept = kept || (want.unicode()[k] >= 0xDC80 && want.unicode()[k] <= 0xDCFF &&
                                !(k > 0 && want.unicode()[k - 1] >= 0xD800 &&
                                  want.unicode()[k - 1] <= 0xDBFF));
            EXPECT_EQ(utf8 != nullptr, !kept) << name;
            if (utf8) {
                EXPECT_EQ(std::string(utf8, bytes), std::string(name)) << name;
            }
        }
        for (const SharedNames* other : {&utf8Names, &latin1Names}) {
            const SharedNames& others = *other;
            for (size_t i = 0; i < n; ++i) {
                for (size_t j = 0; j < n; ++j) {
                    const QString a = names.decoded(i), b = others.decoded(j);
                    const int want = a.compare(b);
                    const std::string pair = std::string(kSharedNames[i]) + " | " + kSharedNames[j];
                    EXPECT_EQ(names.shared(i).compare(others.shared(j)), want) << pair;
                    EXPECT_EQ(names.shared(i).compare(b), want) << pair;
                    EXPECT_EQ(a.compare(others.shared(j)), want) << pair;
                    EXPECT_EQ(names.shared(i) == others.shared(j), a == b) << pair;
                    EXPECT_EQ(names.shared(i) == b, a == b) << pair;
                    EXPECT_EQ(a == others.shared(j), a == b) << pair;
                    EXPECT_EQ(names.shared(i) < others.shared(j), a < b) << pair;
                }
            }
        }
    }
}

TEST(QStringTest, SharedBytesOutliveTheirBlockAndNeverChange) {
    std::setlocale(LC_ALL, "C");
    QString first, empty, copy;
    {
        TextBytes block;
        block.append("Folder 1", 8);
        first = block.local8BitText(0, 8);
        empty = block.local8BitText(8, 0);
        // Appending after a text was handed out: the text keeps the bytes it had.
        block.append("\xC3\xA9t\xC3\xA9", 5);
        copy = block.local8BitText(8, 5);
        EXPECT_EQ(block.size(), 13u);
        EXPECT_EQ(std::string(block.data(), block.size()), "Folder 1\xC3\xA9t\xC3\xA9");
    }  // the block object is gone; the texts hold the bytes
    EXPECT_EQ(first, QString("Folder 1"));
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(copy.length(), 3);

    // A copy shares the bytes; reading one copy's characters leaves the other as it was.
    QString other = copy;
    size_t n = 0, m = 0;
    EXPECT_EQ(copy.properUtf8(&n), other.properUtf8(&m));
    EXPECT_EQ(copy.unicode()[0], u'\u00E9');
    EXPECT_EQ(copy.properUtf8(&n), nullptr);  // code units now
    ASSERT_NE(other.properUtf8(&m), nullptr);
    EXPECT_EQ(std::string(other.properUtf8(&m), m), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(copy, other);
    QString moved = std::move(other);
    EXPECT_TRUE(other.isNull());  // NOLINT: a moved-from text is null
    EXPECT_EQ(moved, copy);
}

TEST(QStringTest, SharedBytesSortAsTheirDecodedText) {
    std::setlocale(LC_ALL, "C");
    const SharedNames names;
    QStringList shared, decoded;
    for (size_t i = std::size(kSharedNames); i-- > 0;) {
        shared.append(names.shared(i));
        decoded.append(names.decoded(i));
    }
    shared.sort();
    decoded.sort();
    ASSERT_EQ(shared.count(), decoded.count());
    for (int i = 0; i < shared.count(); ++i) EXPECT_EQ(shared[i].utf8(), decoded[i].utf8()) << i;
}
