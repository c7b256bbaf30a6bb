// What a process holds and what it left behind: open descriptors, children, processes
// anywhere that carry a tag, resident memory; waiting for processes and conditions; and
// work done in a child process, as the unprivileged user if asked.
#ifndef OMBRIVANE_TESTS_SUPPORT_PROCESSCHECK_H
#define OMBRIVANE_TESTS_SUPPORT_PROCESSCHECK_H

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.h"

namespace testsupport {

// What each open descriptor of a process refers to, by descriptor number (for this
// process, without the one that reads the list).
inline std::map<int, std::string> openDescriptors(const std::string& pid = "self") {
    std::map<int, std::string> fds;
    std::string dirPath = "/proc/" + pid + "/fd";
    DIR* dir = opendir(dirPath.c_str());
    if (!dir) return fds;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        int fd = std::atoi(e->d_name);
        if (pid == "self" && fd == dirfd(dir)) continue;
        char target[4096] = {};
        ssize_t n = readlink((dirPath + "/" + e->d_name).c_str(), target, sizeof target - 1);
        fds[fd] = n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
    }
    closedir(dir);
    return fds;
}

// True when this process has no child, running or ended and unreaped.
inline bool noChildLeft() {
    errno = 0;
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// The processes whose parent is pid, read from /proc.
inline std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> out;
    DIR* dir = opendir("/proc");
    if (!dir) return out;
    while (dirent* e = readdir(dir)) {
        pid_t candidate = std::atoi(e->d_name);
        if (candidate <= 0) continue;
        std::string stat = readFile("/proc/" + std::string(e->d_name) + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
            out.push_back(candidate);
    }
    closedir(dir);
    return out;
}

// Every process below this one whose command name is name.
inline std::vector<pid_t> descendantsNamed(const std::string& name) {
    std::vector<pid_t> found;
    std::vector<pid_t> todo = childrenOf(getpid());
    while (!todo.empty()) {
        pid_t p = todo.back();
        todo.pop_back();
        std::string comm = readFile("/proc/" + std::to_string(p) + "/comm");
        if (comm == name + "\n") found.push_back(p);
        for (pid_t c : childrenOf(p)) todo.push_back(c);
    }
    return found;
}

// Processes other than this one whose environment holds variable=value: everything a test
// started with that variable, wherever it was reparented.
inline std::vector<pid_t> processesWithEnv(const std::string& variable, const std::string& value) {
    std::vector<pid_t> out;
    const std::string needle = variable + "=" + value;
    DIR* dir = opendir("/proc");
    if (!dir) return out;
    while (dirent* e = readdir(dir)) {
        pid_t pid = std::atoi(e->d_name);
        if (pid <= 0 || pid == getpid()) continue;
        std::string env = readFile("/proc/" + std::string(e->d_name) + "/environ");
        for (const std::string& var : splitAt(env, '\0'))
            if (var == needle) out.push_back(pid);
    }
    closedir(dir);
    return out;
}

// Resident memory of this process in kB, from /proc/self/status; -1 when unknown.
inline long residentKb() {
    std::string status = readFile("/proc/self/status");
    size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

// Waits up to seconds for pid; its wait status, or -1 after killing it for taking longer.
inline int waitWithin(pid_t pid, int seconds) {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

// Waits up to seconds for done() to hold.
inline bool waitFor(const std::function<bool()>& done, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The unprivileged user and group that permission cases run as.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// In a child: drops to the unprivileged user, so that permission bits count (they stop
// nothing for root). Already unprivileged: nothing to do. False when the drop failed.
inline bool dropPrivileges() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNoGroup, kNoGroup, kNoGroup) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

// Runs body in a child process after prepare (both in the child) and returns what body
// returned, sent back through a pipe so that it reads in the parent's report. A failure of
// the child itself gives a text that starts with "child:".
inline std::string inChild(const std::function<bool()>& prepare,
                           const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "child: no pipe";
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return "child: no fork";
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::string out =
            prepare() ? body() : std::string("child: preparation failed: ") + std::strerror(errno);
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(2);
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return "child: not reaped";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child: ended abnormally (status " + std::to_string(status) + ") after: " + out;
    return out;
}

// inChild with nothing to prepare.
inline std::string inChild(const std::function<std::string()>& body) {
    return inChild([] { return true; }, body);
}

// inChild as the unprivileged user (dropPrivileges), for what another user may do.
inline std::string asOtherUser(const std::function<std::string()>& body) {
    return inChild([] { return dropPrivileges(); }, body);
}

}  // namespace testsupport

#endif
