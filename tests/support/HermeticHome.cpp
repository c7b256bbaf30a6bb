// Linked into every test program: before the first case runs, HOME and the XDG folders
// point into a fresh folder of the program's own, removed after the last case. The program,
// the shell, the player and the tools that a test starts all write there (the log, a shell
// history, the player's configuration), never into the home of whoever runs the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/Files.h"

namespace {

class HermeticHome : public ::testing::Environment {
  public:
    void SetUp() override {
        dir_ = std::make_unique<testsupport::TempDir>();
        ASSERT_FALSE(dir_->path().empty()) << "no temporary folder for HOME";
        const std::string& root = dir_->path();
        setenv("HOME", root.c_str(), 1);
        const struct {
            const char* name;
            const char* folder;
        } folders[] = {
            {"XDG_CONFIG_HOME", "/.config"},    {"XDG_STATE_HOME", "/.local/state"},
            {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"},
            {"XDG_RUNTIME_DIR", "/runtime"},
        };
        for (const auto& f : folders) setenv(f.name, (root + f.folder).c_str(), 1);
    }
    void TearDown() override { dir_.reset(); }

  private:
    std::unique_ptr<testsupport::TempDir> dir_;
};

[[maybe_unused]] const ::testing::Environment* const kHermeticHome =
    ::testing::AddGlobalTestEnvironment(new HermeticHome);

}  // namespace
