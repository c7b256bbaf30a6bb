// The settings store's file form: what reads back, what a person writes, what a write keeps.
#include "ZConfig.h"  // the module under test

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "QString.h"
#include "support/Files.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Pins down the text form that ZConfig reads and writes, by putting ini text in a temporary
// folder, passing it through a store and comparing values or whole files byte for byte. Tables
// pair a raw value or line with the expected result, for text the store writes and for text typed
// by hand. Where a test writes, a second read-only store often reads the file afresh, so an answer
// held by the writer cannot hide a bad file. One hand-written sample serves both the reading test
// and the test that writes must leave other lines alone. This helper passes the length along so
// that NUL bytes survive.
QString utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

TEST(SettingsStoreFormat, AwkwardTextsRoundTripAndPlainOnesStayBare) {
    struct Case {
        std::string value;
        std::string onDisk;  // the value as the file shows it after "KEY = "
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"*.mp3;*.avi", "*.mp3;*.avi"},
        {"a = b", "a = b"},
        {"#not a comment", "#not a comment"},
        {";nor this", ";nor this"},
        {"[GROUP]", "[GROUP]"},
        {"back\\slash\\", "back\\slash\\"},
        {"in \"quotes\"", "in \"quotes\""},
        {"", ""},
        {"  leading", "\"  leading\""},
        {"trailing ", "\"trailing \""},
        {" ", "\" \""},
        {"\"starts quoted\"", "\"\\\"starts quoted\\\"\""},
        {"\"", "\"\\\"\""},
        {"line\nfeed\n", "\"line\\nfeed\\n\""},
        {"tab\tand\r\nCRLF", "\"tab\\tand\\r\\nCRLF\""},
        {"\\n stays\n", "\"\\\\n stays\\n\""},
        {std::string("nul\0bell\x07"
                     "esc\x1B",
                     13),
         "\"nul\\x00bell\\x07esc\\x1B\""},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5",
         "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5"},
        {"bad \xFF\xFE bytes \xC3", "bad \xFF\xFE bytes \xC3"},
    };
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ombrivane.ini");
    ZConfig writer(QString(file.c_str()), true);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString key = QString("K%1").arg(static_cast<int>(i));
        ASSERT_TRUE(writer.writeEntry("TEXT", key, utf8(cases[i].value))) << i;
    }
    const std::string text = readFile(file);
    ZConfig reader(QString(file.c_str()), false);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const QString key = QString("K%1").arg(static_cast<int>(i));
        const std::string& disk = cases[i].onDisk;
        // The newline in front ties the match to the start of a line, and the sign after the
        // number keeps K1 from matching K10. An empty value must end at the equals sign, with no
        // blank after it.
        const std::string line =
            "\nK" + std::to_string(i) + (disk.empty() ? " =" : " = " + disk) + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << text;
        // The writer could answer from what it remembers, so the fresh reader shows that the file
        // alone is enough.
        for (ZConfig* store : {&writer, &reader}) {
            QString back = store->readEntry("TEXT", key, "default");
            // An empty value that was stored has to come back empty: null or "default" would mean
            // the store took it for a missing key.
            EXPECT_FALSE(back.isNull());
            EXPECT_EQ(back.utf8(), cases[i].value);
        }
    }
}

TEST(SettingsStoreFormat, BooleansNumbersAndDefaults) {
    TempDir tmp(testsupport::kReadableByAll);
    const QString file(tmp.path("ombrivane.ini").c_str());
    ZConfig store(file, true);
    ASSERT_TRUE(store.writeEntry("HiSpeedMode", "Enabled", true));
    ASSERT_TRUE(store.writeEntry("HiSpeedMode", "Other", false));
    ASSERT_TRUE(store.writeEntry("N", "neg", -42));
    ASSERT_TRUE(store.writeEntry("N", "max", 2147483647));
    // In C++ a literal converts to bool more readily than to a class such as QString, so without
    // an overload of its own this text would be stored as true.
    ASSERT_TRUE(store.writeEntry("T", "literal", "text, not a flag"));
    // The search text spans two lines, so it also proves that the second key was put directly
    // below the first one in the same group.
    EXPECT_NE(readFile(file.utf8()).find("Enabled = true\nOther = false\n"), std::string::npos);

    ZConfig again(file, false);
    EXPECT_TRUE(again.readBoolEntry("HiSpeedMode", "Enabled", false));
    EXPECT_FALSE(again.readBoolEntry("HiSpeedMode", "Other", true));
    EXPECT_EQ(again.readNumEntry("N", "neg", 0), -42);
    EXPECT_EQ(again.readNumEntry("N", "max", 0), 2147483647);
    EXPECT_EQ(again.readEntry("T", "literal"), QString("text, not a flag"));

    // Missing group, missing key: the default given, the null text kept null.
    EXPECT_TRUE(again.readEntry("FILESELECT", "FILTER", QString()).isNull());
    EXPECT_TRUE(again.readEntry("HiSpeedMode", "Missing").isNull());
    EXPECT_EQ(again.readEntry("Nope", "Enabled", "dflt"), QString("dflt"));
    EXPECT_TRUE(again.readBoolEntry("Nope", "Enabled", true));
    EXPECT_EQ(again.readNumEntry("SYS_SYSTEM_SET", "DisplayTimeout", -1), -1);
    // Names are case-sensitive.
    EXPECT_FALSE(again.readBoolEntry("hispeedmode", "Enabled", false));
    // The file holds true under the exact spelling, so a lookup that ignored case would return
    // true here instead of the default.
    EXPECT_FALSE(again.readBoolEntry("HiSpeedMode", "enabled", false));
}

TEST(SettingsStoreFormat, HandWrittenValuesReadAsAPersonMeansThem) {
    struct Case {
        const char* line;
        bool flag;     // readBoolEntry with default false, then with default true
        bool flagSet;  // whether the line holds a boolean at all
        int number;    // readNumEntry with default 77
    };
    // Flags are true, false, 1 and 0, with letter case ignored, so "yes" and -7 are none. A number
    // must fill the whole value and fit an int: 12abc is not cut to 12, and 99999999999 exceeds
    // 2147483647, so both give the default 77.
    const Case cases[] = {
        {"V = true", true, true, 77},          {"V=FALSE", false, true, 77},
        {"V =   1  ", true, true, 1},          {"V\t=\t0", false, true, 0},
        {"V = True", true, true, 77},          {"V = yes", false, false, 77},
        {"V = 12abc", false, false, 77},       {"V = -7", false, false, -7},
        {"V = 99999999999", false, false, 77}, {"V =", false, false, 77},
    };
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ombrivane.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writeFile(file, std::string("[G]\n") + c.line + "\n");
        ZConfig store(QString(file.c_str()), false);
        EXPECT_EQ(store.readBoolEntry("G", "V", false), c.flag);
        // A line without a flag must return the default, so it reads false above and true here. A
        // line with one gives the same answer both times.
        EXPECT_EQ(store.readBoolEntry("G", "V", true), c.flagSet ? c.flag : true);
        EXPECT_EQ(store.readNumEntry("G", "V", 77), c.number);
    }
}

TEST(SettingsStoreFormat, HandWrittenQuotesAreLenient) {
    struct Case {
        const char* line;
        std::string value;
    };
    // Quotes count only if the closing one ends the value and is not itself escaped; otherwise the
    // whole text is taken as it stands, quotes included. In the last case the final quote belongs
    // to \", so the value is never closed. An \x needs two hex digits: \x4a and \x4B become J and
    // K, while \xZZ and \x4 stay as typed.
    const Case cases[] = {
        {"V = \"  padded  \"", "  padded  "},
        {"V = \"a\" and more", "\"a\" and more"},  // not one quoted value: taken literally
        {"V = \"unterminated", "\"unterminated"},
        {"V = \"\"", ""},
        {"V = \"C:\\dir\\x\\q\"", "C:\\dir\\x\\q"},  // unknown escapes kept as written
        {"V = \"\\x4a\\x4B\\xZZ\\x4\"", "JK\\xZZ\\x4"},
        {"V = \"ends in backslash\\\"", "\"ends in backslash\\\""},
    };
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ombrivane.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writeFile(file, std::string("[G]\n") + c.line + "\n");
        EXPECT_EQ(ZConfig(QString(file.c_str()), false).readEntry("G", "V").utf8(), c.value);
    }
}

// Each oddity here is relied on by a test below: the byte order mark before the first key, a key
// outside any group, a repeated EXIT, lines ending in CR LF, a header without its bracket and a
// last line without a newline. Changing a line means changing the expected text of the write test
// too.
const char kHandWritten[] =
    "\xEF\xBB\xBFtop = outside any group\n"
    "; wording of the screens\n"
    "  [ LANGUAGE ]  \n"
    "OPTIONS=Options\n"
    "   EXIT   =   Exit now   \n"
    "# EXIT = commented out\n"
    "exit = lower case is another key\n"
    "EXIT = a second EXIT does not count\n"
    "just some words\n"
    "[FILESELECT]\r\n"
    "FILTER = *.mp3;*.avi\r\n"
    "EQ = a=b=c\n"
    "\n"
    "; trailing comment\n"
    "[unclosed\n"
    "LOST = still in FILESELECT";

TEST(SettingsStoreFormat, HandWrittenFileReads) {
    struct Case {
        const char* group;
        const char* key;
        const char* value;  // null: missing
    };
    // The empty group name reaches the keys above the first header. Blanks inside the brackets are
    // trimmed, so LANGUAGE is found and " LANGUAGE " is not. A header that is never closed opens
    // no group, which leaves LOST in FILESELECT.
    const Case cases[] = {
        {"", "top", "outside any group"},
        {"LANGUAGE", "OPTIONS", "Options"},
        {"LANGUAGE", "EXIT", "Exit now"},
        {"LANGUAGE", "exit", "lower case is another key"},
        {"LANGUAGE", "# EXIT", nullptr},
        {"LANGUAGE", "just some words", nullptr},
        {"FILESELECT", "FILTER", "*.mp3;*.avi"},
        {"FILESELECT", "EQ", "a=b=c"},
        {"FILESELECT", "LOST", "still in FILESELECT"},
        {"unclosed", "LOST", nullptr},
        {" LANGUAGE ", "OPTIONS", nullptr},
    };
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ombrivane.ini");
    writeFile(file, kHandWritten);
    ZConfig store(QString(file.c_str()), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "/" + c.key);
        QString v = store.readEntry(c.group, c.key);
        // Missing keys must give null, not an empty text, so the two outcomes are checked in
        // different ways.
        if (c.value) {
            EXPECT_EQ(v.utf8(), c.value);
        } else {
            EXPECT_TRUE(v.isNull());
        }
    }
}

TEST(SettingsStoreFormat, WriteKeepsEverythingElseInPlace) {
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ombrivane.ini");
    writeFile(file, kHandWritten);
    // An unusual mode is set so that a new file with default permissions could not pass for the
    // old one.
    chmod(file.c_str(), 0640);
    ZConfig store(QString(file.c_str()), true);
    // The first EXIT is the one that reads find, so it is the one to change; altering the second
    // would leave the old value in force. The changed line gets the standard spacing, while
    // OPTIONS=Options, which was not written, keeps its own.
    ASSERT_TRUE(store.writeEntry("LANGUAGE", "EXIT", "Quit"));          // replaces the first
    ASSERT_TRUE(store.writeEntry("FILESELECT", "FILTER", "*.ogg"));     // keeps its CR
    ASSERT_TRUE(store.writeEntry("LANGUAGE", "ABOUT", "About"));        // after the last key
    ASSERT_TRUE(store.writeEntry("HiSpeedMode", "Enabled", true));      // a new group at the end
    // The last line of the sample has no newline, so one must be added before LASTDIR, or the two
    // entries would run together on one line.
    ASSERT_TRUE(store.writeEntry("FILESELECT", "LASTDIR", QString()));  // null stored as empty
    const std::string expected =
        "\xEF\xBB\xBFtop = outside any group\n"
        "; wording of the screens\n"
        "  [ LANGUAGE ]  \n"
        "OPTIONS=Options\n"
        "EXIT = Quit\n"
        "# EXIT = commented out\n"
        "exit = lower case is another key\n"
        "EXIT = a second EXIT does not count\n"
        "ABOUT = About\n"
        "just some words\n"
        "[FILESELECT]\r\n"
        "FILTER = *.ogg\r\n"
        "EQ = a=b=c\n"
        "\n"
        "; trailing comment\n"
        "[unclosed\n"
        "LOST = still in FILESELECT\n"
        "LASTDIR =\n"
        "\n"
        "[HiSpeedMode]\n"
        "Enabled = true\n";
    EXPECT_EQ(readFile(file), expected);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits, so 0640 can be compared
    // directly.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Beside it only the writers' lock file.
    EXPECT_EQ(tmp.names(), (std::set<std::string>{"ombrivane.ini", ".ombrivane.ini.lock"}));
    ZConfig reader(QString(file.c_str()), false);
    EXPECT_EQ(reader.readEntry("LANGUAGE", "EXIT"), QString("Quit"));
    QString lastDir = reader.readEntry("FILESELECT", "LASTDIR", "dflt");
    // The null text was stored as "LASTDIR =", so it reads back as present but empty, and the
    // default "dflt" is not used.
    EXPECT_TRUE(lastDir.isEmpty() && !lastDir.isNull());
}

TEST(SettingsStoreFormat, NamesThatCannotBeWrittenBackAreRefused) {
    // Each name here would be read back as something else. A ] closes the header early, outer
    // blanks are trimmed, and a newline splits the line. Keys before any header have no header to
    // be written under, so the empty group is refused too.
    const char* const badGroups[] = {"", "a]b", " G", "G ", "line\nfeed"};
    // Written out, "a=b = x" would read back as key a with the value "b = x", and a key starting
    // with ; or # would become a comment.
    const char* const badKeys[] = {"", "a=b", "[K", ";K", "#K", " K", "K\t", "K\n"};
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ombrivane.ini");
    writeFile(file, "[G]\nK = v\n");
    ZConfig store(QString(file.c_str()), true);
    for (const char* g : badGroups) EXPECT_FALSE(store.writeEntry(g, "K", "x")) << g;
    for (const char* k : badKeys) EXPECT_FALSE(store.writeEntry("G", k, "x")) << k;
    EXPECT_EQ(readFile(file), "[G]\nK = v\n");
}

TEST(SettingsStoreFormat, WritesThroughASymbolicLinkToItsTarget) {
    TempDir tmp(testsupport::kReadableByAll);
    const std::string target = tmp.path("real.ini");
    const std::string link = tmp.path("ombrivane.ini");
    writeFile(target, "[G]\nK = old\n");
    // The target is given relative to the link, so it has to be resolved from the link's folder
    // and not from the current directory of the test.
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
    ZConfig store(QString(link.c_str()), true);
    ASSERT_TRUE(store.writeEntry("G", "K", "new"));
    struct stat st;
    // lstat looks at the link itself, where stat would follow it to the target. Renaming a new
    // file over the link's path would turn it into a regular file and leave real.ini with the old
    // value.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(target), "[G]\nK = new\n");
}

}  // namespace
