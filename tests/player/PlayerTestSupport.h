// Fixtures shared by the player tests: a temporary directory, and the check that a test
// leaves no descriptor open and no child process behind.
#ifndef OMBRIVANE_TESTS_PLAYER_PLAYERTESTSUPPORT_H
#define OMBRIVANE_TESTS_PLAYER_PLAYERTESTSUPPORT_H

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "player/Signals.h"

namespace playertest {

// A directory made for one test and removed with everything in it.
class TempDir {
  public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ombrivane-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

    // Writes bytes to name (relative to the directory) and returns the full path.
    std::string write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        std::string full = path_ + "/" + name;
        FILE* f = std::fopen(full.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        chmod(full.c_str(), mode);
        return full;
    }

  private:
    std::string path_;
};

// The whole content of a file, or an empty string.
inline std::string readFile(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// What each open descriptor of a process refers to, by descriptor number.
inline std::map<int, std::string> openDescriptors(const std::string& pid = "self") {
    std::map<int, std::string> fds;
    std::string dirPath = "/proc/" + pid + "/fd";
    DIR* dir = opendir(dirPath.c_str());
    if (!dir) return fds;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        int fd = std::atoi(e->d_name);
        if (fd == dirfd(dir)) continue;
        char target[256] = {};
        ssize_t n = readlink((dirPath + "/" + e->d_name).c_str(), target, sizeof target - 1);
        fds[fd] = n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
    }
    closedir(dir);
    return fds;
}

// Base fixture: broken pipes ignored as in the program, and after the test the same
// descriptors as before and no child process, running or ended.
class ProcessHygieneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ignoreBrokenPipe();
        before_ = openDescriptors();
    }
    void TearDown() override {
        EXPECT_EQ(openDescriptors(), before_) << "a descriptor was left open or closed";
        errno = 0;
        pid_t left = waitpid(-1, nullptr, WNOHANG);
        EXPECT_EQ(left, -1) << "a child process was left behind";
        EXPECT_EQ(errno, ECHILD);
    }

  private:
    std::map<int, std::string> before_;
};

// Sends what the process writes to descriptor fd into a file until stop() is called.
class CapturedOutput {
  public:
    CapturedOutput(int fd, const std::string& file) : fd_(fd), file_(file) {
        std::fflush(nullptr);
        saved_ = fcntl(fd_, F_DUPFD_CLOEXEC, 10);
        int target = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(target, fd_);
        close(target);
    }
    ~CapturedOutput() { stop(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // What has reached the descriptor so far, without flushing any stream.
    std::string text() const { return readFile(file_); }
    void stop() {
        if (saved_ < 0) return;
        std::fflush(nullptr);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }

  private:
    int fd_;
    std::string file_;
    int saved_ = -1;
};

}  // namespace playertest

#endif
