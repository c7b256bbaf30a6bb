// The browser through the headless backend: which rows a directory gives, in which order,
// and where choosing a row leads.
#include "ZFileSelectDialog.h"  // the module under test

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "support/ProcessCheck.h"

namespace {

using browsertest::AppDir;
using browsertest::joined;
using browsertest::storedDirAfterQuit;
using browsertest::Tree;
using testsupport::HeadlessApp;
using testsupport::inChild;
using testsupport::readFile;
using testsupport::realPath;
using Rows = std::vector<std::string>;

// Gives the first match, or -1 when no row has that text. First matters where "back .." stands
// twice: for {"back ..", "folder (old)", "back ..", "folder Rock"} it gives 0, not 2. The -1 is no
// row, so tests check the result or the whole listing before they choose it.
int indexOf(const Rows& rows, const std::string& row) {
    auto it = std::find(rows.begin(), rows.end(), row);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Keeps a missing key apart from an empty value: null gives empty text, so the settings file has
// no FILTER at all, while "" gives the line "FILTER = " with nothing after it. Both are expected
// to list every file, but as separate cases.
std::string iniWithFilter(const char* filter) {
    return filter ? std::string("[FILESELECT]\nFILTER = ") + filter + "\n" : std::string();
}

// The usual music folder: ".", "..", two folders and two files.
void music(const Tree& t, const std::string& d) {
    // The names mix capitals and small letters on purpose: by code point "Rock" comes before
    // "jazz" and "Live.mp3" before "a.avi", while an order that ignored letter case would give the
    // reverse for both pairs.
    t.folder(d + "/Rock");
    t.folder(d + "/jazz");
    t.file(d + "/Live.mp3");
    t.file(d + "/a.avi");
}

// Each case gets its own tree, application directory and program, so neither stored settings nor a
// kept listing can pass from one case to the next.
TEST(BrowserTest, RowsOfADirectory) {
    struct Case {
        const char* what;
        const char* filter;  // the FILTER setting; null: no such key
        std::function<void(const Tree&, const std::string&)> make;
        // A row is written as its kind ("back", "folder" or "file"), one blank and the name, so a
        // name that itself begins with a blank shows two: "folder  blank".
        Rows want;
    };
    const Case cases[] = {
        {"parent entry, folders, then files, each in code point order",
         nullptr,
         music,
         {"back ..", "folder Rock", "folder jazz", "file Live.mp3", "file a.avi"}},
        {"an empty filter lists every file",
         "",
         music,
         {"back ..", "folder Rock", "folder jazz", "file Live.mp3", "file a.avi"}},
        {"the filter applies to files only",
         "*.mp3",
         music,
         {"back ..", "folder Rock", "folder jazz", "file Live.mp3"}},
        {"letter case does not count in the filter",
         "*.MP3",
         music,
         {"back ..", "folder Rock", "folder jazz", "file Live.mp3"}},
        {"a first folder that sorts before \".\" brings a back row of its own",
         nullptr,
         [](const Tree& t, const std::string& d) {
             // "(" is 0x28 and "." is 0x2E, so "(old)" sorts ahead of the directory's own "..".
             // The back row at the top is the added one; the second is ".." in its sorted place,
             // before "Rock".
             t.folder(d + "/(old)");
             t.folder(d + "/Rock");
         },
         {"back ..", "folder (old)", "back ..", "folder Rock"}},
        {"only the first name can bring that row",
         nullptr,
         [](const Tree& t, const std::string& d) {
             // Blank (0x20), "#" (0x23) and "-" (0x2D) all sort before "." (0x2E). Three folders
             // thus come ahead of "..", yet one back row is added at the top, not three.
             t.folder(d + "/ blank");
             t.folder(d + "/-dash");
             t.folder(d + "/#hash");
         },
         {"back ..", "folder  blank", "folder #hash", "folder -dash", "back .."}},
        {"a file that sorts before \".\" brings no back row",
         nullptr,
         [](const Tree& t, const std::string& d) {
             // Files come after all folders whatever their names, so "(intro).mp3" cannot be the
             // first name here: ".." still leads the folders and serves as the one back row.
             t.folder(d + "/Rock");
             t.file(d + "/(intro).mp3");
         },
         {"back ..", "folder Rock", "file (intro).mp3"}},
        {"digits, then capitals, then small letters; a prefix first",
         nullptr,
         [](const Tree& t, const std::string& d) {
             // Digits start at 0x30, capitals at 0x41 and small letters at 0x61, hence 9lives,
             // Zoo, app. "app" is the start of "apple" and so precedes it. The files begin a new
             // sorted run, which is why 10.mp3 follows the folder apple.
             t.folder(d + "/apple");
             t.folder(d + "/Zoo");
             t.folder(d + "/9lives");
             t.folder(d + "/app");
             t.file(d + "/b.mp3");
             t.file(d + "/B.mp3");
             t.file(d + "/10.mp3");
         },
         {"back ..", "folder 9lives", "folder Zoo", "folder app", "folder apple", "file 10.mp3",
          "file B.mp3", "file b.mp3"}},
        {"names beginning with \".\" are listed and pass the filter",
         "*.mp3",
         [](const Tree& t, const std::string& d) {
             // ".config" follows ".." because they differ at the second character, "." (0x2E)
             // against "c" (0x63). It therefore brings no extra back row. Of the two hidden files,
             // the filter drops the .ogg one for its ending, not for its leading dot.
             t.folder(d + "/.config");
             t.file(d + "/.hidden.mp3");
             t.file(d + "/.hidden.ogg");
         },
         {"back ..", "folder .config", "file .hidden.mp3"}},
        {"links by their target's type; dangling links, FIFOs and sockets not at all",
         nullptr,
         [](const Tree& t, const std::string& d) {
             // Link targets are relative to the folder that holds the link, so "Rock" means
             // Music/Rock. "to link to folder" reaches it through a second link and still counts
             // as a folder. The dangling link, the FIFO and the like also come with names ending
             // in .mp3, to show that the ending does not let them in.
             t.folder(d + "/Rock");
             t.file(d + "/song.mp3");
             t.link("Rock", d + "/to folder");
             t.link("to folder", d + "/to link to folder");
             t.link("song.mp3", d + "/to file.mp3");
             t.link("missing", d + "/dangling");
             t.link("missing.mp3", d + "/dangling.mp3");
             t.fifo(d + "/pipe");
             t.fifo(d + "/pipe.mp3");
             t.socket(d + "/sock");
         },
         {"back ..", "folder Rock", "folder to folder", "folder to link to folder", "file song.mp3",
          "file to file.mp3"}},
        {"a folder of nothing but its parent entry",
         nullptr,
         [](const Tree&, const std::string&) {},
         {"back .."}},
        {"a filter nothing passes still lists the folders",
         "*.ogg",
         music,
         {"back ..", "folder Rock", "folder jazz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        std::string dir = tree.folder("Music");
        c.make(tree, "Music");
        // The settings are on disk before the program is made, so that it starts with the case's
        // filter.
        AppDir app(iniWithFilter(c.filter));
        HeadlessApp prog(app.program());
        prog.list(dir);
        EXPECT_EQ(prog.rows(), c.want);
        // A first listing puts the cursor on row 0, the back row, in every case, also when an
        // extra back row was added.
        EXPECT_EQ(prog.list().currentItem(), 0);
        // Quitting stores the directory on show in its canonical form, hence realPath here and in
        // the other tests.
        EXPECT_EQ(storedDirAfterQuit(prog, app), realPath(dir));
    }
}

// By code points "Disc 10" comes before "Disc 2", because "1" is less than "2" at the first
// character that differs. Natural order compares 10 with 2 as numbers and turns the pair round.
// The value "bytes" has no meaning of its own: it stands for any other value, which acts like a
// missing key.
TEST(BrowserTest, TheSortSettingOrdersNumbersByTheirValue) {
    struct Case {
        const char* ini;
        Rows want;
    };
    const Case cases[] = {
        {"",
         {"back ..", "folder Disc 10", "folder Disc 2", "file Track 10.mp3", "file Track 2.mp3",
          "file track 1.mp3"}},
        {"[FILESELECT]\nSORT = bytes\n",
         {"back ..", "folder Disc 10", "folder Disc 2", "file Track 10.mp3", "file Track 2.mp3",
          "file track 1.mp3"}},
        // Letter case still counts: "track 1" after every "Track".
        {"[FILESELECT]\nSORT = natural\n",
         {"back ..", "folder Disc 2", "folder Disc 10", "file Track 2.mp3", "file Track 10.mp3",
          "file track 1.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        Tree tree;
        std::string dir = tree.folder("Music");
        for (const char* name : {"Disc 10", "Disc 2"}) tree.folder(std::string("Music/") + name);
        // The files are made in an order that matches neither expected listing, so rows left in
        // the order of creation would fail.
        for (const char* name : {"Track 10.mp3", "track 1.mp3", "Track 2.mp3"})
            tree.file(std::string("Music/") + name);
        AppDir app(c.ini);
        HeadlessApp prog(app.program());
        prog.list(dir);
        EXPECT_EQ(prog.rows(), c.want);
    }
}

TEST(BrowserTest, ListingIsRecordedAsClearInsertsAndOnePositioning) {
    Tree tree;
    std::string dir = tree.folder("Music");
    tree.folder("Music/(old)");
    tree.file("Music/x.mp3");
    AppDir app;
    HeadlessApp prog(app.program());
    // Drops what start-up recorded, so the transcript below holds this one listing alone.
    prog.backend().clearTranscript();
    prog.list(dir);
    // Rows are added with index -1 in their final order after a single clear, and the cursor is
    // placed once at the end. "(old)" gives the second back row, as in the table of the first
    // test.
    EXPECT_EQ(prog.backend().transcript(),
              "list clear\n"
              "list insert -1 gen_back_to_arrw_small.bmp ..\n"
              "list insert -1 fm_folder_small.bmp (old)\n"
              "list insert -1 gen_back_to_arrw_small.bmp ..\n"
              "list insert -1 msg_unsupport_file_type_small.bmp x.mp3\n"
              "list current 0\n");

    // A directory that cannot be read: the list is not touched, the user is told.
    prog.backend().clearTranscript();
    // The answer is queued before the call because the dialog is opened, answered and closed
    // before list() returns, as the transcript read right after it shows.
    prog.backend().answer(0);
    prog.list(tree.path("missing"));
    // The title is empty and the message is the bare path and reason because this application
    // directory has an empty settings file, so there is no wording to use. With the shipped
    // settings the same failure reads "Error" and "cannot open ...".
    EXPECT_EQ(prog.backend().transcript(), "dialog ZMessageDlg \"\" \"" + tree.path("missing") +
                                               ": No such file or directory\"\n"
                                               "> answer 0\n"
                                               "dialog close 1\n");
    // Still the four rows of the first listing: two back rows, (old) and x.mp3. The stored
    // directory is likewise the one that was last listed successfully.
    EXPECT_EQ(prog.rows().size(), 4u);
    EXPECT_EQ(storedDirAfterQuit(prog, app), realPath(dir));
}

TEST(BrowserTest, NavigatesIntoFoldersAndBack) {
    Tree tree;
    std::string dir = tree.folder("Music");
    tree.folder("Music/Rock");
    tree.file("Music/Rock/song.mp3");
    tree.folder("Elsewhere");
    tree.folder("Elsewhere/Live");
    tree.file("Elsewhere/Live/set.mp3");
    // The target is read from Music, where the link lies: up one level and into Elsewhere/Live.
    tree.link("../Elsewhere/Live", "Music/to live");
    AppDir app;
    HeadlessApp prog(app.program());
    prog.list(dir);
    const Rows musicRows = {"back ..", "folder Rock", "folder to live"};
    ASSERT_EQ(prog.rows(), musicRows);

    prog.choose(indexOf(prog.rows(), "folder Rock"));
    EXPECT_EQ(prog.rows(), (Rows{"back ..", "file song.mp3"}));
    prog.choose(0);
    EXPECT_EQ(prog.rows(), musicRows);

    // Through a link the directory on show is the link's target, so its back row leads to
    // the target's parent, not to the folder that held the link.
    prog.choose(indexOf(prog.rows(), "folder to live"));
    EXPECT_EQ(prog.rows(), (Rows{"back ..", "file set.mp3"}));
    prog.choose(0);
    EXPECT_EQ(prog.rows(), (Rows{"back ..", "folder Live"}));
    // After the way through the link and back, the stored directory is Elsewhere; Music, where the
    // walk began, is left behind.
    EXPECT_EQ(storedDirAfterQuit(prog, app), realPath(tree.path("Elsewhere")));
}

// Back from a subfolder the cursor is on the folder left. An unchanged parent comes back as
// it was shown, without being read again; a changed one is listed afresh.
TEST(BrowserTest, BackInTheParentTheCursorIsOnTheFolderLeft) {
    struct Case {
        const char* what;
        std::function<void(const Tree&)> change;  // made while Music/Rock is on show
        // True when the parent's kept rows are expected back, false when the directory must be
        // read again.
        bool reused;
        Rows want;
        const char* cursorOn;
    };
    const Rows musicRows = {"back ..", "folder Jazz", "folder Rock", "folder Zed", "file a.mp3"};
    // What counts is the directory, not the files in it: new bytes in a.mp3 leave the directory's
    // entries alone and the kept rows are used, while an added or renamed folder calls for a new
    // listing. If the folder left is no longer there by name, as with Rock2, the cursor falls back
    // to row 0.
    const Case cases[] = {
        {"unchanged", [](const Tree&) {}, true, musicRows, "folder Rock"},
        {"a file inside changed", [](const Tree& t) { t.file("Music/a.mp3", "more bytes"); }, true,
         musicRows, "folder Rock"},
        {"a folder added above",
         [](const Tree& t) { t.folder("Music/Blues"); },
         false,
         {"back ..", "folder Blues", "folder Jazz", "folder Rock", "folder Zed", "file a.mp3"},
         "folder Rock"},
        {"the folder left renamed",
         [](const Tree& t) {
             ::rename(t.path("Music/Rock").c_str(), t.path("Music/Rock2").c_str());
         },
         false,
         {"back ..", "folder Jazz", "folder Rock2", "folder Zed", "file a.mp3"},
         "back .."},
        {"the parent replaced by another",
         [](const Tree& t) {
             ::rename(t.path("Music").c_str(), t.path("Music.old").c_str());
             // The same path now names another directory with its own Rock. The way back goes to
             // whatever is at the path, and the cursor finds Rock by name, though it is not the
             // folder that was left.
             t.folder("Music");
             t.folder("Music/Rock");
         },
         false,
         {"back ..", "folder Rock"},
         "folder Rock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        std::string dir = tree.folder("Music");
        for (const char* f : {"Music/Jazz", "Music/Rock", "Music/Zed", "Music/Rock/Live"})
            tree.folder(f);
        tree.file("Music/a.mp3");
        // File times have a limited grain, so a change made right after the fixture was built
        // could carry the same time as the build itself. The directory has to be settled before it
        // is first listed, or "unchanged" and "changed" could not be told apart.
        ASSERT_TRUE(testsupport::waitPastLastChange(dir));
        AppDir app;
        HeadlessApp prog(app.program());
        prog.list(dir);
        ASSERT_EQ(prog.rows(), musicRows);
        prog.choose(indexOf(musicRows, "folder Rock"));
        ASSERT_EQ(prog.rows(), (Rows{"back ..", "folder Live"}));
        c.change(tree);
        // Cleared after the change and before the way back, so only the return to the parent is
        // judged.
        prog.backend().clearTranscript();
        prog.choose(0);
        EXPECT_EQ(prog.rows(), c.want);
        // The row is looked up in the expected rows because it can move: Rock is row 2 at first
        // and row 3 once Blues is added above it.
        EXPECT_EQ(prog.list().currentItem(), indexOf(c.want, c.cursorOn));
        // Kept rows come back as one "list put" with their number, here the 5 of musicRows; a
        // fresh listing is a clear and inserts. The row count alone would not tell them apart,
        // since the renamed case also ends with 5 rows. The line feed in the pattern keeps 5 from
        // matching 50 or more.
        EXPECT_EQ(prog.backend().transcript().find("list put 5\n") != std::string::npos, c.reused)
            << prog.backend().transcript();
        EXPECT_EQ(storedDirAfterQuit(prog, app), realPath(dir));
    }
}

// Only the parent the subfolder was entered from is kept: two levels down and back up, the
// upper one is listed afresh, each time with the cursor on the folder left, also where that
// folder is the first or the last row of a long list that has to scroll to it.
TEST(BrowserTest, TwoLevelsBackTheCursorIsOnEachFolderLeft) {
    Tree tree;
    std::string dir = tree.folder("Music");
    // Starting at 1000 gives all names four digits, so code point order is also number order:
    // f1000 is row 1, after the back row, and f1299 is row 300.
    for (int i = 0; i < 300; ++i) tree.folder("Music/f" + std::to_string(1000 + i));
    tree.folder("Music/f1299/inner");
    tree.folder("Music/f1299/inner/deepest");
    ASSERT_TRUE(testsupport::waitPastLastChange(dir));
    // This folder is the one expected to be kept when inner is entered from it, so its times must
    // be settled as well as those of Music.
    ASSERT_TRUE(testsupport::waitPastLastChange(dir + "/f1299"));
    AppDir app;
    HeadlessApp prog(app.program());
    prog.list(dir);
    const int last = indexOf(prog.rows(), "folder f1299");
    ASSERT_EQ(last, 300);
    prog.choose(last);
    prog.choose(indexOf(prog.rows(), "folder inner"));
    ASSERT_EQ(prog.rows(), (Rows{"back ..", "folder deepest"}));
    prog.backend().clearTranscript();
    prog.choose(0);  // to f1299, kept
    EXPECT_EQ(prog.rows(), (Rows{"back ..", "folder inner"}));
    EXPECT_EQ(prog.list().currentItem(), 1);
    prog.choose(0);  // to Music, listed afresh
    EXPECT_EQ(prog.list().currentItem(), last);
    // Together these two say that the row is in view: at or below the top row, and above the first
    // row past the visible ones.
    EXPECT_LE(prog.list().topItem(), last);
    EXPECT_GT(prog.list().topItem() + prog.list().visibleRows(), last);
    // Music has 301 rows, the back row and 300 folders, so a "list put 301" would mean that its
    // old rows were kept after all. The 2 below are the rows of f1299: its back row and inner.
    EXPECT_EQ(prog.backend().transcript().find("list put 301"), std::string::npos);
    EXPECT_NE(prog.backend().transcript().find("list put 2\n"), std::string::npos);
}

// A row whose folder or file has gone since the listing says so, as a folder that cannot be
// opened does, and the rows stay; nothing is handed to the player.
TEST(BrowserTest, ChosenRowThatVanishedSaysCannotOpenAndKeepsTheRows) {
    struct Case {
        const char* what;
        const char* row;
        // Returns 0 when the removal worked, as rmdir and unlink do, so the test can stop if the
        // fixture did not change.
        std::function<int(const std::string&)> remove;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", "folder gone", [](const std::string& p) { return ::rmdir(p.c_str()); },
         "No such file or directory"},
        {"a file", "file gone.mp3", [](const std::string& p) { return ::unlink(p.c_str()); },
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        std::string dir = tree.folder("Music");
        // The name is what follows the first blank: "folder gone" gives "gone", "file gone.mp3"
        // gives "gone.mp3".
        std::string name = std::string(c.row).substr(std::string(c.row).find(' ') + 1);
        // The second letter tells the kinds apart: "folder" has "o" there, "file" has "i".
        if (c.row[1] == 'o')
            tree.folder("Music/" + name);
        else
            tree.file("Music/" + name);
        tree.file("Music/stays.mp3");
        AppDir app;
        HeadlessApp prog(app.program());
        prog.list(dir);
        Rows before = prog.rows();
        int row = indexOf(before, c.row);
        ASSERT_GE(row, 0) << joined(before);
        ASSERT_EQ(c.remove(tree.path("Music/" + name)), 0);
        // Puts the cursor on the row before it is chosen, so the check below can tell a cursor
        // left alone from one set back to row 0.
        prog.list().setCurrentItem(row);
        prog.backend().clearTranscript();
        prog.backend().answer(0);
        prog.choose(row);
        // The path is put together from the parent's canonical form and the name, as the entry
        // itself is gone and can no longer be resolved.
        EXPECT_EQ(prog.backend().transcript(), "dialog ZMessageDlg \"\" \"" + realPath(dir) + "/" +
                                                   name + ": " + c.reason +
                                                   "\"\n> answer 0\ndialog close 1\n");
        EXPECT_EQ(prog.rows(), before);
        EXPECT_EQ(prog.list().currentItem(), row);
        // An empty log means that not even the probe for the picture size was started.
        EXPECT_EQ(app.playerLog(), "");
        prog.quit();
    }
}

// A phone's Back key chooses the back row, as a tap on it does.
TEST(BrowserTest, BackKeyLeadsToTheParentFolder) {
    Tree tree;
    std::string dir = tree.folder("Music");
    tree.folder("Music/Rock");
    tree.file("Music/Rock/song.mp3");
    AppDir app;
    HeadlessApp prog(app.program());
    prog.list(dir + "/Rock");
    // Moves the cursor off the back row, so that the Back key is seen to work from another row
    // too.
    prog.key(Qt::Key_Down);
    prog.key(Qt::Key_Back);
    EXPECT_EQ(prog.rows(), (Rows{"back ..", "folder Rock"}));
    prog.key(Qt::Key_Back);
    // The second press went up from Music, so the folder on show is the root of the tree.
    EXPECT_EQ(storedDirAfterQuit(prog, app), realPath(tree.root()));
}

TEST(BrowserTest, ChosenFileIsPlayedByThePathAsBuilt) {
    // The third name holds characters that a shell would act on: quotes, "$(", back-quotes and
    // ";". The fourth holds bytes that are not valid UTF-8. Both must reach the player byte for
    // byte.
    const char* const names[] = {"real.mp3", "alias.mp3", "it's a \"$(x)\" `y`; z.mp3",
                                 "bad \xff\xfe bytes.mp3"};
    Tree tree;
    std::string dir = tree.folder("Music");
    tree.file("Music/real.mp3");
    tree.link("real.mp3", "Music/alias.mp3");
    tree.file(std::string("Music/") + names[2]);
    tree.file(std::string("Music/") + names[3]);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        AppDir app;
        HeadlessApp prog(app.program());
        prog.list(dir);
        int row = indexOf(prog.rows(), std::string("file ") + name);
        ASSERT_GE(row, 0) << joined(prog.rows());
        // Queued ahead of the choice, so the key is already waiting when the program takes input
        // during playback. The quit command at the end of the player's log is its effect.
        prog.backend().key(Qt::Key_F2);
        // Standard output, descriptor 1, goes to a file from before the choice until the run is
        // over.
        testsupport::CapturedOutput trace(1, app.path() + "stdout");
        prog.choose(row);
        EXPECT_EQ(prog.run(), 0);
        trace.stop();
        // A link is played under its own name: the path is never made canonical.
        std::string path = realPath(dir) + "/" + name;
        // The same path is given twice, first to the probe and then to the playing run. For
        // alias.mp3 a resolved path would show as real.mp3 here.
        EXPECT_EQ(app.playerLog(), "probe " + path + "\nplay " + path + "\ncommand quit\n");
        EXPECT_EQ(app.stored("FILESELECT", "LASTDIR"), realPath(dir));
    }
}

TEST(BrowserTest, EmptyPathListsTheWorkingDirectory) {
    Tree tree;
    std::string dir = tree.folder("Work");
    tree.file("Work/here.mp3");
    // The working directory is entered through this link, so the test also shows that the stored
    // path is the real folder, not the link.
    tree.link("Work", "to work");
    // A descriptor rather than a path is kept, so the way back does not depend on names. The
    // working directory belongs to the whole process and would otherwise stay inside a tree that
    // is removed at the end of the test.
    int saved = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(::chdir(tree.path("to work").c_str()), 0);
    AppDir app;
    HeadlessApp prog(app.program());
    prog.list("");
    // Rows and stored directory are taken into variables first and compared after the working
    // directory is restored, so a failed comparison cannot leave it changed.
    Rows rows = prog.rows();
    std::string stored = storedDirAfterQuit(prog, app);
    ASSERT_EQ(::fchdir(saved), 0);
    ::close(saved);
    EXPECT_EQ(rows, (Rows{"back ..", "file here.mp3"}));
    EXPECT_EQ(stored, realPath(dir));
}

// A path of nested folders longer than the system's path limit once a name is added to
// it; made and removed through directory descriptors, since no path call reaches its end.
class DeepFolder {
  public:
    explicit DeepFolder(const std::string& top) {
        std::string path = top;
        EXPECT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
        const std::string name(200, 'd');
        // With a PATH_MAX of 4096 and a top of 40 bytes, 19 folders of 201 bytes each (with the
        // slash) are added: 40 + 3819 = 3859. One more would give 4060, past the bound of 4032.
        // The leaf then takes the path to 3859 + 251 = 4110 bytes.
        while (path.size() + 1 + name.size() < PATH_MAX - 64) {
            path += "/" + name;
            EXPECT_EQ(::mkdir(path.c_str(), 0755), 0) << path.size();
        }
        shown = path;
        leaf = std::string(250, 'x');
        int fd = ::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        // Made relative to the open folder, so the system sees just the 250 bytes of the name and
        // not the whole path.
        EXPECT_EQ(::mkdirat(fd, leaf.c_str(), 0755), 0);
        ::close(fd);
    }
    // Takes away the leaf alone; the folders above it can be reached by path and are left to the
    // owner of top. The object must therefore go before that tree does, which holds when it is
    // declared after it.
    ~DeepFolder() {
        int fd = ::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) ::unlinkat(fd, leaf.c_str(), AT_REMOVEDIR);
        if (fd >= 0) ::close(fd);
    }
    std::string shown;  // the folder on show, within the limit
    std::string leaf;   // the folder in it whose full path is beyond the limit
};

// A folder that cannot be listed leaves the rows on show, the cursor on the row it was on
// and the folder on show as they were, and the user reads why. Run as an unprivileged user,
// for whom permission bits count.
TEST(BrowserTest, FolderThatCannotBeOpenedKeepsTheRowsOnShowAndSaysWhy) {
    Tree tree;
    // The listing is done by a child under another user when the test runs as root, and a private
    // top folder would stop it before it reached the cases.
    tree.openToAll();
    std::string dir = tree.folder("Music");
    tree.file("Music/inside.mp3");
    const char* const locked[] = {"no access", "read only", "search only"};
    // Mode 0444 lets the names be read but not the entries reached, 0111 the reverse. Either right
    // missing must count as a folder that cannot be opened.
    const mode_t modes[] = {0000, 0444, 0111};
    for (int i = 0; i < 3; ++i) {
        tree.folder(std::string("Music/") + locked[i]);
        tree.file(std::string("Music/") + locked[i] + "/inside.mp3");
        // Locked after the file is in it: without write and search rights an ordinary user could
        // not add one.
        ASSERT_EQ(::chmod(tree.path(std::string("Music/") + locked[i]).c_str(), modes[i]), 0);
    }
    tree.link("loop b", "Music/loop a");
    tree.link("loop a", "Music/loop b");
    DeepFolder deep(tree.path("Deep"));
    const std::string canon = realPath(dir);

    struct Case {
        const char* what;
        std::string shown;        // the folder listed first
        // When this is set, list is not used. When both are empty, the empty path is listed, which
        // means the working folder; the message then names it ".".
        std::string choose;       // the row then chosen, or "" to list `list` instead
        std::string list;         // the path listed directly
        bool leaveWorkingFolder;  // the working folder is one that is removed before listing
        std::string named;        // the folder the message names
        const char* reason;
    };
    // A folder chosen by its row is named by the canonical path of the folder on show plus the
    // row's name; a path listed directly is named as it was given.
    const Case cases[] = {
        {"a folder without any permission", dir, "folder no access", "", false,
         canon + "/no access", "Permission denied"},
        {"a folder that can be read but not searched", dir, "folder read only", "", false,
         canon + "/read only", "Permission denied"},
        {"a folder that can be searched but not read", dir, "folder search only", "", false,
         canon + "/search only", "Permission denied"},
        {"a path too long for the system", deep.shown, "folder " + deep.leaf, "", false,
         realPath(deep.shown) + "/" + deep.leaf, "File name too long"},
        {"a folder that does not exist", dir, "", tree.path("missing"), false, tree.path("missing"),
         "No such file or directory"},
        {"a file", dir, "", dir + "/inside.mp3", false, dir + "/inside.mp3", "Not a directory"},
        {"a looping link", dir, "", dir + "/loop a", false, dir + "/loop a",
         "Too many levels of symbolic links"},
        {"a working folder that was removed", dir, "", "", true, ".", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Uses the shipped settings, so the message has its title and wording, unlike in the tests
        // with empty settings.
        AppDir app(readFile(OMBRIVANE_SOURCE_DIR "/data/ombrivane.ini"));
        app.openToAll();
        // Quitting stores the directory, so the user that the child becomes must be able to write
        // the folder and the settings file. Giving files to another user takes root; without it
        // they already belong to the user running the test.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(app.scratch().c_str(), testsupport::kNobody, testsupport::kNoGroup),
                      0);
            ASSERT_EQ(
                ::chown(app.settingsFile().c_str(), testsupport::kNobody, testsupport::kNoGroup),
                0);
        }
        // The child hands back one text, so what goes wrong in there is returned or added as
        // words, and the comparison in the parent fails and shows them.
        std::string out = inChild(testsupport::dropPrivileges, [&] {
            HeadlessApp prog(app.program());
            prog.list(c.shown);
            Rows before = prog.rows();
            // With no row to choose, the cursor is put on row 1, since on row 0 a cursor that was
            // reset would go unnoticed.
            int row = c.choose.empty() ? 1 : indexOf(before, c.choose);
            if (row < 0) return "no row " + c.choose + " in\n" + joined(before);
            prog.list().setCurrentItem(row);
            prog.backend().clearTranscript();
            prog.backend().answer(0);
            std::string doomed = app.scratch() + "/doomed";
            // The order matters: the folder is made, entered and then removed, which leaves the
            // process in a working folder without a name. This happens in the child, so the
            // parent's working folder is untouched.
            if (c.leaveWorkingFolder &&
                (::mkdir(doomed.c_str(), 0755) != 0 || ::chdir(doomed.c_str()) != 0 ||
                 ::rmdir(doomed.c_str()) != 0))
                return std::string("cannot remove the working folder");
            if (c.choose.empty())
                prog.list(c.list);
            else
                prog.choose(row);
            std::string text = prog.backend().transcript();
            if (prog.rows() != before) text += "rows changed:\n" + joined(prog.rows());
            if (prog.list().currentItem() != row)
                text += "cursor on " + std::to_string(prog.list().currentItem()) + "\n";
            prog.quit();
            return text;
        });
        EXPECT_EQ(out, "dialog ZMessageDlg \"Error\" \"cannot open " + c.named + ": " + c.reason +
                           "\"\n> answer 0\ndialog close 1\n");
        // The folder that failed to open must not be stored; the one listed before it is.
        EXPECT_EQ(app.stored("FILESELECT", "LASTDIR"), realPath(c.shown));
    }
    // Gives the rights back, so that an ordinary user can empty and remove the tree.
    for (const char* name : locked) ::chmod(tree.path(std::string("Music/") + name).c_str(), 0755);
}

// The folder on show has gone (a card taken out): its back row leads to the nearest parent
// that is still there, never from the root to a folder of the same name.
TEST(BrowserTest, BackRowOfAFolderThatHasGoneLeadsToTheNearestParent) {
    struct Case {
        const char* what;
        // The order is needed because rmdir takes empty folders only. For the same reason song.mp3
        // is unlinked before Rock goes.
        const char* removed;  // removed while Music/Rock/Live is on show, innermost first
        const char* removed2;
        Rows want;
    };
    const Case cases[] = {
        {"its parent is there", "Music/Rock/Live", nullptr, {"back ..", "file song.mp3"}},
        {"its parent has gone too", "Music/Rock/Live", "Music/Rock", {"back ..", "file top.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        std::string dir = tree.folder("Music");
        tree.file("Music/top.mp3");
        tree.folder("Music/Rock");
        tree.file("Music/Rock/song.mp3");
        tree.folder("Music/Rock/Live");
        AppDir app;
        HeadlessApp prog(app.program());
        // Listed directly, not entered from Rock, so there are no kept parent rows to return to.
        // The file in the new rows tells which folder was reached: song.mp3 lies in Rock, top.mp3
        // in Music.
        prog.list(dir + "/Rock/Live");
        ASSERT_EQ(prog.rows(), Rows{"back .."});
        ASSERT_EQ(::rmdir(tree.path(c.removed).c_str()), 0);
        if (c.removed2) {
            ::unlink(tree.path("Music/Rock/song.mp3").c_str());
            ASSERT_EQ(::rmdir(tree.path(c.removed2).c_str()), 0);
        }
        prog.choose(0);
        EXPECT_EQ(prog.rows(), c.want);
        EXPECT_EQ(storedDirAfterQuit(prog, app), realPath(c.removed2 ? dir : dir + "/Rock"));
    }
}

// The rules at "/", with a fixture tree as the root: a child process chroots into it.
TEST(BrowserTest, RootRulesInsideAChrootedTree) {
    Tree tree;
    tree.folder("(old)");
    tree.folder("Rock");
    tree.folder("data");
    tree.file("data/x.mp3");
    tree.file("a.mp3");
    std::string root = tree.root();
    // chroot alone leaves the working directory outside the new root, so the chdir must follow it.
    // The result is false if either call fails, as chroot does without the privilege for it.
    auto enterRoot = [&root] { return ::chroot(root.c_str()) == 0 && ::chdir("/") == 0; };
    std::string out = inChild(enterRoot, [] {
        std::string text;
        HeadlessApp prog("ombrivane");  // no "/": no application directory inside the tree
        text += joined(prog.rows()) + "--\n";
        prog.list("/");
        Rows top = prog.rows();
        text += joined(top) + "--\n";
        // The parent of "/" is "/" itself, so the same rows must come back. The back row is at
        // index 1 here, after (old): the root gets no added back row before its first name.
        prog.choose(indexOf(top, "back .."));  // "//.."
        text += joined(prog.rows()) + "--\n";
        prog.choose(indexOf(top, "folder data"));  // "//data"
        text += joined(prog.rows()) + "--\n";
        prog.choose(0);  // "/data/.."
        text += joined(prog.rows()) + "--\n";
        // The index found in the first root listing still holds, since the root is on show again
        // with the same rows. This last step makes /data the directory that quitting stores.
        prog.choose(indexOf(top, "folder data"));
        prog.quit();
        // Read inside the child and after the quit: the name is relative to the working directory,
        // which is the root of the tree there.
        ZConfig stored(QString("ombrivane.ini"), false);
        return text + stored.readEntry(QString("FILESELECT"), QString("LASTDIR")).local8Bit();
    });
    const std::string rootRows =
        "folder (old)\nback ..\nfolder Rock\nfolder data\nfile a.mp3\n--\n";
    // The root's rows appear at start-up, after listing "/", after its back row and after the
    // return from data; the rows of data come before the last of these.
    EXPECT_EQ(out,
              rootRows + rootRows + rootRows + "back ..\nfile x.mp3\n--\n" + rootRows + "/data");
}

// The real root, whatever it holds: no back row before the first name, one back row (the
// root's own ".." in its sorted place), no back row at the top, and that row leads to "/".
TEST(BrowserTest, RealRootHasOnlyItsParentEntry) {
    AppDir app;
    HeadlessApp prog(app.program());
    prog.list("/");
    Rows rows = prog.rows();
    ASSERT_EQ(std::count(rows.begin(), rows.end(), "back .."), 1) << joined(rows);
    int back = indexOf(rows, "back ..");
    // The contents of the real root are unknown, so the rule is checked instead of a fixed list:
    // what stands above the back row must be a folder whose name sorts before "..". The 7 below is
    // the length of "folder " with its blank.
    for (int i = 0; i < back; ++i) {
        const std::string& row = rows[static_cast<size_t>(i)];
        EXPECT_EQ(row.rfind("folder ", 0), 0u) << row;
        EXPECT_LT(row.substr(7), std::string("..")) << row;
    }
    prog.choose(back);
    EXPECT_EQ(prog.rows(), rows);
    EXPECT_EQ(storedDirAfterQuit(prog, app), "/");
}

}  // namespace
