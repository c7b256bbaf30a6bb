#include "ZFileSelectDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZApplication.h"
#include "HeadlessBackend.h"

namespace {

// An application object built on a given argv[0], with the headless backend.
struct AppOn {
    explicit AppOn(const char* program) : arg0(program) {
        argv[0] = arg0.data();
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
