// Whole-file replacement of a small file under a lock, through a synced temporary file.
#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Deadline.h"
#include "Signals.h"
#include "StandardStreams.h"
#include "UserDirs.h"
#include "VisibleText.h"

namespace {

std::function<bool(const char*)>& faultHook() {
    static std::function<bool(const char*)> hook;
    return hook;
}

bool stageAllowed(const char* stage) {
    const auto& hook = faultHook();
    return !hook || hook(stage);
}

FileStamp stampOf(const struct stat& st) {
    FileStamp s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = static_cast<unsigned long long>(st.st_size);
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = st.st_mtim.tv_nsec;
    return s;
}

// Reads to the end, at most limit bytes: a file that grows past it while read is refused
// (EFBIG) rather than held whole.
bool readAll(int fd, std::string* out, unsigned long long limit = kAtomicFileMaxBytes) {
    out->clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out->append(buf, static_cast<size_t>(n));
        if (out->size() > limit) {
            out->clear();
            errno = EFBIG;
            return false;
        }
    }
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Closes a descriptor when the scope ends, whichever way it ends.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Where the text really lives: the directory and the name in it.
struct Place {
    std::string dir, base;
};

// The place of path, through a symbolic link to the file it names (a write changes that file
// rather than replacing the link); false when there is no such place.
bool locate(const std::string& path, Place* place) {
    std::string target = path;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(path.c_str(), nullptr);
        if (!real) return false;
        target = real;
        std::free(real);
    }
    size_t slash = target.rfind('/');
    place->dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    place->base = slash == std::string::npos ? target : target.substr(slash + 1);
    return !place->base.empty();
}

// How long a writer waits for the lock. A writer holds it for a few milliseconds; one that
// holds it longer (stopped, or another user's program holding it on purpose) is not waited for.
constexpr int kLockWaitMs = 3000;
constexpr int kLockRetryMs = 5;

FileStamp stampAt(int dirFd, const std::string& base) {
    struct stat st;
    return fstatat(dirFd, base.c_str(), &st, 0) == 0 ? stampOf(st) : FileStamp();
}

// The writers' lock: an exclusive flock on a lock file of the user's own beside the file
// (".NAME.lock", created private, in a folder no one else may write): unlike the directory or
// the file, which anyone who can read them could lock to stop every write for good, nobody
// else can create, swap or open it. It serialises every writer of
// the file, including one that does not exist yet. Waits at most kLockWaitMs while the file
// does not change (other writers in turn do change it), and no longer
// once a termination signal is waiting, so that the signal still ends the program. The
// lock's descriptor (held until it is closed), or -1 with errno ETIMEDOUT (held by another
// throughout), EINTR (a signal came), EPERM (something not the user's in the lock's name) or
// the failing call's.
int waitForLock(int fd, int dirFd, const std::string& base, int error);

int lockWriters(int dirFd, const std::string& base) {
    const std::string name = "." + base + ".lock";
    int fd =
        openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        // A link in the lock's name is not the user's lock either.
        if (errno == ELOOP) errno = EPERM;
        return -1;
    }
    struct stat st;
    int error = 0;
    // Only someone with more rights than the user (root, say) can have left a lock of their
    // own in a folder that is the user's alone; it is not removed, since a writer of the
    // user's could be about to lock what would replace it: the change goes elsewhere.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) error = EPERM;
    return waitForLock(fd, dirFd, base, error);
}

// Takes an exclusive flock on fd within the bounded wait of lockWriters; fd itself, or -1
// (fd closed) with errno set. error, when not 0, fails at once with that errno.
int waitForLock(int fd, int dirFd, const std::string& base, int error) {
    Deadline deadline(kLockWaitMs);
    FileStamp seen = stampAt(dirFd, base);
    while (error == 0) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = errno;
            break;
        }
        // Other writers that keep taking the lock in turn are making progress: the wait is
        // for a holder that changes nothing.
        FileStamp now = stampAt(dirFd, base);
        if (!(now == seen)) {
            seen = now;
            deadline = Deadline(kLockWaitMs);
        }
        const int left = deadline.msLeft();
        if (left == 0) {
            error = ETIMEDOUT;
            break;
        }
        // A descriptor of -1 makes poll a plain wait.
        pollfd signal = {platform::pendingSignalFd(), POLLIN, 0};
        if (poll(&signal, 1, std::min(left, kLockRetryMs)) > 0) error = EINTR;
    }
    close(fd);
    errno = error;
    return -1;
}

// Why a file must not be replaced by a rename: 0 when it may be, else EINVAL (not a regular
// file), EPERM (another user's: a rename would take it from them), EMLINK (a rename would
// split it from its other names), EACCES (its owner made it read-only) or EFBIG (too large
// to be read whole, so its text could not be carried over).
int whyNotReplaceable(int dirFd, const std::string& base, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if (st.st_uid != geteuid()) return EPERM;
    if (st.st_nlink > 1) return EMLINK;
    if (static_cast<unsigned long long>(st.st_size) > kAtomicFileMaxBytes) return EFBIG;
    if (faccessat(dirFd, base.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

// The file's text as it is now, under the lock. *existed false and "" when there is none;
// false with errno set when it cannot be read or may not be replaced.
bool readCurrent(int dirFd, const std::string& base, std::string* text, bool* existed,
                 struct stat* st) {
    text->clear();
    *existed = false;
    Fd in(openat(dirFd, base.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (in.fd < 0) return errno == ENOENT;
    if (fstat(in.fd, st) != 0) return false;
    if (int refused = whyNotReplaceable(dirFd, base, *st)) {
        errno = refused;
        return false;
    }
    if (!readAll(in.fd, text)) return false;
    *existed = true;
    return true;
}

// Removes a temporary file on every path except success.
struct TempFile {
    int dirFd;
    std::string name;
    bool keep = false;
    ~TempFile() {
        if (!name.empty() && !keep) unlinkat(dirFd, name.c_str(), 0);
    }
};

// A fresh temporary file beside base, private to the user until its caller gives it its
// mode: created any wider, another user could open it and read the new text through that
// descriptor whatever mode it was given later.
int createTemp(int dirFd, const std::string& base, std::string* name) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = "." + base + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        int fd = openat(dirFd, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) name->clear();
            return fd;
        }
    }
    name->clear();
    return -1;
}

// Removes the temporary files of writers that died before renaming them (killed, or the
// power went). Safe under the writers' lock: every live writer holds it from creating its
// temporary file to renaming it.
void removeStaleTemps(int dirFd, const std::string& base) {
    int scan = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0) return;
    DIR* dir = fdopendir(scan);
    if (!dir) {
        close(scan);
        return;
    }
    const std::string prefix = "." + base + ".tmp-";
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
            unlinkat(dirFd, e->d_name, 0);
    }
    closedir(dir);
}

// Puts text in base's place by way of a synced temporary file renamed over it; old is the file
// replaced, when there was one. Sets *written once the new file is in place.
bool replaceByRename(int dirFd, const std::string& base, const std::string& text,
                     const struct stat* old, FileStamp* written) {
    removeStaleTemps(dirFd, base);
    TempFile temp{dirFd, {}};
    Fd out(createTemp(dirFd, base, &temp.name));
    if (out.fd < 0) return false;
    if (!stageAllowed("temp-created")) return false;
    if (!writeAll(out.fd, text) || fsync(out.fd) != 0) return false;
    if (!stageAllowed("temp-synced")) return false;
    if (old) {
        // Keep the group and mode of the file being replaced (its owner is the writer), now
        // that the new text is in: until here only the user could open it. Either may fail
        // harmlessly. The group first: changing it clears set-id bits, not the mode.
        if (fchown(out.fd, old->st_uid, old->st_gid) != 0) {
        }
        if (fchmod(out.fd, old->st_mode & 07777) != 0) {
        }
    } else {
        // A new file gets the mode files are usually created with.
        mode_t mask = umask(0);
        umask(mask);
        if (fchmod(out.fd, 0666 & ~mask) != 0) {
        }
    }
    if (renameat(dirFd, temp.name.c_str(), dirFd, base.c_str()) != 0) return false;
    temp.keep = true;

    struct stat st;
    if (fstat(out.fd, &st) == 0) *written = stampOf(st);
    return fsync(dirFd) == 0;
}

// Says on standard error why a lock was not had, where the change is lost for it; the caller
// learns it from errno (a lock that is not the user's sends the change to the user's own file,
// which is nothing to tell).
void sayLockFailure(const std::string& rawPath, int error) {
    const std::string path = platform::escapeControls(rawPath);
    if (error == ETIMEDOUT)
        platform::writeStandardStream(
            2, "ombrivane: " + path + ": another program held the settings lock for " +
                   std::to_string(kLockWaitMs / 1000) + " s; this change was not saved\n");
    else if (error == EINTR)
        platform::writeStandardStream(2, "ombrivane: " + path +
                                             ": ended while waiting for the settings lock; this "
                                             "change was not saved\n");
}

// Whether the folder open on dirFd is the writer's to replace files in: its own, written by
// no one else (so nobody else can plant, swap or hold a file there, the lock included), and
// writable. 0, or the errno that says why not.
int whyNotOurFolder(int dirFd, const std::string& dir) {
    if (!userdirs::whyNotPrivate(dirFd, dir).empty()) return EPERM;
    if (faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

}  // namespace

void atomicFileSetFaultHook(std::function<bool(const char* stage)> hook) {
    faultHook() = std::move(hook);
}

bool notTheWritersToReplace(int error) {
    return error == EPERM || error == EACCES || error == EROFS || error == EMLINK || error == EFBIG;
}

bool FileStamp::operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtimeSec == o.mtimeSec && mtimeNsec == o.mtimeNsec;
}

AtomicFile::AtomicFile(std::string path) : path(std::move(path)) {}

FileStamp AtomicFile::stamp() const {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? stampOf(st) : FileStamp();
}

bool AtomicFile::read(std::string* text, FileStamp* stamp) const {
    *stamp = FileStamp();
    text->clear();
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (fd.fd < 0 || fstat(fd.fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kAtomicFileMaxBytes) {
        // Known, so that it is not looked at again until it changes; never read whole.
        *stamp = stampOf(st);
        errno = EFBIG;
        return false;
    }
    if (!readAll(fd.fd, text, kAtomicFileMaxBytes)) {
        text->clear();
        return false;
    }
    *stamp = stampOf(st);
    return true;
}

bool AtomicFile::replace(const Edit& edit, FileStamp* written) const {
    Place place;
    if (!locate(path, &place)) return false;
    Fd dirFd(open(place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.fd < 0) return false;
    if (int refused = whyNotOurFolder(dirFd.fd, place.dir)) {
        errno = refused;
        return false;
    }
    Fd lock(lockWriters(dirFd.fd, place.base));
    if (lock.fd < 0) {
        int error = errno;
        sayLockFailure(path, error);
        errno = error;
        return false;
    }

    // The edit applies to the file as it is now, not as the caller last read it.
    std::string old;
    bool existed;
    struct stat st;
    if (!readCurrent(dirFd.fd, place.base, &old, &existed, &st)) return false;
    const std::string text = edit(old);
    if (existed && text == old) {
        *written = stampOf(st);
        return true;
    }
    // A file that would not be read back is not made.
    if (text.size() > kAtomicFileMaxBytes) {
        errno = EFBIG;
        return false;
    }
    return replaceByRename(dirFd.fd, place.base, text, existed ? &st : nullptr, written);
}
