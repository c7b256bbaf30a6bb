// Fixtures of the reliability tests: a fake player that fails on demand, what the process
// holds (descriptors, children, resident memory), a search for processes a test left
// anywhere, the rows of the window's list, and the summary line that scripts/reliability
// collects from every test ("RELIABILITY <area> cases=N faults=N inputs=N lost=N").
#ifndef OMBRIVANE_TESTS_RELIABILITY_RELIABILITYSUPPORT_H
#define OMBRIVANE_TESTS_RELIABILITY_RELIABILITYSUPPORT_H

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "QEvent.h"
#include "QWidget.h"
#include "ZListBox.h"
#include "app/AppTestSupport.h"
#include "app/ZFileSelectDialog.h"

namespace reliability {

using apptest::readFile;
using apptest::splitAt;

// How many checks of the running test have failed so far.
inline int failedParts() {
    const ::testing::TestResult* result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < result->total_part_count(); ++i) n += result->GetTestPartResult(i).failed();
    return n;
}

// One line of the summary: what a test tried and what, if anything, did not survive.
// cases: scenarios run; faults: faults injected that the program came through; inputs:
// hostile inputs given (names, commands into a broken player, signals ...); lost: cases
// in which something was lost or left behind.
struct Tally {
    const char* area;
    int cases = 0;
    int faults = 0;
    int inputs = 0;
    int lost = 0;

    explicit Tally(const char* a) : area(a) {}
    // Ends one case that began when failedBefore checks had failed: it counts as lost
    // when a check has failed since.
    void endCase(int failedBefore) {
        ++cases;
        if (failedParts() > failedBefore) ++lost;
    }
    void print() const {
        // A line of its own: the probe's trace before it has no line end.
        std::printf("\nRELIABILITY %s cases=%d faults=%d inputs=%d lost=%d\n", area, cases, faults,
                    inputs, lost);
        std::fflush(stdout);
    }
};

// The fake player. Probe mode ("-identify"): reports no picture. Slave mode: records the
// file it was given in "played", every line read in "stdin" and what it did in "runs",
// under $RELIABILITY_PLAYER_LOG, and ends on "quit". RELIABILITY_PLAYER_MODE makes it
// fail: "exit-at-once", "segv" (crashes on the first command), "ignore-quit" (then deaf to
// SIGTERM once its input ends), "chatty" (100 MB to its output first), "close-input".
inline const char kFakePlayer[] = R"(#!/bin/sh
log=${RELIABILITY_PLAYER_LOG:?}
if [ "$1" = -identify ]; then
    echo probe >>"$log/runs"
    exit 0
fi
for a; do last=$a; done
printf '%s' "$last" >"$log/played"
echo play >>"$log/runs"
mode=${RELIABILITY_PLAYER_MODE-}
case $mode in
    exit-at-once) echo exited >>"$log/runs"; exit 0 ;;
    close-input) exec 0<&-; echo closed >>"$log/runs"; exec sleep 600 ;;
    chatty) head -c 104857600 /dev/zero; echo chatted >>"$log/runs" ;;
esac
while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log/stdin"
    if [ "$mode" = segv ]; then
        echo crashed >>"$log/runs"
        ulimit -c 0
        kill -SEGV $$
    fi
    if [ "$line" = quit ] && [ "$mode" != ignore-quit ]; then
        echo quit >>"$log/runs"
        exit 0
    fi
done
echo eof >>"$log/runs"
if [ "$mode" = ignore-quit ]; then
    trap '' TERM
    exec sleep 600
fi
)";

// What the process holds at one moment.
struct Holdings {
    std::map<int, std::string> fds;
    size_t children = 0;
    long rssKb = 0;
};

// Resident memory in kB, from /proc/self/status.
inline long residentKb() {
    std::string status = readFile("/proc/self/status");
    size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

inline Holdings holdings() {
    return {testsupport::openDescriptors(), apptest::childrenOf(getpid()).size(), residentKb()};
}

// True when this process has no child, running or ended and unreaped.
inline bool noChildLeft() {
    errno = 0;
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Processes other than this one whose environment holds RELIABILITY_TAG=tag: everything the
// test started, wherever it was reparented.
inline std::vector<pid_t> taggedProcesses(const std::string& tag) {
    std::vector<pid_t> out;
    const std::string needle = "RELIABILITY_TAG=" + tag;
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

// The window's list box.
inline ZListBox& listOf(ZFileSelectDialog& window) {
    return *static_cast<ZListBox*>(window.contentWidget());
}

// Each row as "back ..", "folder NAME" or "file NAME", names as the bytes of the locale.
inline std::vector<std::string> rowsOf(ZFileSelectDialog& window) {
    std::vector<std::string> out;
    ZListBox& list = listOf(window);
    for (int i = 0; i < list.count(); ++i) {
        ZListBoxItem* row = list.item(i);
        std::string icon = row->pixmap().iconName().utf8();
        if (icon == "gen_back_to_arrw_small.bmp") icon = "back";
        if (icon == "fm_folder_small.bmp") icon = "folder";
        if (icon == "msg_unsupport_file_type_small.bmp") icon = "file";
        out.push_back(icon + " " + row->getSubItemText(1, 0, false).local8Bit());
    }
    return out;
}

// Index of a row, or -1.
inline int rowIndex(const std::vector<std::string>& rows, const std::string& row) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == row) return static_cast<int>(i);
    return -1;
}

// A key straight to the window's handlers, as the event loop would deliver it.
inline void pressKey(ZFileSelectDialog& window, int code) {
    QKeyEvent e(QEvent::KeyPress, code, 0, 0);
    QApplication::sendEvent(&window, &e);
}

// The path with every link resolved, or empty.
inline std::string canonical(const std::string& path) {
    char* p = ::realpath(path.c_str(), nullptr);
    std::string out = p ? p : "";
    std::free(p);
    return out;
}

}  // namespace reliability

#endif
