// The settings store when the file system refuses a write part-way: a full disk (no blocks, no
// inodes, a value larger than the disk), a file system remounted read-only, and a writable
// file in a directory the user may not write. Each write must fail, leave the old file byte for
// byte with its "LANGUAGE" group, leave nothing beside it, and succeed once the fault is gone.
// The small disks are tmpfs mounts in a private mount namespace of a child process.
#include "ZConfig.h"  // the module under test

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "QString.h"
#include "support/Files.h"
#include "support/ProcessCheck.h"

using testsupport::inChild;
using testsupport::kNobody;
using testsupport::openDescriptors;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const char kSettings[] =
    "; Ombrivane settings\n"
    "[LANGUAGE]\n"
    "OPTIONS = Options\n"
    "EXIT = Exit\n"
    "\n"
    "[FILESELECT]\n"
    "LASTDIR = /media/card/old\n";

QString q(const std::string& s) {
    return QString(s.c_str());
}

std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Makes this process's mounts its own (as a user namespace's root when not root already) and
// mounts a tmpfs with the given options on dir.
std::string mountPrivateTmpfs(const std::string& dir, const std::string& options) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) return errnoText("unshare");
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return errnoText("unshare");
        writeFile("/proc/self/setgroups", "deny");
        writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return errnoText("making the mounts private");
    if (mount("ombrivane-test", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return errnoText("mount");
    return {};
}

// Fills the file system with files of filler until neither a block nor an inode is left.
void fillUp(const std::string& dir) {
    const std::string big(4096, 'f');
    for (int i = 0;; ++i) {
        int fd = open((dir + "/filler-" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return;  // no inode left
        bool room = true;
        while (room) room = write(fd, big.data(), big.size()) > 0;
        close(fd);
    }
}

// Takes every inode left with empty files, so that blocks remain but no file can be made.
void fillInodes(const std::string& dir) {
    for (int i = 0;; ++i) {
        int fd = open((dir + "/filler-" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return;
        close(fd);
    }
}

void removeFillers(const std::string& dir) {
    for (const std::string& name : TempDir::namesIn(dir))
        if (name.rfind("filler-", 0) == 0) unlink((dir + "/" + name).c_str());
}

std::set<std::string> namesBesideFillers(const std::string& dir) {
    std::set<std::string> out;
    for (const std::string& name : TempDir::namesIn(dir))
        if (name.rfind("filler-", 0) != 0 && name != ".ombrivane.ini.lock") out.insert(name);
    return out;
}

// What must hold of the file and the store after the write that the fault broke (the writers'
// lock file may stay beside it).
std::string checkUntouched(const std::string& file, const std::string& dir, ZConfig* store) {
    if (readFile(file) != kSettings) return "the file changed: " + readFile(file);
    if (namesBesideFillers(dir) != std::set<std::string>{"ombrivane.ini"})
        return "something was left beside the file";
    ZConfig fresh(q(file), false);
    for (ZConfig* reader : {store, &fresh}) {
        if (reader->readEntry("LANGUAGE", "EXIT").utf8() != "Exit") return "LANGUAGE was lost";
        if (reader->readEntry("FILESELECT", "LASTDIR").utf8() != "/media/card/old")
            return "the old value does not read back";
    }
    return {};
}

TEST(SettingsFault, FullOrReadOnlyDiskKeepsTheOldFileWhole) {
    enum class Fault { NoBlocks, NoInodes, ValueLargerThanDisk, ReadOnly };
    struct Case {
        const char* name;
        Fault fault;
    };
    const Case cases[] = {
        {"no free block", Fault::NoBlocks},
        {"no free inode", Fault::NoInodes},
        {"a value larger than the disk", Fault::ValueLargerThanDisk},
        {"the file system remounted read-only", Fault::ReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp(testsupport::kReadableByAll);
        const std::string dir = tmp.path();
        const std::string file = tmp.path("ombrivane.ini");
        const std::string found = inChild([&]() -> std::string {
            std::string why = mountPrivateTmpfs(dir, "size=64k,nr_inodes=64,mode=0755");
            if (!why.empty()) return why;
            writeFile(file, kSettings);
            ZConfig store(q(file), true);
            if (store.readEntry("LANGUAGE", "EXIT").utf8() != "Exit") return "no wording at start";
            QString value("/media/card/new");
            switch (c.fault) {
                case Fault::NoBlocks:
                    fillUp(dir);
                    break;
                case Fault::NoInodes:
                    fillInodes(dir);
                    break;
                case Fault::ValueLargerThanDisk:
                    value = q("/media/card/" + std::string(100000, 'v'));
                    break;
                case Fault::ReadOnly:
                    if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                        return errnoText("remount read-only");
                    break;
            }
            const auto descriptors = openDescriptors();
            if (store.writeEntry("FILESELECT", "LASTDIR", value)) return "the write succeeded";
            if (openDescriptors() != descriptors) return "the failed write kept a descriptor";
            why = checkUntouched(file, dir, &store);
            if (!why.empty()) return why;

            // Once there is room again the same store writes, and the wording stays.
            removeFillers(dir);
            if (c.fault == Fault::ValueLargerThanDisk) value = QString("/media/card/new");
            if (c.fault == Fault::ReadOnly &&
                mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT, nullptr) != 0)
                return errnoText("remount read-write");
            if (!store.writeEntry("FILESELECT", "LASTDIR", value))
                return "no write after the fault";
            ZConfig fresh(q(file), false);
            if (fresh.readEntry("FILESELECT", "LASTDIR") != value) return "the new value is lost";
            if (fresh.readEntry("LANGUAGE", "OPTIONS").utf8() != "Options")
                return "LANGUAGE was lost after the fault";
            return {};
        });
        EXPECT_EQ(found, "");
    }
}

// A hard-linked settings file on a full disk: the change belongs in the user's file, which
// cannot be made; the shipped file and both its names keep every byte, nothing is left
// beside either file, the failure says the disk is full, and the change is made once there
// is room. As the unprivileged user where the test runs as root.
TEST(SettingsFault, FullDiskUnderAHardLinkedFileLosesNothing) {
    struct Case {
        const char* name;
        bool userFileExists;  // an earlier change is there already
        bool inodesOnly;      // blocks remain, inodes do not
    };
    const Case cases[] = {
        {"no block, no user's file yet", false, false},
        {"no block, the user's file holds a change", true, false},
        {"no inode, no user's file yet", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp(testsupport::kReadableByAll);
        const std::string disk = tmp.path();
        const bool root = geteuid() == 0;
        const std::string found = inChild([&]() -> std::string {
            std::string why = mountPrivateTmpfs(disk, "size=64k,nr_inodes=64,mode=0755");
            if (!why.empty()) return why;
            const std::string app = disk + "/app", config = disk + "/config";
            const std::string file = app + "/ombrivane.ini", other = disk + "/second.ini";
            const std::string userDir = config + "/ombrivane",
                              userFile = userDir + "/ombrivane.ini";
            const std::string earlier = "[HiSpeedMode]\nEnabled = true\n";
            if (mkdir(app.c_str(), 0755) != 0 || mkdir(config.c_str(), 0700) != 0)
                return errnoText("mkdir");
            writeFile(file, kSettings);
            if (link(file.c_str(), other.c_str()) != 0) return errnoText("link");
            if (c.userFileExists) {
                if (mkdir(userDir.c_str(), 0700) != 0) return errnoText("mkdir");
                writeFile(userFile, earlier);
            }
            if (root) {
                for (const std::string& p : {config, userDir, userFile})
                    if (::lchown(p.c_str(), kNobody, kNobody) != 0 && errno != ENOENT)
                        return errnoText("chown");
            }
            if (c.inodesOnly)
                fillInodes(disk);
            else
                fillUp(disk);
            // The namespace's own root stands for the user when the test is not run as root.
            auto asUser = [&](const std::function<std::string()>& body) {
                return root ? inChild(testsupport::dropPrivileges, body) : body();
            };
            why = asUser([&]() -> std::string {
                ZConfig store(q(file), q(userFile), true);
                errno = 0;
                if (store.writeEntry("FILESELECT", "LASTDIR", "/media/card/new"))
                    return "the write succeeded";
                if (errno != ENOSPC) return errnoText("not said to be a full disk");
                if (store.lastWrittenFile() != q(userFile)) return "not tried on the user's file";
                if (store.readEntry("FILESELECT", "LASTDIR").utf8() != "/media/card/old")
                    return "the old folder does not read back";
                return {};
            });
            if (!why.empty()) return why;
            if (readFile(file) != kSettings || readFile(other) != kSettings)
                return "the shipped file changed";
            if (namesBesideFillers(app) != std::set<std::string>{"ombrivane.ini"})
                return "something was left beside the shipped file";
            for (const std::string& name : TempDir::namesIn(config))
                if (name != "ombrivane") return "left in the configuration folder: " + name;
            for (const std::string& name : TempDir::namesIn(userDir))
                if (name != ".ombrivane.ini.lock" && !(c.userFileExists && name == "ombrivane.ini"))
                    return "left beside the user's file: " + name;
            if (c.userFileExists && readFile(userFile) != earlier) return "the user's file changed";

            // Once there is room the change is made, in the user's file.
            removeFillers(disk);
            return asUser([&]() -> std::string {
                ZConfig store(q(file), q(userFile), true);
                if (!store.writeEntry("FILESELECT", "LASTDIR", "/media/card/new"))
                    return errnoText("no write after the fault");
                ZConfig fresh(q(file), q(userFile), true);
                if (fresh.readEntry("FILESELECT", "LASTDIR").utf8() != "/media/card/new")
                    return "the new value is lost";
                if (c.userFileExists && !fresh.readBoolEntry("HiSpeedMode", "Enabled", false))
                    return "the earlier change is lost";
                if (fresh.readEntry("LANGUAGE", "EXIT").utf8() != "Exit") return "the wording went";
                if (readFile(file) != kSettings) return "the shipped file changed after the fault";
                return {};
            });
        });
        EXPECT_EQ(found, "");
    }
}

// Files that are not the user's to replace are never rewritten: the user's changes go to the
// user's own file, read over the shipped one, and the shipped file keeps its bytes, inode,
// owner and links. Another user's lock, planted and held in a folder others may write, blocks
// nothing. Run as an unprivileged user, since root writes anywhere.
TEST(SettingsFault, FilesThatAreNotTheUsersToReplaceKeepTheChangesInTheUsersFile) {
    struct Case {
        const char* what;
        mode_t dirMode;    // of the program's folder
        bool hardLink;     // the file has a second name
        bool othersFile;   // the file belongs to root, writable by everyone
        bool plantedLock;  // root plants the lock beside the file and holds it
    };
    const Case cases[] = {
        {"a writable file in an unwritable folder", 0755, false, false, false},
        {"a file with a second hard link", 0700, true, false, false},
        {"a file of someone else's that the user may write", 0777, false, true, false},
        {"the user's file in a folder others may write, its lock planted and held", 0777, false,
         false, true},
        // Only root can leave a lock of its own in the user's private folder.
        {"a lock root left in the user's own folder, held", 0700, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.plantedLock && c.dirMode == 0700 && geteuid() != 0) continue;
        TempDir tmp(testsupport::kReadableByAll);
        const std::string dir = tmp.path("app");
        const std::string file = dir + "/ombrivane.ini";
        const std::string config = tmp.path("config");
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
        writeFile(file, kSettings);
        if (c.hardLink) {
            ASSERT_EQ(link(file.c_str(), tmp.path("second.ini").c_str()), 0);
        }
        if (geteuid() == 0) {
            ASSERT_EQ(chown(config.c_str(), kNobody, kNobody), 0);
            if (!c.othersFile) {
                ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
            }
            if (c.dirMode == 0700) {
                ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
            }
        }
        if (c.othersFile) {
            ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        }
        int planted = -1;
        if (c.plantedLock) {
            planted = open((dir + "/.ombrivane.ini.lock").c_str(), O_RDWR | O_CREAT, 0644);
            ASSERT_GE(planted, 0);
            ASSERT_EQ(flock(planted, LOCK_EX), 0);
        }
        ASSERT_EQ(chmod(dir.c_str(), geteuid() == 0 || c.dirMode != 0755 ? c.dirMode : 0555), 0);
        struct stat before;
        ASSERT_EQ(stat(file.c_str(), &before), 0);
        const std::string userFile = config + "/ombrivane/ombrivane.ini";
        const std::string found = inChild([&]() -> std::string {
            if (!testsupport::dropPrivileges()) return errnoText("dropping to nobody");
            ZConfig store(q(file), q(userFile), true);
            if (!store.writeEntry("FILESELECT", "LASTDIR", "/media/card/new"))
                return errnoText("the write failed");
            if (!store.writeEntry("HiSpeedMode", "Enabled", true))
                return errnoText("the second write failed");
            if (store.lastWrittenFile() != q(userFile)) return "not written to the user's file";
            ZConfig again(q(file), q(userFile), true);
            if (again.readEntry("FILESELECT", "LASTDIR").utf8() != "/media/card/new")
                return "the folder did not reach the user's file";
            if (!again.readBoolEntry("HiSpeedMode", "Enabled", false))
                return "the speed mode did not reach the user's file";
            if (again.readEntry("LANGUAGE", "EXIT").utf8() != "Exit") return "the wording went";
            return "";
        });
        if (planted >= 0) close(planted);
        EXPECT_EQ(found, "");
        EXPECT_EQ(readFile(file), kSettings);
        EXPECT_EQ(readFile(userFile),
                  "[FILESELECT]\nLASTDIR = /media/card/new\n\n[HiSpeedMode]\nEnabled = true\n");
        struct stat after;
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        chmod(dir.c_str(), 0755);
    }
}

// Two users at once on one settings file in a folder both may write: every write each is told
// was made is there, each user's in their own file, and the shared file keeps its bytes.
TEST(SettingsFault, TwoUsersSharingOneFileEachKeepEveryWriteTheyWereToldOf) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root to play it";
    const int kWrites = 100;
    TempDir tmp(testsupport::kReadableByAll);
    const std::string dir = tmp.path("shared"), file = dir + "/ombrivane.ini";
    ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    writeFile(file, kSettings);
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    struct User {
        bool other;
        std::string config;
    };
    const User users[] = {{false, tmp.path("root-config")}, {true, tmp.path("other-config")}};
    for (const User& u : users) {
        ASSERT_EQ(mkdir(u.config.c_str(), 0700), 0);
        if (u.other) {
            ASSERT_EQ(chown(u.config.c_str(), kNobody, kNobody), 0);
        }
    }
    // Each writer counts the writes it was told were made; the last one must read back.
    std::vector<pid_t> writers;
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    for (const User& u : users) {
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            close(told[0]);
            if (u.other && !testsupport::dropPrivileges()) _exit(2);
            ZConfig store(q(file), q(u.config + "/ombrivane.ini"), true);
            char made = 0;
            for (int i = 0; i < kWrites; ++i)
                if (store.writeEntry("FILESELECT", "LASTDIR", QString::number(i))) ++made;
            _exit(write(told[1], &made, 1) == 1 ? 0 : 3);
        }
        ASSERT_GT(pid, 0);
        writers.push_back(pid);
    }
    close(told[1]);
    for (pid_t pid : writers) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    char made[2] = {};
    EXPECT_EQ(read(told[0], made, 2), 2);
    close(told[0]);
    EXPECT_EQ(made[0], kWrites);
    EXPECT_EQ(made[1], kWrites);
    EXPECT_EQ(readFile(file), kSettings);
    // Each reads back as itself: the other's folder is no folder of its own to read.
    for (const User& u : users) {
        SCOPED_TRACE(u.config);
        const std::string read =
            testsupport::inChild([&] { return !u.other || testsupport::dropPrivileges(); },
                                 [&] {
                                     ZConfig reader(q(file), q(u.config + "/ombrivane.ini"), true);
                                     return reader.readEntry("FILESELECT", "LASTDIR").utf8() + " " +
                                            reader.readEntry("LANGUAGE", "EXIT").utf8();
                                 });
        EXPECT_EQ(read, std::to_string(kWrites - 1) + " Exit");
    }
}

}  // namespace
