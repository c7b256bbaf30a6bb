// The window from its construction: applicationDir from the executable, the slot table.
#include "ZFileSelectDialog.h"  // the module under test

#include <limits.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HeadlessBackend.h"
#include "ZApplication.h"

namespace {

// The executable the kernel names, as a test sets it (null: it cannot be read).
const char* fakeExecutable = nullptr;
QString readFakeExecutable() {
    return fakeExecutable ? QString::fromLocal8Bit(fakeExecutable) : QString();
}

// An application object built on a given argv[0], with the headless backend; the running
// executable cannot be read, unless a test says where it is.
struct AppOn {
    explicit AppOn(const char* program, const char* executable = nullptr) : arg0(program) {
        argv[0] = arg0.data();
        fakeExecutable = executable;
        runningExecutable = readFakeExecutable;
        platform::setNextBackend(std::make_unique<HeadlessBackend>());
        app = std::make_unique<ZApplication>(argc, argv, ZApplication::GuiClient);
    }
    std::string arg0;
    int argc = 1;
    char* argv[2] = {nullptr, nullptr};
    std::unique_ptr<ZApplication> app;
};

TEST(WindowStateTest, ApplicationDirIsArgvZeroUpToItsLastSlash) {
    struct Case {
        const char* program;
        const char* dir;
    };
    const Case cases[] = {
        {"/a/b/prog", "/a/b/"}, {"prog", ""},           {"/prog", "/"},
        {"./prog", "./"},       {"a//b/prog", "a//b/"}, {"/a b/$x'/prog", "/a b/$x'/"},
    };
    for (const Case& c : cases) {
        AppOn on(c.program);
        QString dir = applicationDir();
        EXPECT_EQ(dir.latin1(), c.dir) << c.program;
        EXPECT_FALSE(dir.isNull()) << c.program;
    }
}

// Where the kernel names the executable, argv[0] does not count: a bare name, a link on
// the search path or a forged argv[0] would place the settings and the player elsewhere.
TEST(WindowStateTest, ApplicationDirIsTheRunningExecutablesDirectory) {
    struct Case {
        const char* program;     // argv[0]
        const char* executable;  // what the kernel names, null when it cannot be read
        const char* dir;
    };
    const Case cases[] = {
        {"ombrivane", "/opt/ombrivane/ombrivane", "/opt/ombrivane/"},
        {"/usr/local/bin/ombrivane", "/opt/o/ombrivane", "/opt/o/"},
        {"/tmp/planted/ombrivane", "/home/u/app/ombrivane", "/home/u/app/"},
        {"", "/ombrivane", "/"},
        {"/a b/prog", "/a b/$x'/prog (deleted)", "/a b/$x'/"},
        {"/a/b/prog", nullptr, "/a/b/"},
        {"prog", nullptr, ""},
        {"prog", "", ""},
    };
    for (const Case& c : cases) {
        AppOn on(c.program, c.executable);
        EXPECT_EQ(applicationDir().local8Bit(), c.dir) << c.program;
    }
}

TEST(WindowStateTest, TheRunningExecutableIsTheKernelsResolvedPath) {
    AppOn on("ombrivane");
    runningExecutable = runningExecutableFromKernel;
    QString exe = runningExecutable();
    ASSERT_FALSE(exe.isEmpty());
    // This test's own binary: an absolute path of an existing file, links resolved.
    std::string path = exe.local8Bit();
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(path.c_str(), resolved), nullptr) << path;
    EXPECT_EQ(path, resolved);
    EXPECT_EQ(applicationDir().local8Bit(), path.substr(0, path.rfind('/') + 1));
}

TEST(WindowStateTest, SlotTableHasTheFourSlotsInOrder) {
    const QMetaObject* meta = ZFileSelectDialog::staticMetaObject();
    EXPECT_STREQ(meta->className(), "ZFileSelectDialog");
    EXPECT_STREQ(meta->superClassName(), "ZKbMainWidget");
    ASSERT_EQ(meta->numSlots(), 4);
    const char* const want[] = {"slotSelected(int)", "slotAbout()", "slotCPUSpeed()", "slotQuit()"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(meta->slot(i)->signature, want[i]) << i;
    EXPECT_FALSE(meta->hasSignal("selected(int)"));
}

}  // namespace

TEST(WindowStateTest, ApplicationDirKeepsTheBytesOfArgvZero) {
    const std::string program = "/home/jos\xC3\xA9/bad\xFF/prog";
    AppOn on(program.c_str());
    EXPECT_EQ(applicationDir().local8Bit(), "/home/jos\xC3\xA9/bad\xFF/");
}
