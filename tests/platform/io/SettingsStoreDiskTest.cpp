// The settings store on disk: failed and concurrent writes, bad files, permissions, the shipped
// file.
#include "ZConfig.h"  // the module under test

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "QString.h"
#include "support/Files.h"
#include "support/ProcessCheck.h"

using testsupport::kNobody;
using testsupport::openDescriptors;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Runs ZConfig against real files in temporary folders and compares what a store reports with the
// bytes left on disk. Some tests make a write fail on purpose, through a fault hook, through
// permissions in an unprivileged child process or through paths that are not regular files, and
// then check that the old content is still there. Others interleave writers, first two stores in
// one process and then several forked processes, so a store has to merge its change with what
// others wrote. Several tests also list the folder afterwards, where a leftover temporary file
// would fail them as surely as lost text.
QString q(const std::string& s) {
    return QString(s.c_str());
}

// Runs body in a child process as an unprivileged user and returns its exit code (0: passed).
// When the tests run as root the child drops to nobody; otherwise it is unprivileged already.
template <typename Body>
int runUnprivileged(Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves through _exit on each path, so it never returns into the test and runs
        // none of the parent's destructors or exit handlers. Codes 90 and 91 mean the setup failed
        // and body did not run, so a body should keep to other codes.
        if (!testsupport::dropPrivileges()) _exit(90);
        if (geteuid() == 0) _exit(91);
        _exit(body());
    }
    int status = -1;
    // A failed fork, a failed wait and a child killed by a signal all give -1, which no exit code
    // can equal, as those run from 0 to 255.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SettingsStoreDisk, InterruptedWriteLeavesTheOldFileWhole) {
    const char* const stages[] = {"temp-created", "temp-synced"};
    const std::string before = "; mine\n[HiSpeedMode]\nEnabled = false\n[LANGUAGE]\nEXIT = Exit\n";
    for (const char* stage : stages) {
        SCOPED_TRACE(stage);
        TempDir tmp(testsupport::kReadableByAll);
        const std::string file = tmp.path("ombrivane.ini");
        writeFile(file, before);
        ZConfig store(q(file), true);
        // This read comes before the fault, so the store already knows the old value when the
        // write fails, and the later read shows whether it still reports that value.
        ASSERT_FALSE(store.readBoolEntry("HiSpeedMode", "Enabled", true));
        std::vector<std::string> seen;
        const auto descriptors = openDescriptors();
        // The hook is called with the name of each stage a write reaches, and returning false
        // makes the write fail there. For "temp-synced" it lets "temp-created" pass first. The
        // stages reached are recorded, so the last one must be the stage that failed: nothing more
        // may be reported after it.
        atomicFileSetFaultHook([&](const char* s) {
            seen.push_back(s);
            return std::string(s) != stage;
        });
        EXPECT_FALSE(store.writeEntry("HiSpeedMode", "Enabled", true));
        // The hook holds references to seen and stage, which end with this round of the loop, so
        // it has to be cleared before they do. Clearing it also lets the later write succeed.
        atomicFileSetFaultHook({});
        // The failed write must have closed whatever it opened: the set of open descriptors has to
        // match the one taken just before it.
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_EQ(seen.back(), stage);
        EXPECT_EQ(readFile(file), before);
        // The temporary file must be gone, while the lock file stays in the folder after a write,
        // failed or not.
        EXPECT_EQ(tmp.names(), (std::set<std::string>{"ombrivane.ini", ".ombrivane.ini.lock"}));
        // The store that failed must not report the value it could not save, and a fresh store
        // must agree with it.
        EXPECT_FALSE(store.readBoolEntry("HiSpeedMode", "Enabled", true));
        EXPECT_FALSE(ZConfig(q(file), false).readBoolEntry("HiSpeedMode", "Enabled", true));

        // Once the fault is gone the same store writes normally.
        EXPECT_TRUE(store.writeEntry("HiSpeedMode", "Enabled", true));
        EXPECT_TRUE(ZConfig(q(file), false).readBoolEntry("HiSpeedMode", "Enabled", false));
    }
}

std::vector<std::string> garbledFiles() {
    // None of these texts defines a key that the test looks up, so each lookup must fall back to
    // its default. An entry that ends up holding one would break the test's expectations. The
    // entry with NUL bytes gives its length, since the string would otherwise stop at the first
    // NUL.
    std::vector<std::string> files = {
        "",
        "[",
        "]]]\n[[[\n",
        "=\n = \n==\n",
        "[FILESELECT\nFILTER = in no group\n",
        "[HiSpeedMode]]\n",  // the group is "HiSpeedMode", but it holds nothing
        std::string("\0\0[\0]\0=\0\n\0", 11),
        "\r\n\r\n\r",
        // Large, yet with room for the write below the size a settings file may have.
        std::string((1 << 20) - 4096, 'x'),
        "\"\n\"\\\n\\x\n[LANGUAGE] EXIT = on the group line\n",
    };
    // The seed is fixed and the standard defines the generator's sequence, so a failure can be
    // repeated. Ten texts come before the random ones, so "file 10" to "file 14" in a trace are
    // the junk of 1, 7, 100, 4096 and 65536 bytes.
    std::mt19937 rng(20240611);
    for (size_t size : {1, 7, 100, 4096, 65536}) {
        std::string junk(size, '\0');
        for (char& c : junk) c = static_cast<char>(rng() & 0xFF);
        files.push_back(junk);
    }
    return files;
}

TEST(SettingsStoreDisk, GarbledFilesReadAsDefaultsAndSurviveAWrite) {
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ombrivane.ini");
    const std::vector<std::string> files = garbledFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("file " + std::to_string(i));
        writeFile(file, files[i]);
        ZConfig store(q(file), true);
        EXPECT_TRUE(store.readEntry("FILESELECT", "FILTER", QString()).isNull());
        EXPECT_TRUE(store.readEntry("LANGUAGE", "EXIT", QString()).isNull());
        // Asking with both defaults shows that no value was found: a stored flag would give the
        // same answer twice, whereas here the answer follows the default.
        EXPECT_FALSE(store.readBoolEntry("HiSpeedMode", "Enabled", false));
        EXPECT_TRUE(store.readBoolEntry("HiSpeedMode", "Enabled", true));
        EXPECT_EQ(store.readNumEntry("SYS_SYSTEM_SET", "DisplayTimeout", -1), -1);

        ASSERT_TRUE(store.writeEntry("HiSpeedMode", "Enabled", true));
        const std::string after = readFile(file);
        // The file must still begin with all its former bytes, so the write may add text after
        // them but not tidy or drop what it could not understand. For "[HiSpeedMode]]" that means
        // the new key goes below the existing line.
        EXPECT_EQ(after.compare(0, files[i].size(), files[i]), 0) << "the old bytes were lost";
        EXPECT_TRUE(ZConfig(q(file), false).readBoolEntry("HiSpeedMode", "Enabled", false));
    }
}

TEST(SettingsStoreDisk, SomethingOtherThanAFileReadsAsDefaultsAndIsNotReplaced) {
    TempDir tmp(testsupport::kReadableByAll);
    const std::string fifo = tmp.path("fifo.ini");
    const std::string dir = tmp.path("dir.ini");
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so a store that opened it in the plain way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (const std::string& path : {fifo, dir}) {
        SCOPED_TRACE(path);
        ZConfig store(q(path), true);
        EXPECT_EQ(store.readNumEntry("SYS_SYSTEM_SET", "DisplayTimeout", -1), -1);
        EXPECT_FALSE(store.writeEntry("HiSpeedMode", "Enabled", true));
    }
    struct stat st;
    // Renaming a finished file over the FIFO would succeed and leave a regular file in its place,
    // so the type is checked as well as the result of the write.
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Beside them only the writers' lock files.
    EXPECT_EQ(tmp.names(),
              (std::set<std::string>{"fifo.ini", "dir.ini", ".fifo.ini.lock", ".dir.ini.lock"}));
}

TEST(SettingsStoreDisk, TwoStoresOnOneFileKeepEachOthersWrites) {
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ombrivane.ini");
    writeFile(file, "[LANGUAGE]\nEXIT = Exit\n");
    ZConfig a(q(file), true);
    ZConfig b(q(file), true);
    // Both have read the file before either writes, as two running copies of the program would.
    ASSERT_EQ(a.readEntry("LANGUAGE", "EXIT"), QString("Exit"));
    ASSERT_EQ(b.readEntry("LANGUAGE", "EXIT"), QString("Exit"));
    ASSERT_TRUE(a.writeEntry("HiSpeedMode", "Enabled", true));
    // What b read earlier has no HiSpeedMode group. If b wrote out that old copy with its own
    // change, the flag a has just stored would vanish, so a write has to start from the file as it
    // now is.
    ASSERT_TRUE(b.writeEntry("FILESELECT", "LASTDIR", "/from/b"));
    // Both stores set this key, and the later write wins: /from/b is replaced on its own line, not
    // joined by a second LASTDIR.
    ASSERT_TRUE(a.writeEntry("FILESELECT", "LASTDIR", "/from/a"));
    ASSERT_TRUE(b.writeEntry("LANGUAGE", "ABOUT", "About"));
    EXPECT_EQ(readFile(file),
              "[LANGUAGE]\nEXIT = Exit\nABOUT = About\n\n[HiSpeedMode]\nEnabled = true\n\n"
              "[FILESELECT]\nLASTDIR = /from/a\n");
    // Store a has not written since b added ABOUT, so it can know of that key only by noticing
    // that the file changed. Neither store is reopened for these reads.
    for (ZConfig* store : {&a, &b}) {
        EXPECT_TRUE(store->readBoolEntry("HiSpeedMode", "Enabled", false));
        EXPECT_EQ(store->readEntry("FILESELECT", "LASTDIR"), QString("/from/a"));
        EXPECT_EQ(store->readEntry("LANGUAGE", "ABOUT"), QString("About"));
    }
}

// The user's folder is checked when its file is read, not at every lookup: a file put in its
// place once others may write the folder is a new version, and it is not read.
TEST(SettingsStoreDisk, AFileSwappedInAfterTheFolderTurnedHostileIsNotRead) {
    TempDir tmp;
    const std::string shipped = tmp.path("shipped.ini"), own = tmp.path("own");
    writeFile(shipped, "[LANGUAGE]\nEXIT = Exit\n");
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    writeFile(own + "/ombrivane.ini", "[LANGUAGE]\nEXIT = Mine\n");
    // With false as the last argument the shipped file is not to be written, so a change can go
    // nowhere but to the user's file.
    ZConfig store(q(shipped), q(own + "/ombrivane.ini"), false);
    ASSERT_EQ(store.readEntry("LANGUAGE", "EXIT"), QString("Mine"));
    // The mode is set with chmod because the umask would trim the mode given to mkdir.
    ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
    writeFile(own + "/swap", "[LANGUAGE]\nEXIT = planted\n");
    ASSERT_EQ(::rename((own + "/swap").c_str(), (own + "/ombrivane.ini").c_str()), 0);
    // The read falls back to the shipped value instead of keeping "Mine" from the earlier read,
    // because the file that held it has been replaced.
    EXPECT_EQ(store.readEntry("LANGUAGE", "EXIT"), QString("Exit"));
    // The write has no place left: the user's file is refused because of its folder, and the
    // shipped one is closed to writes. The swapped file must keep its text.
    EXPECT_FALSE(store.writeEntry("LANGUAGE", "EXIT", "Other"));
    EXPECT_EQ(readFile(own + "/ombrivane.ini"), "[LANGUAGE]\nEXIT = planted\n");
}

TEST(SettingsStoreDisk, ConcurrentProcessesLoseNoWrite) {
    const int kProcesses = 4;
    const int kKeys = 25;
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ombrivane.ini");
    writeFile(file, "; shared by every process\n");
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        if (pid == 0) {
            // Each child opens its own store after the fork, so the processes share nothing but
            // the file and have to coordinate through the disk.
            ZConfig store(q(file), true);
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                // The write stands to the left of && so that it still runs after an earlier
                // failure. The value names its writer and key: process 2 with key 7 stores 2007,
                // so a mixed-up entry shows as a wrong number and not just a missing one.
                ok = store.writeEntry(QString("P%1").arg(p), QString("K%1").arg(k), p * 1000 + k) &&
                     ok;
                // All the processes fight over this one key. Which of them writes last is open, so
                // the test checks the number of lines and not the value.
                ok = store.writeEntry("SHARED", "LAST", p) && ok;
            }
            _exit(ok ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    // All children must have ended before the file is read, or a missing key could simply be one
    // not written yet.
    for (pid_t pid : children) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ZConfig reader(q(file), false);
    for (int p = 0; p < kProcesses; ++p)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(reader.readNumEntry(QString("P%1").arg(p), QString("K%1").arg(k), -1),
                      p * 1000 + k);
    const std::string text = readFile(file);
    EXPECT_EQ(text.rfind("; shared by every process\n", 0), 0u);
    // Searching from the front and from the back must reach the same place; a second LAST line
    // would part the two positions.
    EXPECT_EQ(text.find("LAST ="), text.rfind("LAST =")) << "one SHARED/LAST line only";
    EXPECT_EQ(tmp.names(), (std::set<std::string>{"ombrivane.ini", ".ombrivane.ini.lock"}));
}

TEST(SettingsStoreDisk, ReadOnlyStoreNeverWrites) {
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ezx_system.cfg");
    const std::string text = "[SYS_SYSTEM_SET]\nDisplayTimeout = 30\n";
    writeFile(file, text);
    struct stat before, after;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ZConfig store(q(file), false);
    EXPECT_EQ(store.readNumEntry("SYS_SYSTEM_SET", "DisplayTimeout", -1), 30);
    // The four refused writes pass an int, a bool, a literal and a QString, so each kind of value
    // is shown to respect the read-only flag.
    EXPECT_FALSE(store.writeEntry("SYS_SYSTEM_SET", "DisplayTimeout", 5));
    EXPECT_FALSE(store.writeEntry("SYS_SYSTEM_SET", "New", true));
    EXPECT_FALSE(store.writeEntry("SYS_SYSTEM_SET", "New", "text"));
    EXPECT_FALSE(store.writeEntry("SYS_SYSTEM_SET", "New", QString("text")));
    EXPECT_EQ(store.readNumEntry("SYS_SYSTEM_SET", "DisplayTimeout", -1), 30);
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(readFile(file), text);
    // Equal text alone would not rule out a rewrite: a new file renamed over the old one could
    // hold the same bytes but would have another inode number.
    EXPECT_EQ(before.st_ino, after.st_ino);

    ZConfig missing(q(tmp.path("missing.cfg")), false);
    EXPECT_FALSE(missing.writeEntry("G", "K", "v"));
    // A refused write on a missing file must create nothing, neither the file nor a lock beside
    // it.
    EXPECT_EQ(tmp.names(), std::set<std::string>{"ezx_system.cfg"});
}

TEST(SettingsStoreDisk, UnwritablePlacesGiveFalseAndLoseNothing) {
    TempDir tmp(testsupport::kReadableByAll);
    const bool root = geteuid() == 0;
    // A directory the user may read but not write, and a read-only file in the user's own one.
    const std::string locked = tmp.path("locked");
    const std::string own = tmp.path("own");
    const std::string lockedText = "[LANGUAGE]\nEXIT = Exit\n";
    const std::string ownText = "[HiSpeedMode]\nEnabled = false\n";
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
    writeFile(locked + "/ombrivane.ini", lockedText);
    writeFile(own + "/ombrivane.ini", ownText);
    ASSERT_EQ(chmod((own + "/ombrivane.ini").c_str(), 0444), 0);
    // A file the user cannot read must not be replaced by one holding only the new key.
    writeFile(own + "/secret.ini", ownText);
    ASSERT_EQ(chmod((own + "/secret.ini").c_str(), 0), 0);
    // As root, the folders belong to root, so mode 0755 already keeps nobody out of locked, and
    // own has to be handed over. Otherwise one user owns both folders, and locked must lose its
    // write bit instead. The file secret.ini is not handed over; its mode of 0 bars the child in
    // either case.
    if (root) {
        ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown((own + "/ombrivane.ini").c_str(), kNobody, kNobody), 0);
    } else {
        ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    }

    // Failed gtest checks in the child would not reach the parent's results, so each step returns
    // its own number. A code of 7, for instance, means the write to the read-only file went
    // through.
    int code = runUnprivileged([&] {
        ZConfig inLocked(q(locked + "/ombrivane.ini"), true);
        if (inLocked.readEntry("LANGUAGE", "EXIT") != QString("Exit")) return 2;
        if (inLocked.writeEntry("LANGUAGE", "EXIT", "Quit")) return 3;
        if (inLocked.readEntry("LANGUAGE", "EXIT") != QString("Exit")) return 4;
        ZConfig missing(q(locked + "/missing.ini"), true);
        if (!missing.readEntry("LANGUAGE", "EXIT").isNull()) return 5;
        if (missing.writeEntry("HiSpeedMode", "Enabled", true)) return 6;
        ZConfig readOnlyFile(q(own + "/ombrivane.ini"), true);
        // Renaming over a file needs write permission on the folder, not on the file, and the
        // child has that here. The refusal must therefore come from the store respecting the
        // file's own mode, 0444.
        if (readOnlyFile.writeEntry("HiSpeedMode", "Enabled", true)) return 7;
        if (readOnlyFile.readBoolEntry("HiSpeedMode", "Enabled", true)) return 8;
        ZConfig unreadable(q(own + "/secret.ini"), true);
        if (!unreadable.readEntry("HiSpeedMode", "Enabled").isNull()) return 9;
        if (unreadable.writeEntry("LANGUAGE", "EXIT", "Quit")) return 10;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(locked + "/ombrivane.ini"), lockedText);
    EXPECT_EQ(readFile(own + "/ombrivane.ini"), ownText);
    // The modes are opened up again only after the child has ended. Without this a parent that is
    // not root could not read secret.ini, nor remove anything from locked.
    chmod(locked.c_str(), 0755);
    // The refused writes must leave neither a lock nor a temporary file in the folder.
    EXPECT_EQ(TempDir::namesIn(locked), std::set<std::string>{"ombrivane.ini"});
    chmod((own + "/secret.ini").c_str(), 0644);
    EXPECT_EQ(readFile(own + "/secret.ini"), ownText);
    // The lock of the unreadable file exists only where that file is the writer's own (a
    // file of someone else's is refused before any lock).
    std::set<std::string> names = TempDir::namesIn(own);
    names.erase(".secret.ini.lock");
    EXPECT_EQ(names, (std::set<std::string>{"ombrivane.ini", "secret.ini", ".ombrivane.ini.lock"}));
}

TEST(SettingsStoreDisk, ShippedFileHoldsTheWordingAndNoFilter) {
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {{"OPTIONS", "Options"}, {"EXIT", "Exit"},     {"CPUSPEED", "CPU speed"},
                          {"ABOUT", "About"},     {"ENABLE", "Enable"}, {"DISABLE", "Disable"}};
    ZConfig shipped(OMBRIVANE_SOURCE_DIR "/data/ombrivane.ini", false);
    for (const Case& c : cases)
        EXPECT_EQ(shipped.readEntry("LANGUAGE", c.key).utf8(), c.text) << c.key;
    // Null means the key is absent, which an empty value would not satisfy, so the shipped file
    // must not even mention these two keys.
    EXPECT_TRUE(shipped.readEntry("FILESELECT", "FILTER", QString()).isNull());
    EXPECT_TRUE(shipped.readEntry("FILESELECT", "LASTDIR", QString()).isNull());
    EXPECT_FALSE(shipped.readBoolEntry("HiSpeedMode", "Enabled", false));
    // The build places a copy beside the executable.
    struct stat st;
    EXPECT_EQ(stat(OMBRIVANE_APP_DIR "/ombrivane.ini", &st), 0);
}

}  // namespace
