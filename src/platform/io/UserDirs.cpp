// The user's home, config and state folders, and whether a folder is private.
#include "UserDirs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace userdirs {

// Builds the per-user folder paths from environment values and the passwd entry, creates such
// folders, and judges by owner and mode bits whether one may be used. configFolder and stateFolder
// go through ownFolder to baseFolder, which asks homeFromDatabase only when neither value it was
// given is absolute. An empty string means "unknown" from the path functions, but "no objection"
// from the two whyNot functions.
std::string homeFromDatabase() {
#ifdef OMBRIVANE_STATIC
    std::string home;
    if (FILE* users = std::fopen("/etc/passwd", "re")) {
        while (const passwd* user = fgetpwent(users)) {
            if (user->pw_uid != getuid()) continue;
            // Copied at once, since fgetpwent hands back storage that its next call reuses.
            if (user->pw_dir) home = user->pw_dir;
            break;
        }
        std::fclose(users);
    }
    return home;
#else
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
#endif
}

std::string baseFolder(const char* xdgValue, const char* home, const char* fallback) {
    // Trailing slashes go, so that "/" and "/home/u/" join like the others.
    auto trimmed = [](std::string dir) {
        while (!dir.empty() && dir.back() == '/') dir.pop_back();
        return dir;
    };
    // A relative value is ignored, as the base directory rules say: it would name a folder
    // under whatever the working directory happens to be.
    if (xdgValue && xdgValue[0] == '/') return trimmed(xdgValue);
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else {
        std::string fromDatabase = homeFromDatabase();
        if (!fromDatabase.empty() && fromDatabase[0] == '/') base = fromDatabase;
    }
    // Tested before trimming: a home of "/" trims to nothing, yet must still give "/.config".
    if (base.empty()) return std::string();
    return trimmed(base) + fallback;
}

namespace {

std::string ownFolder(const char* variable, const char* fallback) {
    std::string base = baseFolder(std::getenv(variable), std::getenv("HOME"), fallback);
    return base.empty() ? base : base + "/ombrivane";
}

}  // namespace

std::string configFolder() {
    return ownFolder("XDG_CONFIG_HOME", "/.config");
}

std::string stateFolder() {
    return ownFolder("XDG_STATE_HOME", "/.local/state");
}

bool makePrivateFolders(const std::string& path) {
    // Starting at 1 skips the root slash. For "/home/u/.config" this tries "/home", then
    // "/home/u"; failures are ignored because a parent that is really missing makes the last mkdir
    // fail too.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    if (mkdir(path.c_str(), 0700) == 0) return true;
    const int error = errno;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    // EEXIST here means something other than a reachable folder holds the name, so callers get
    // ENOTDIR instead.
    errno = error == EEXIST ? ENOTDIR : error;
    return false;
}

std::string whyNotPrivate(int dirFd, const std::string& dir) {
    struct stat st;
    if (fstat(dirFd, &st) != 0) return dir + ": " + std::strerror(errno);
    if (st.st_uid != geteuid()) return dir + " belongs to another user";
    // Mode 0755 passes, 0775 does not.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return dir + " can be written by other users";
    return std::string();
}

std::string whyNotOwnFolder(const std::string& dir) {
    // O_NOFOLLOW refuses a link only in the last component; links earlier in the path are
    // followed.
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::string();
        const int error = errno;
        struct stat st;
        // The errno of open may not tell a link from a plain file, so lstat decides.
        if (lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return dir + " is a link";
        if (error == ENOTDIR) return dir + " is not a folder";
        return dir + ": " + std::strerror(error);
    }
    std::string why = whyNotPrivate(fd, dir);
    close(fd);
    return why;
}

}  // namespace userdirs
