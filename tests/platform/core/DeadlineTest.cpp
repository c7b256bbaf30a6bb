// The bound of every wait: what is left of it, rounded and clamped for poll.
#include "Deadline.h"

#include <gtest/gtest.h>

#include <climits>

TEST(DeadlineTest, LeftTimeIsRoundedUpAndClampedToPollsRange) {
    struct Case {
        long long ms;
        int least, most;  // bounds of msLeft() just after the deadline is made
    };
    const Case cases[] = {
        {-5, 0, 0},                        // passed already
        {0, 0, 0},                         // passed the moment it is made
        {60000, 59000, 60000},             // never more than was given, nor rounded down to less
        {3000000000LL, INT_MAX, INT_MAX},  // beyond poll's range
    };
    for (const Case& c : cases) {
        const Deadline d(c.ms);
        const int left = d.msLeft();
        EXPECT_GE(left, c.least) << c.ms;
        EXPECT_LE(left, c.most) << c.ms;
        EXPECT_EQ(d.passed(), c.most == 0) << c.ms;
    }
}
