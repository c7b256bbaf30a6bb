// The stream's owner: closed and reaped whichever way the owner lets it go.
#include "DuplexStream.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "support/Files.h"
#include "support/HygieneTest.h"

namespace {

using testsupport::ProcessHygieneTest;
using testsupport::readFile;
using testsupport::TempDir;

// Every case ends with no child left and the descriptors as before (the fixture): a stream
// the owner held has been closed and its command reaped, whichever way the owner let it go.
class DuplexStreamTest : public ProcessHygieneTest {};

int exitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DuplexStreamTest, EmptyUntilOpenedAndAgainAfterClose) {
    DuplexStream stream;
    EXPECT_FALSE(stream);
    EXPECT_EQ(stream.get(), nullptr);
    errno = 0;
    EXPECT_EQ(stream.close(), -1);
    EXPECT_EQ(errno, EBADF);

    ASSERT_TRUE(stream.open("exit 3"));
    EXPECT_TRUE(stream);
    EXPECT_NE(stream.get(), nullptr);
    EXPECT_EQ(exitCode(stream.close()), 3);
    EXPECT_FALSE(stream);
    EXPECT_EQ(stream.get(), nullptr);
    // The stream already given back is not given back twice.
    errno = 0;
    EXPECT_EQ(stream.close(), -1);
    EXPECT_EQ(errno, EBADF);
}

// A command that keeps running until its input ends, then says so in a file: each way of
// letting a stream go closes it (the command sees the end of its input) and reaps it.
TEST_F(DuplexStreamTest, EveryWayOfLettingGoClosesTheStream) {
    TempDir dir;
    const std::string ended = dir.path("ended");
    const std::string command = "cat >/dev/null; echo ended >>'" + ended + "'";
    struct Case {
        const char* name;
        void (*letGo)(std::optional<DuplexStream>& owner);
    };
    const Case cases[] = {
        {"closed", [](std::optional<DuplexStream>& s) { s->close(); }},
        {"opened again", [](std::optional<DuplexStream>& s) { ASSERT_TRUE(s->open("exit 0")); }},
        {"destroyed", [](std::optional<DuplexStream>& s) { s.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(ended.c_str());
        std::optional<DuplexStream> owner(std::in_place);
        ASSERT_TRUE(owner->open(command.c_str()));
        c.letGo(owner);
        // At once, not when the owner itself goes.
        EXPECT_EQ(readFile(ended), "ended\n");
    }
}

}  // namespace
