// The shipped settings file and the user's own over it: which value a read finds, where a
// write goes, files too large to be settings, and where the program finds its shipped file.
#include "ZConfig.h"  // the module under test

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

#include "AtomicFile.h"
#include "ProgramPlace.h"
#include "QString.h"
#include "support/Files.h"
#include "support/Scoped.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

QString q(const std::string& s) {
    return QString(s.c_str());
}

const char kShipped[] =
    "[LANGUAGE]\n"
    "EXIT = Exit\n"
    "OPTIONS = Options\n"
    "\n"
    "[FILESELECT]\n"
    "LASTDIR = /media/card/shipped\n";

// A folder with a shipped file and the place of the user's file in a folder of its own.
struct Layers {
    TempDir tmp;
    std::string shipped = tmp.path("ombrivane.ini");
    std::string user = tmp.path("config/ombrivane/ombrivane.ini");
    Layers() { writeFile(shipped, kShipped); }
    void writeUser(const std::string& text) const {
        mkdir(tmp.path("config").c_str(), 0700);
        mkdir(tmp.path("config/ombrivane").c_str(), 0700);
        writeFile(user, text);
    }
    bool userExists() const { return access(user.c_str(), F_OK) == 0; }
};

TEST(SettingsLayers, TheUsersFileIsReadOverTheShippedOneKeyByKey) {
    Layers l;
    ZConfig without(q(l.shipped), q(l.user), true);
    EXPECT_EQ(without.readEntry("FILESELECT", "LASTDIR").utf8(), "/media/card/shipped");
    l.writeUser("[FILESELECT]\nLASTDIR = /media/card/mine\n[LANGUAGE]\nEXIT = Quit\n");
    // The same store sees the user's file once it is there.
    EXPECT_EQ(without.readEntry("FILESELECT", "LASTDIR").utf8(), "/media/card/mine");
    ZConfig store(q(l.shipped), q(l.user), true);
    EXPECT_EQ(store.readEntry("LANGUAGE", "EXIT").utf8(), "Quit");
    EXPECT_EQ(store.readEntry("LANGUAGE", "OPTIONS").utf8(), "Options");
    EXPECT_TRUE(store.readEntry("LANGUAGE", "ABOUT").isNull());
}

TEST(SettingsLayers, WritesGoWhereTheyWillBeReadBack) {
    struct Case {
        const char* what;
        const char* userText;  // null: no user's file
        bool writeShipped;
        bool toUser;  // the change lands in the user's file, else in the shipped one
    };
    const Case cases[] = {
        {"a writable program folder keeps the changes in its own file", nullptr, true, false},
        {"a key the user's file holds is changed there", "[FILESELECT]\nLASTDIR = /x\n", true,
         true},
        {"a key the user's file lacks goes to the shipped file", "[LANGUAGE]\nEXIT = Quit\n", true,
         false},
        {"an installed program's file is never written", nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layers l;
        if (c.userText) l.writeUser(c.userText);
        const std::string userBefore = readFile(l.user);
        ZConfig store(q(l.shipped), q(l.user), c.writeShipped);
        ASSERT_TRUE(store.writeEntry("FILESELECT", "LASTDIR", "/media/card/new"));
        EXPECT_EQ(store.lastWrittenFile().utf8(), c.toUser ? l.user : l.shipped);
        EXPECT_EQ(readFile(l.shipped) == kShipped, c.toUser);
        if (!c.toUser) {
            EXPECT_EQ(readFile(l.user), userBefore);
            EXPECT_EQ(l.userExists(), c.userText != nullptr);
        }
        EXPECT_EQ(ZConfig(q(l.shipped), q(l.user), true).readEntry("FILESELECT", "LASTDIR").utf8(),
                  "/media/card/new");
        EXPECT_EQ(ZConfig(q(l.shipped), q(l.user), true).readEntry("LANGUAGE", "OPTIONS").utf8(),
                  "Options");
    }
}

// A file over 1 MiB is no settings file of ours: it is not read whole (defaults instead),
// said once however often it is asked, and never written back.
TEST(SettingsLayers, FilesTooLargeAreSaidOnceReadAsDefaultsAndNeverWritten) {
    const std::string huge =
        "[FILESELECT]\nLASTDIR = /big\n" + std::string(kAtomicFileMaxBytes, '#');
    struct Case {
        const char* what;
        bool shippedHuge, userHuge, withUser, writeShipped;
        bool written;         // the write succeeds
        const char* lastDir;  // what reads back afterwards, null for nothing
    };
    const Case cases[] = {
        {"the shipped file: its change goes to the user's", true, false, true, true, true,
         "/media/card/new"},
        {"the user's file beside a writable shipped one: that one takes the change", false, true,
         true, true, true, "/media/card/new"},
        {"the user's file of an installed program: the shipped one reads, the write fails", false,
         true, true, false, false, "/media/card/shipped"},
        {"a store of one file: the write fails", true, false, false, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layers l;
        if (c.shippedHuge) writeFile(l.shipped, huge);
        if (c.userHuge) l.writeUser(huge);
        const std::string shippedBefore = readFile(l.shipped), userBefore = readFile(l.user);
        testsupport::CapturedOutput err(2, l.tmp.path("stderr"));
        bool written;
        int error;
        {
            ZConfig store = c.withUser ? ZConfig(q(l.shipped), q(l.user), c.writeShipped)
                                       : ZConfig(q(l.shipped), true);
            for (int i = 0; i < 3; ++i)
                EXPECT_NE(store.readEntry("FILESELECT", "LASTDIR").utf8(), "/big");
            errno = 0;
            written = store.writeEntry("FILESELECT", "LASTDIR", "/media/card/new");
            error = errno;
            if (c.lastDir) {
                EXPECT_EQ(store.readEntry("FILESELECT", "LASTDIR").utf8(), c.lastDir);
            } else {
                EXPECT_TRUE(store.readEntry("FILESELECT", "LASTDIR").isNull());
            }
        }
        err.stop();
        EXPECT_EQ(written, c.written);
        if (!c.written) {
            EXPECT_EQ(error, EFBIG);
        }
        // A file too large keeps its bytes; a shipped file that took the change has it.
        if (c.shippedHuge || !c.written) {
            EXPECT_EQ(readFile(l.shipped), shippedBefore);
        }
        if (c.userHuge) {
            EXPECT_EQ(readFile(l.user), userBefore);
        }
        const std::string said = err.text();
        const std::string line =
            " is larger than 1024 KiB: it is no settings file, so it is "
            "neither read nor written\n";
        const std::string named = (c.userHuge ? l.user : l.shipped) + line;
        EXPECT_EQ(said, "ombrivane: " + named);
    }
}

// The two layouts: the portable folder with everything beside the program, and an installed
// tree with the program in bin/ and its parts under the prefix.
TEST(SettingsLayers, TheProgramsPartsAreFoundInEitherLayout) {
    struct Case {
        const char* what;
        const char* beside;     // made beside the program, or null
        const char* installed;  // made under the prefix, or null
        const char* found;      // relative to the temporary folder
    };
    const Case cases[] = {
        {"portable", "bin/ombrivane.ini", nullptr, "bin/ombrivane.ini"},
        {"installed", nullptr, "share/ombrivane/ombrivane.ini", "share/ombrivane/ombrivane.ini"},
        {"both: the portable one wins", "bin/ombrivane.ini", "share/ombrivane/ombrivane.ini",
         "bin/ombrivane.ini"},
        {"neither: the portable place", nullptr, nullptr, "bin/ombrivane.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        for (const char* d : {"bin", "share", "share/ombrivane"})
            ASSERT_EQ(mkdir(tmp.path(d).c_str(), 0755), 0);
        for (const char* f : {c.beside, c.installed})
            if (f) writeFile(tmp.path(f), "");
        EXPECT_EQ(platform::programPart(tmp.path("bin") + "/", "ombrivane.ini",
                                        "share/ombrivane/ombrivane.ini"),
                  tmp.path(c.found));
    }
    char self[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
    EXPECT_EQ(platform::executablePath(), self);
}

}  // namespace
