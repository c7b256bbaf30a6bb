// The running executable's path and where its parts are, portable or installed.
#include "ProgramPlace.h"

#include <limits.h>
#include <unistd.h>

namespace platform {

std::string executablePath() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    // A full buffer may hold a cut path; a relative one was never the kernel's.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path || path[0] != '/') return std::string();
    return std::string(path, static_cast<size_t>(n));
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string programPart(const std::string& dir, const std::string& name,
                        const std::string& installed) {
    const std::string beside = dir + name;
    if (access(beside.c_str(), F_OK) == 0 || dir.empty()) return beside;
    // The prefix is the executable's folder's parent: /usr for /usr/bin/.
    const std::string prefix = folderOf(dir.substr(0, dir.size() - 1));
    if (prefix.empty()) return beside;
    const std::string inTree = prefix + installed;
    return access(inTree.c_str(), F_OK) == 0 ? inTree : beside;
}

}  // namespace platform
