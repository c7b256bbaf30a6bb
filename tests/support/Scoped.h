// Changes a test makes to its own process for a while: an environment variable, and a
// descriptor (standard output, say) sent into a file.
#ifndef OMBRIVANE_TESTS_SUPPORT_SCOPED_H
#define OMBRIVANE_TESTS_SUPPORT_SCOPED_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/Files.h"

namespace testsupport {

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::string old_;
    bool had_ = false;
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
    // Puts the descriptor back; later calls do nothing.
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

}  // namespace testsupport

#endif
