// QDir: reading, filtering and sorting a folder's names, and its stamp of the folder.
#include "QDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "QFileInfo.h"
#include "QStringList.h"
#include "support/Files.h"
#include "support/ProcessCheck.h"

namespace {

using testsupport::realPath;
using testsupport::TempDir;
using Names = std::vector<std::string>;

const std::string kLongName = std::string(251, 'x') + ".mp3";  // 255 bytes, the longest name
const std::string kBadBytes = "bad\xFF\xFE.mp3";               // not valid UTF-8
const std::string kLineFeed = "line\nfeed";

QString text(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<int>(bytes.size()));
}

// The names as the file system's bytes, in the list's order.
Names bytesOf(const QStringList& list) {
    Names out;
    for (const QString& s : list) out.push_back(s.local8Bit());
    return out;
}

Names sortedBytes(const QStringList& list) {
    Names out = bytesOf(list);
    std::sort(out.begin(), out.end());
    return out;
}

Names sorted(Names n) {
    std::sort(n.begin(), n.end());
    return n;
}

void writeFile(const std::string& path, const std::string& content = "") {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fd);
}

void makeDir(const std::string& path, mode_t mode = 0755) {
    ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;  // not narrowed by the umask
}

void makeSocket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);  // the socket's name stays in the directory
}

// A music folder with every kind of entry the browser meets.
class QDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        for (const char* d : {"Rock", "jazz", "(old)", ".config"}) makeDir(at(d));
        for (const std::string& f :
             {std::string("Live.mp3"), std::string("LIVE.MP3"), std::string(".hidden.mp3"),
              std::string("a.mp3x"), std::string("a.avi"), kLineFeed, kBadBytes, kLongName})
            writeFile(at(f));
        ASSERT_EQ(::symlink("Rock", at("toRock").c_str()), 0);
        ASSERT_EQ(::symlink("Live.mp3", at("toLive").c_str()), 0);
        ASSERT_EQ(::symlink("missing", at("dangling").c_str()), 0);
        ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0644), 0);
        makeSocket(at("sock"));
    }
    std::string at(const std::string& name) const { return dir.path() + "/" + name; }
    QString qpath() const { return text(dir.path()); }

    TempDir dir{testsupport::kReadableByAll};  // an unprivileged child has to reach inside
};

const Names kAllDirs = {".", "..", ".config", "(old)", "Rock", "jazz", "toRock"};
const Names kAllFiles = {"Live.mp3", "LIVE.MP3", ".hidden.mp3", "a.mp3x", "a.avi",
                         "toLive",   kLineFeed,  kBadBytes,     kLongName};

// The browser's two passes over one directory object, as it sets them up.
TEST_F(QDirTest, FolderAndFilePassesOfTheBrowser) {
    struct Case {
        const char* nameFilter;
        Names files;
    };
    const Case cases[] = {
        {"", kAllFiles},
        {"*", kAllFiles},
        {"*.mp3", {"Live.mp3", "LIVE.MP3", ".hidden.mp3", kBadBytes, kLongName}},
        {"*.avi;toL*", {"a.avi", "toLive"}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameFilter);
        QDir d(qpath(), c.nameFilter, QDir::Name | QDir::IgnoreCase, QDir::All);
        d.setMatchAllDirs(true);
        d.setFilter(QDir::Dirs | QDir::Hidden);
        ASSERT_TRUE(d.isReadable());
        EXPECT_EQ(sortedBytes(d.entryList(-1, -1)), sorted(kAllDirs));  // filter waived for dirs
        d.setFilter(QDir::Files | QDir::Hidden);
        EXPECT_EQ(sortedBytes(d.entryList(-1, -1)), sorted(c.files));
        // Sorted again (ignoring case), the names cannot be handed as places of the block.
        bool handed = false;
        EXPECT_FALSE(d.entryPlaces(
            [&](const TextBytes&, const TextBytes::Piece*, size_t) { handed = true; }));
        EXPECT_FALSE(handed);
        // In the order read, as the browser lists, the places are the very texts, in order.
        for (int order : {int(QDir::Name), int(QDir::Natural)}) {
            SCOPED_TRACE(order);
            QDir plain(qpath(), c.nameFilter, order, QDir::All);
            plain.setMatchAllDirs(true);
            for (int pass : {QDir::Dirs | QDir::Hidden, QDir::Files | QDir::Hidden}) {
                plain.setFilter(pass);
                QStringList placed;
                EXPECT_TRUE(plain.entryPlaces(
                    [&](const TextBytes& names, const TextBytes::Piece* places, size_t n) {
                        for (size_t i = 0; i < n; ++i) placed.push_back(names.piece(places[i]));
                    },
                    2));
                EXPECT_EQ(bytesOf(placed), bytesOf(plain.entryList(-1, -1)));
            }
        }
    }
}

TEST_F(QDirTest, TypeAndNameFilters) {
    struct Case {
        const char* what;
        int filter;
        const char* nameFilter;
        bool matchAllDirs;
        Names names;
    };
    const Case cases[] = {
        {"hidden names dropped, . and .. kept",
         QDir::Dirs,
         "",
         false,
         {".", "..", "(old)", "Rock", "jazz", "toRock"}},
        {"hidden files dropped",
         QDir::Files,
         "*.mp3",
         false,
         {"Live.mp3", "LIVE.MP3", kBadBytes, kLongName}},
        {"filter applies to dirs without matchAllDirs",
         QDir::Dirs | QDir::Hidden,
         "r*;.*",
         false,
         {".", "..", ".config", "Rock"}},
        {"links themselves dropped",
         QDir::Dirs | QDir::Files | QDir::NoSymLinks,
         "*o*",
         false,
         {"(old)", "Rock"}},
        {"system entries", QDir::System | QDir::Hidden, "", false, {"fifo", "sock", "dangling"}},
        {"no type bit, nothing", QDir::Hidden, "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir d(qpath(), c.nameFilter);
        d.setMatchAllDirs(c.matchAllDirs);
        EXPECT_EQ(sortedBytes(d.entryList(c.filter)), sorted(c.names));
    }
}

TEST_F(QDirTest, NamesKeepTheirBytes) {
    QDir d(qpath(), "", QDir::Name, QDir::Files | QDir::Hidden);
    QStringList names = d.entryList();
    int seen = 0;
    for (const QString& name : names) {
        std::string bytes = name.local8Bit();
        if (bytes == kBadBytes || bytes == kLineFeed || bytes == kLongName) ++seen;
        // Every listed name leads back to its entry.
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() + "/" + bytes)) << bytes;
    }
    EXPECT_EQ(seen, 3);
}

TEST(QDirWildcardTest, PatternTable) {
    TempDir dir{testsupport::kReadableByAll};
    const Names files = {"Live.mp3", "LIVE.MP3",        ".hidden.mp3", "a.mp3x",
                         "b.ogg",    "Caf\xC3\xA9.mp3", "bad\xFF.mp3", "\xF0\x9F\x8E\xB5.mp3"};
    for (const std::string& f : files) writeFile(dir.path() + "/" + f);
    struct Case {
        const char* pattern;
        Names names;
    };
    const Names mp3 = {"Live.mp3",        "LIVE.MP3",    ".hidden.mp3",
                       "Caf\xC3\xA9.mp3", "bad\xFF.mp3", "\xF0\x9F\x8E\xB5.mp3"};
    Names mp3AndOgg = mp3;
    mp3AndOgg.push_back("b.ogg");
    const Case cases[] = {
        {"", files},
        {"*", files},
        {"*.mp3", mp3},
        {"*.MP3", mp3},
        {"*.mp3;*.ogg", mp3AndOgg},
        {"*.ogg *.mp3x", {"b.ogg", "a.mp3x"}},
        {" ;*.ogg;; \t", {"b.ogg"}},
        {"*.ogg;*", files},
        {"a.mp3", {}},  // the whole name has to match
        {"*.mp", {}},
        {"*mp3*",
         {"Live.mp3", "LIVE.MP3", ".hidden.mp3", "a.mp3x", "Caf\xC3\xA9.mp3", "bad\xFF.mp3",
          "\xF0\x9F\x8E\xB5.mp3"}},
        {"live*", {"Live.mp3", "LIVE.MP3"}},
        {"L?VE.mp3", {"Live.mp3", "LIVE.MP3"}},
        {"?.mp3x", {"a.mp3x"}},
        {"??.mp3x", {}},
        {".*", {".hidden.mp3"}},
        {"*.*.*", {".hidden.mp3"}},                // a leading "." is an ordinary character
        {"caf?.mp3", {"Caf\xC3\xA9.mp3"}},         // "?" is one character, not one byte
        {"CAF\xC3\x89.mp3", {"Caf\xC3\xA9.mp3"}},  // Latin-1 capitals fold too
        {"bad?.mp3", {"bad\xFF.mp3"}},             // an undecodable byte is one character
        {"?.mp3", {"\xF0\x9F\x8E\xB5.mp3"}},       // so is a character beyond U+FFFF
        {"*a*a*a*a*a*a*a*a*b", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        QDir d(text(dir.path()), text(c.pattern));
        EXPECT_EQ(sortedBytes(d.entryList(QDir::Files | QDir::Hidden)), sorted(c.names));
    }
}

TEST(QDirSortTest, SortSpecs) {
    TempDir dir{testsupport::kReadableByAll};
    for (const char* name : {"B", "a", "C"}) writeFile(dir.path() + "/" + name, name);
    makeDir(dir.path() + "/dz");
    makeDir(dir.path() + "/Dy");
    struct Case {
        int filter;
        int sort;
        Names names;
    };
    const int files = QDir::Files, all = QDir::Dirs | QDir::Files;
    const Case cases[] = {
        {files, QDir::Name, {"B", "C", "a"}},
        {files, QDir::Name | QDir::IgnoreCase, {"a", "B", "C"}},
        {files, QDir::Name | QDir::IgnoreCase | QDir::Reversed, {"C", "B", "a"}},
        // Folders and files are read apart; asked for together they come in one order.
        {all, QDir::Name, {".", "..", "B", "C", "Dy", "a", "dz"}},
        {all, QDir::Name | QDir::Reversed, {"dz", "a", "Dy", "C", "B", "..", "."}},
        {all,
         QDir::Name | QDir::IgnoreCase | QDir::DirsFirst,
         {".", "..", "Dy", "dz", "a", "B", "C"}},
        {all,
         QDir::Name | QDir::DirsFirst | QDir::Reversed,
         {"dz", "Dy", "..", ".", "a", "C", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        QDir d(text(dir.path()), "", c.sort, c.filter);
        EXPECT_EQ(bytesOf(d.entryList()), c.names);
        // In pieces of any size the list is the same, in the same order, none too large.
        for (size_t most : {1, 3, 4096}) {
            SCOPED_TRACE(most);
            QStringList joined;
            size_t largest = 0;
            d.entryPieces(
                [&](const QStringList& piece) {
                    largest = std::max(largest, piece.size());
                    joined.insert(joined.end(), piece.begin(), piece.end());
                },
                most);
            EXPECT_EQ(bytesOf(joined), c.names);
            EXPECT_LE(largest, most);
        }
    }
    QDir unsorted(text(dir.path()), "", QDir::Name, QDir::Files);
    EXPECT_EQ(sortedBytes(unsorted.entryList(-1, QDir::Unsorted)), Names({"B", "C", "a"}));
}

// An independent model of the name orders over code points: letters folded (ASCII and
// Latin-1), ties between names that differ only in case broken by code point.
std::u32string codePoints(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
        out += cp;
        i += 1 + extra;
    }
    return out;
}

char32_t folded(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    return c;
}

bool modelLess(const std::string& a, const std::string& b, bool ignoreCase) {
    std::u32string x = codePoints(a), y = codePoints(b);
    if (ignoreCase) {
        std::u32string fx = x, fy = y;
        for (char32_t& c : fx) c = folded(c);
        for (char32_t& c : fy) c = folded(c);
        if (fx != fy) return fx < fy;
    }
    return x < y;
}

// Enough names, with long shared beginnings, names that end where others go on, names that
// differ only in case and characters beyond U+FFFF, to take the sort past its short-run case.
TEST(QDirSortTest, ManyNamesInBothNameOrders) {
    TempDir dir{testsupport::kReadableByAll};
    const char* prefixes[] = {"", "track ", "TRACK ", "Folder ", "Folder 1"};
    const char* pieces[] = {"a",
                            "A",
                            "b",
                            "B",
                            "0",
                            "1",
                            "01",
                            " ",
                            "-",
                            "\xC3\xA9",
                            "\xC3\x89",
                            "\xC3\x9F",
                            "\xE4\xB8\xAD",
                            "\xF0\x9F\x8E\xB5",
                            "\xEF\xBC\x81",
                            "z",
                            "Z",
                            "_",
                            ".mp3",
                            ".MP3"};
    std::set<std::string> unique;
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    while (unique.size() < 600) {
        std::string name = prefixes[next(5)];
        for (unsigned k = 0, n = 1 + next(5); k < n; ++k) name += pieces[next(20)];
        if (name[0] != '.') unique.insert(name);
    }
    for (const std::string& name : unique) writeFile(dir.path() + "/" + name);

    for (bool ignoreCase : {false, true}) {
        SCOPED_TRACE(ignoreCase);
        Names expected(unique.begin(), unique.end());
        std::sort(expected.begin(), expected.end(),
                  [ignoreCase](const std::string& a, const std::string& b) {
                      return modelLess(a, b, ignoreCase);
                  });
        const int sort = QDir::Name | (ignoreCase ? QDir::IgnoreCase : 0);
        QDir d(text(dir.path()), "", sort, QDir::Files);
        EXPECT_EQ(bytesOf(d.entryList()), expected);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(bytesOf(d.entryList(-1, sort | QDir::Reversed)), expected);
    }
}

// Bytes that do not decode are kept as characters above all others, so such names cannot be
// sorted by their bytes: they must still come in the order the text compares in.
TEST(QDirSortTest, NamesWithUndecodableBytesSortAsText) {
    TempDir dir{testsupport::kReadableByAll};
    const Names files = {
        "a",     "b",      "bz", "b\xFF", "b\xC3\xA9", "b\xF0\x9F\x8E\xB5", "\xFF", "\xEF\xBC\x81",
        "b\xFE", "b\x80z", "c"};
    for (const std::string& f : files) writeFile(dir.path() + "/" + f);
    QStringList expected;
    for (const std::string& f : files) expected.push_back(text(f));
    std::sort(expected.begin(), expected.end());
    QDir d(text(dir.path()), "", QDir::Name, QDir::Files);
    EXPECT_EQ(bytesOf(d.entryList()), bytesOf(expected));
}

// One object reads its directory once: the folder pass and the file pass that follow see the
// directory at the same moment, whatever changes in between; a new object sees the change.
TEST_F(QDirTest, PassesOfOneObjectSeeOneReading) {
    QDir d(qpath(), "*.mp3", QDir::Name, QDir::All);
    d.setMatchAllDirs(true);
    const Names dirsBefore = bytesOf(d.entryList(QDir::Dirs | QDir::Hidden));
    writeFile(at("new.mp3"));
    ASSERT_EQ(::rmdir(at("jazz").c_str()), 0);
    ASSERT_EQ(::unlink(at("Live.mp3").c_str()), 0);
    const Names files = {".hidden.mp3", "LIVE.MP3", "Live.mp3", kBadBytes, kLongName};
    EXPECT_EQ(bytesOf(d.entryList(QDir::Files | QDir::Hidden)), sorted(files));
    EXPECT_EQ(bytesOf(d.entryList(QDir::Dirs | QDir::Hidden)), dirsBefore);
    EXPECT_EQ(dirsBefore, sorted(kAllDirs));

    QDir fresh(qpath(), "*.mp3", QDir::Name, QDir::All);
    fresh.setMatchAllDirs(true);
    const Names filesNow = {".hidden.mp3", "LIVE.MP3", kBadBytes, kLongName, "new.mp3"};
    EXPECT_EQ(sortedBytes(fresh.entryList(QDir::Files | QDir::Hidden)), sorted(filesNow));
    EXPECT_EQ(sortedBytes(fresh.entryList(QDir::Dirs | QDir::Hidden)),
              sorted({".", "..", ".config", "(old)", "Rock", "toRock"}));
}

// Runs the checks as an unprivileged user: permission bits stop no read for root.
TEST(QDirPermissionTest, ReadabilityNeedsReadAndSearch) {
    TempDir dir{testsupport::kReadableByAll};
    makeDir(dir.path() + "/open", 0755);
    makeDir(dir.path() + "/noread", 0311);
    makeDir(dir.path() + "/nosearch", 0666);
    makeDir(dir.path() + "/none", 0000);
    writeFile(dir.path() + "/file");
    ::chmod((dir.path() + "/file").c_str(), 0755);  // readable and executable, yet no directory

    struct Case {
        const char* name;
        bool readable;
    };
    const Case cases[] = {{"open", true},  {"noread", false}, {"nosearch", false},
                          {"none", false}, {"file", false},   {"missing", false}};
    const int count = static_cast<int>(std::size(cases));

    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!testsupport::dropPrivileges()) ::_exit(255);
        if (::geteuid() == 0) ::_exit(254);
        int bits = 0;
        for (int i = 0; i < count; ++i)
            if (QDir(text(dir.path() + "/" + cases[i].name)).isReadable()) bits |= 1 << i;
        // A folder that cannot be opened is still listed by its parent.
        QStringList listed = QDir(text(dir.path()), "").entryList(QDir::Dirs);
        if (std::find(listed.begin(), listed.end(), QString("none")) != listed.end())
            bits |= 1 << count;
        ::_exit(bits);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int bits = WEXITSTATUS(status);
    ASSERT_LT(bits, 254) << "could not drop privileges";
    for (int i = 0; i < count; ++i)
        EXPECT_EQ((bits >> i & 1) != 0, cases[i].readable) << cases[i].name;
    EXPECT_TRUE(bits >> count & 1) << "unreadable folder missing from its parent's list";
}

TEST_F(QDirTest, CanonicalPath) {
    const std::string base = realPath(dir.path());
    ASSERT_FALSE(base.empty());
    struct Case {
        std::string path;
        std::string canonical;  // empty: cannot be determined
    };
    const Case cases[] = {
        {dir.path(), base},
        {at("toRock"), base + "/Rock"},
        {at("Rock/../jazz"), base + "/jazz"},
        {at("Rock/.."), base},
        {at("toRock/.."), base},  // ".." of a link's target
        {at("Rock/"), base + "/Rock"},
        {at("./Rock//"), base + "/Rock"},
        {"/" + dir.path(), base},  // "//x"
        {"//", "/"},
        {"/", "/"},
        {"/..", "/"},
        {at("missing"), ""},
        {at("dangling"), ""},
        {at("Live.mp3/.."), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QString got = QDir(text(c.path)).canonicalPath();
        EXPECT_EQ(got.local8Bit(), c.canonical);
    }
}

TEST_F(QDirTest, EmptyPathIsTheWorkingDirectory) {
    char saved[PATH_MAX];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(at("Rock").c_str()), 0);
    QDir here(QString(), "");
    const bool readable = here.isReadable();
    const std::string canonical = here.canonicalPath().local8Bit();
    const Names dirs = sortedBytes(here.entryList(QDir::Dirs));
    const std::string relative = QDir("../jazz").canonicalPath().local8Bit();
    ASSERT_EQ(::chdir(saved), 0);

    EXPECT_TRUE(readable);
    EXPECT_EQ(canonical, realPath(at("Rock")));
    EXPECT_EQ(dirs, Names({".", ".."}));
    EXPECT_EQ(relative, realPath(at("jazz")));
}

TEST_F(QDirTest, FileInfoTable) {
    struct Case {
        std::string path;
        bool isDir;
    };
    const Case cases[] = {
        {at("Rock"), true},
        {at("toRock"), true},
        {at("Live.mp3"), false},
        {at("toLive"), false},
        {at("dangling"), false},
        {at("fifo"), false},
        {at("sock"), false},
        {at("missing"), false},
        {"", false},
        {at("Rock/.."), true},
        {at("Rock/"), true},
        {"/" + dir.path() + "/Rock", true},  // a path from the root's "//"
        {at("Live.mp3/"), false},
        {at(kBadBytes), false},
        {at(kLineFeed), false},
        {at(kLongName), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QFileInfo(text(c.path)).isDir(), c.isDir);
    }
}

}  // namespace

namespace {

timespec coarseNow() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

// A stamp tells an unchanged directory from a changed one by one stat: every change of its
// entries or of the directory itself shows, a change inside one of its files does not.
TEST(QDirStampTest, ChangesOfTheDirectoryShow) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        bool unchanged;
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}, true},
        {"a file written", [](const std::string& d) { writeFile(d + "/a.mp3", "new bytes"); },
         true},
        {"a file added", [](const std::string& d) { writeFile(d + "/c.mp3"); }, false},
        {"a file removed", [](const std::string& d) { ::unlink((d + "/a.mp3").c_str()); }, false},
        {"a file renamed",
         [](const std::string& d) { ::rename((d + "/a.mp3").c_str(), (d + "/b.mp3").c_str()); },
         false},
        {"a folder added", [](const std::string& d) { makeDir(d + "/Jazz"); }, false},
        {"its mode changed", [](const std::string& d) { ::chmod(d.c_str(), 0700); }, false},
        {"another folder in its place",
         [](const std::string& d) {
             ::rename(d.c_str(), (d + ".old").c_str());
             makeDir(d);
             writeFile(d + "/a.mp3");
             makeDir(d + "/Rock");
         },
         false},
        {"gone", [](const std::string& d) { ::rename(d.c_str(), (d + ".old").c_str()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        const std::string d = root.path() + "/Music";
        makeDir(d);
        makeDir(d + "/Rock");
        writeFile(d + "/a.mp3");
        ASSERT_TRUE(testsupport::waitPastLastChange(d));
        QDir dir(text(d));
        const QDir::Stamp seen = dir.stamp();
        ASSERT_TRUE(seen.valid);
        EXPECT_TRUE(QDir::unchangedSince(text(d), seen));
        c.change(d);
        ASSERT_TRUE(testsupport::waitPastLastChange(
            root.path()));  // a change the tick would hide is not the question
        EXPECT_EQ(QDir::unchangedSince(text(d), seen), c.unchanged);
    }
    // A stamp that is not valid matches nothing, not even itself.
    EXPECT_FALSE(QDir::unchangedSince(QString("/"), QDir::Stamp()));
}

// A directory changed in the clock tick of its read could change again in that tick without
// a new change time: its stamp is never valid, so it always counts as changed.
TEST(QDirStampTest, ChangeInTheTickOfTheReadCountsAsChanged) {
    TempDir root;
    int judged = 0;
    for (int attempt = 0; attempt < 100 && judged < 3; ++attempt) {
        const std::string d = root.path() + "/d" + std::to_string(attempt);
        makeDir(d);
        QDir dir(text(d));
        const QDir::Stamp seen = dir.stamp();
        const timespec after = coarseNow();
        struct stat st;
        ASSERT_EQ(::stat(d.c_str(), &st), 0);
        // Only a read that surely fell in the change's tick says anything.
        if (before(st.st_ctim, after)) continue;
        ++judged;
        EXPECT_FALSE(seen.valid);
        EXPECT_FALSE(QDir::unchangedSince(text(d), seen));
    }
    EXPECT_GT(judged, 0);
}
