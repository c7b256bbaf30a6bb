// Fixtures of the reliability tests: what the process holds (descriptors, children,
// resident memory), a search for processes a test left anywhere, and the summary line that
// scripts/reliability collects from every test
// ("RELIABILITY <area> cases=N faults=N inputs=N lost=N").
#ifndef OMBRIVANE_TESTS_RELIABILITY_RELIABILITYSUPPORT_H
#define OMBRIVANE_TESTS_RELIABILITY_RELIABILITYSUPPORT_H

#include <malloc.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/FakePlayer.h"
#include "support/HeadlessApp.h"
#include "support/HygieneTest.h"
#include "support/ProcessCheck.h"

namespace reliability {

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
        // A line of its own, whatever the test printed before it.
        std::printf("\nRELIABILITY %s cases=%d faults=%d inputs=%d lost=%d\n", area, cases, faults,
                    inputs, lost);
        std::fflush(stdout);
    }
    // Ends the tally's one case, of one fault, come through when no check of the test has
    // failed, and prints the line.
    void endOnlyCase() {
        faults = ::testing::Test::HasFailure() ? 0 : 1;
        endCase(0);
        print();
    }
};

// Names each case of a table by its name field, for INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// What the process holds at one moment.
struct Holdings {
    std::map<int, std::string> fds;
    size_t children = 0;
    long rssKb = 0;
    long heapKb = 0;  // what the allocator has handed out and not been given back
};

inline Holdings holdings() {
    const struct mallinfo2 heap = mallinfo2();
    return {testsupport::openDescriptors(), testsupport::childrenOf(getpid()).size(),
            testsupport::residentKb(), static_cast<long>((heap.uordblks + heap.hblkhd) / 1024)};
}

// Processes other than this one whose environment holds RELIABILITY_TAG=tag: everything the
// test started, wherever it was reparented.
inline std::vector<pid_t> taggedProcesses(const std::string& tag) {
    return testsupport::processesWithEnv("RELIABILITY_TAG", tag);
}

}  // namespace reliability

#endif
