// Base fixture of the tests that start processes or open descriptors: broken pipes ignored
// as in the program, and after the test the same descriptors as before and no child
// process, running or ended.
#ifndef OMBRIVANE_TESTS_SUPPORT_HYGIENETEST_H
#define OMBRIVANE_TESTS_SUPPORT_HYGIENETEST_H

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Signals.h"
#include "support/ProcessCheck.h"

namespace testsupport {

class ProcessHygieneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ignoreBrokenPipe();
        before_ = openDescriptors();
    }
    void TearDown() override {
        EXPECT_EQ(openDescriptors(), before_) << "a descriptor was left open or closed";
        EXPECT_TRUE(noChildLeft()) << "a child process was left behind";
    }

  private:
    std::map<int, std::string> before_;
};

}  // namespace testsupport

#endif
