#include "QString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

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

TEST(QStringListTest, SplitAndJoin) {
    QStringList parts = QStringList::split(QString(";"), QString("*.mp3;;*.avi;"));
    ASSERT_EQ(parts.count(), 2);
    EXPECT_EQ(parts[0], QString("*.mp3"));
    EXPECT_EQ(parts.join(QString("|")), QString("*.mp3|*.avi"));
}
