// The operating point through the device seam: what is read, and the commands in order.
#include "CpuBoost.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/ProcessCheck.h"
#include "support/Scoped.h"

namespace {

using Commands = std::vector<std::string>;

// The operating-point file as the test gives it: its bytes, whether it is still open at
// each command, and the path it was asked for.
struct FakeDevice {
    const char* content = nullptr;  // null: the file cannot be opened
    bool readFails = false;         // opened, but every read fails
    Commands commands;
    std::vector<bool> openAtCommand;
    std::string openedPath;
    bool open = false;
    size_t offset = 0;
    bool toolThere = true;  // the power tool is installed
    std::string askedFor;   // the path the tool was looked for at
};

ssize_t fakeRead(void* cookie, char* buf, size_t size) {
    auto* d = static_cast<FakeDevice*>(cookie);
    if (d->readFails) {
        errno = EIO;
        return -1;
    }
    size_t left = std::strlen(d->content) - d->offset;
    size_t n = size < left ? size : left;
    std::memcpy(buf, d->content + d->offset, n);
    d->offset += n;
    return static_cast<ssize_t>(n);
}

int fakeClose(void* cookie) {
    static_cast<FakeDevice*>(cookie)->open = false;
    return 0;
}

class CpuBoostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = device::deviceIo();
        device::deviceIo().run = [this](const char* command) {
            fake.commands.push_back(command);
            fake.openAtCommand.push_back(fake.open);
        };
        device::deviceIo().present = [this](const char* path) {
            fake.askedFor = path;
            return fake.toolThere;
        };
        device::deviceIo().open = [this](const char* path) -> FILE* {
            fake.openedPath = path;
            if (!fake.content) return nullptr;
            cookie_io_functions_t io = {fakeRead, nullptr, nullptr, fakeClose};
            FILE* f = fopencookie(&fake, "r", io);
            fake.open = f != nullptr;
            return f;
        };
    }
    void TearDown() override { device::deviceIo() = saved; }

    FakeDevice fake;
    device::DeviceIo saved;
};

TEST_F(CpuBoostTest, RaiseSavesTheFirstThreeCharactersAndRestoreWritesThemBack) {
    struct Case {
        const char* content;  // null: cannot be opened
        bool readFails;
        int saved;
        const char* restore;
    };
    const Case cases[] = {
        {"416\n", false, 416, "echo 416 >/sys/mpm/op"},
        {"5320\n", false, 532, "echo 532 >/sys/mpm/op"},  // only three characters count
        {"52\n", false, 52, "echo 52 >/sys/mpm/op"},      // the line feed is white space
        {" 7\n", false, 7, "echo 7 >/sys/mpm/op"},
        {"-12", false, -12, "echo -12 >/sys/mpm/op"},
        {"+4\n", false, 4, "echo 4 >/sys/mpm/op"},
        {"098", false, 98, "echo 98 >/sys/mpm/op"},  // just the two digits
        {"abc\n", false, 0, "echo 0 >/sys/mpm/op"},
        {"4a1", false, 0, "echo 0 >/sys/mpm/op"},
        {"1 2", false, 0, "echo 0 >/sys/mpm/op"},
        {"--1", false, 0, "echo 0 >/sys/mpm/op"},
        {"\n416", false, 0, "echo 0 >/sys/mpm/op"},  // only the first line counts
        {"", false, 0, "echo 0 >/sys/mpm/op"},
        {"416\n", true, 0, "echo 0 >/sys/mpm/op"},   // opened but unreadable
        {nullptr, false, 0, "echo 0 >/sys/mpm/op"},  // cannot be opened
    };
    for (const Case& c : cases) {
        std::string name = c.content ? "\"" + std::string(c.content) + "\"" : "unopenable";
        fake = FakeDevice();
        fake.content = c.content;
        fake.readFails = c.readFails;

        int saved = device::raiseOperatingPoint();
        EXPECT_EQ(saved, c.saved) << name;
        EXPECT_EQ(fake.openedPath, "/sys/mpm/op") << name;
        EXPECT_EQ(fake.commands, (Commands{device::kPowerToolCommand, "echo 532 >/sys/mpm/op"}))
            << name;
        // The file stays open while both commands run, and is closed afterwards.
        bool opened = c.content != nullptr;
        EXPECT_EQ(fake.openAtCommand, (std::vector<bool>{opened, opened})) << name;
        EXPECT_FALSE(fake.open) << name;

        fake.commands.clear();
        device::restoreOperatingPoint(saved);
        EXPECT_EQ(fake.commands, (Commands{device::kPowerToolCommand, c.restore})) << name;
    }
}

TEST_F(CpuBoostTest, RestoreWritesAnySavedValueInPlainDecimal) {
    const std::pair<int, const char*> cases[] = {
        {98, "echo 98 >/sys/mpm/op"},
        {0, "echo 0 >/sys/mpm/op"},
        {-5, "echo -5 >/sys/mpm/op"},
        {2147483647, "echo 2147483647 >/sys/mpm/op"},
        {-2147483647 - 1, "echo -2147483648 >/sys/mpm/op"},
    };
    for (const auto& c : cases) {
        fake.commands.clear();
        device::restoreOperatingPoint(c.first);
        EXPECT_EQ(fake.commands, (Commands{device::kPowerToolCommand, c.second})) << c.first;
        EXPECT_TRUE(fake.openedPath.empty()) << "restoring reads nothing";
    }
}

// Without its power tool the point is still written, and the missing tool is said once.
TEST_F(CpuBoostTest, AMissingPowerToolIsSkippedAndSaidOnce) {
    fake.content = "416\n";
    fake.toolThere = false;
    testsupport::TempDir dir;
    testsupport::CapturedOutput err(2, dir.path() + "/stderr");
    for (int i = 0; i < 2; ++i) {
        fake.commands.clear();
        fake.offset = 0;
        device::restoreOperatingPoint(device::raiseOperatingPoint());
        EXPECT_EQ(fake.commands, (Commands{device::kRaiseCommand, "echo 416 >/sys/mpm/op"}));
    }
    err.stop();
    EXPECT_EQ(fake.askedFor, "/usr/bin/pmtool") << "the tool is looked for by its absolute path";
    const std::string said = err.text();
    EXPECT_EQ(said,
              "ombrivane: no power tool at /usr/bin/pmtool; the operating point is set "
              "without it\n");
}

// A command is waited for within its bound, whatever it does, and leaves nothing running.
TEST(CpuBoostDeviceTest, ACommandIsWaitedForWithinItsBoundAndEndedWithItsGroup) {
    struct Case {
        const char* command;
        int result;
        const char* said;  // on standard error, "" for nothing
    };
    testsupport::TempDir dir;
    const std::string pidFile = dir.path() + "/helper-pid";
    const std::string helper = "sleep 60 & echo $! >'" + pidFile + "'";
    const Case cases[] = {
        {"exit 3", 0, ""},
        {"exec sleep 60", -1, "ombrivane: exec sleep 60 gave no answer within 0 s and was ended\n"},
        {"trap '' TERM; sleep 60", -1, "gave no answer"},
        // Ends at once, but what it left behind goes with its group.
        {helper.c_str(), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        testsupport::CapturedOutput err(2, dir.path() + "/stderr");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(device::runBounded(c.command, 300), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        err.stop();
        if (*c.said)
            EXPECT_NE(err.text().find(c.said), std::string::npos) << err.text();
        else
            EXPECT_EQ(err.text(), "");
    }
    EXPECT_TRUE(testsupport::noChildLeft());
    const std::string helperPid = testsupport::readFile(pidFile);
    ASSERT_FALSE(helperPid.empty());
    const std::string proc = "/proc/" + helperPid.substr(0, helperPid.find('\n')) + "/stat";
    // Killed, it may stay a zombie of its new parent's for a moment.
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            const std::string stat = testsupport::readFile(proc);
            return stat.empty() || stat.find(") Z") != std::string::npos;
        },
        5))
        << "the command's helper outlived it";
}

// The operating-point file is open while the power tool runs: the tool must not inherit it.
TEST(CpuBoostDeviceTest, TheFileIsOpenedCloseOnExec) {
    FILE* f = device::deviceIo().open("/proc/self/status");
    ASSERT_NE(f, nullptr);
    int flags = fcntl(fileno(f), F_GETFD);
    std::fclose(f);
    EXPECT_NE(flags & FD_CLOEXEC, 0);
}

}  // namespace
