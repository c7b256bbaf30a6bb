// The FIFO the player's frames come through, in a private folder made for one run.
#include "FramePipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "UserDirs.h"

namespace {

const char kFolderTemplate[] = "/ombrivane-frames-XXXXXX";
const char kFifoName[] = "/frames";
// A bigger pipe lets the player hand over a frame in fewer turns; the kernel may refuse
// (beyond its limit for an unprivileged user), which only costs turns.
constexpr int kPipeBytes = 1 << 20;

// Whether dir names a folder that is the user's and no one else may write.
bool privateFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = userdirs::whyNotPrivate(fd, dir).empty();
    ::close(fd);
    return ok;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string framePipeParent() {
    auto usable = [](const char* value) {
        return value && value[0] == '/' && !std::strchr(value, ',');
    };
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (usable(runtime) && privateFolder(runtime)) return runtime;
    const char* tmp = std::getenv("TMPDIR");
    if (usable(tmp)) return tmp;
    return "/tmp";
}

int openOwnFifo(const std::string& path, std::string* why) {
    std::string folder = folderOf(path);
    if (!privateFolder(folder)) {
        *why = folder + " is not a folder of the user's alone";
        return -1;
    }
    struct stat before;
    if (lstat(path.c_str(), &before) != 0) {
        *why = path + ": " + std::strerror(errno);
        return -1;
    }
    // Looked at before it is opened: opening some files (a device) does something.
    if (!S_ISFIFO(before.st_mode)) {
        *why = path + " is not a FIFO";
        return -1;
    }
    if (before.st_uid != geteuid() || (before.st_mode & (S_IWGRP | S_IWOTH))) {
        *why = path + " is not the user's own";
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat after;
    // The same FIFO that was looked at, not one swapped in since.
    if (fstat(fd, &after) != 0 || after.st_dev != before.st_dev || after.st_ino != before.st_ino) {
        ::close(fd);
        *why = path + " changed while it was opened";
        return -1;
    }
    fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
    return fd;
}

std::string frameOutputOption(const std::string& path) {
    return "-vo yuv4mpeg:file=%" + std::to_string(path.size()) + "%" + path + " ";
}

FramePipe::~FramePipe() {
    close();
}

bool FramePipe::open(std::string* why) {
    close();
    std::string folder = framePipeParent() + kFolderTemplate;
    std::vector<char> name(folder.begin(), folder.end());
    name.push_back('\0');
    // mkdtemp makes it 0700.
    if (!mkdtemp(name.data())) {
        *why = folder + ": " + std::strerror(errno);
        return false;
    }
    folder_ = name.data();
    path_ = folder_ + kFifoName;
    if (mkfifo(path_.c_str(), 0600) != 0) {
        *why = path_ + ": " + std::strerror(errno);
        close();
        return false;
    }
    fd_ = openOwnFifo(path_, why);
    if (fd_ < 0) {
        close();
        return false;
    }
    reader_ = std::make_unique<FrameReader>(fd_);
    return true;
}

void FramePipe::close() {
    int saved = errno;
    reader_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) unlink(path_.c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
    path_.clear();
    folder_.clear();
    errno = saved;
}
