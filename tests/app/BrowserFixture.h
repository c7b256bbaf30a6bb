// Fixtures of the browser, start-up and end-to-end tests: fixture trees, an application
// directory with the settings and the fake player, and golden files.
#ifndef OMBRIVANE_TESTS_APP_BROWSERFIXTURE_H
#define OMBRIVANE_TESTS_APP_BROWSERFIXTURE_H

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/FakePlayer.h"
#include "support/Files.h"
#include "support/HeadlessApp.h"

namespace browsertest {

using testsupport::readFile;
using testsupport::TempDir;

// A tree of entries under a temporary directory, made by path relative to it.
class Tree {
  public:
    const std::string& root() const { return dir.path(); }
    std::string path(const std::string& rel) const {
        return rel.empty() ? root() : root() + "/" + rel;
    }

    std::string folder(const std::string& rel, mode_t mode = 0755) const {
        std::string p = path(rel);
        EXPECT_EQ(::mkdir(p.c_str(), mode), 0) << p;
        ::chmod(p.c_str(), mode);
        return p;
    }
    std::string file(const std::string& rel, const std::string& bytes = "") const {
        return dir.write(rel, bytes);
    }
    std::string link(const std::string& target, const std::string& rel) const {
        std::string p = path(rel);
        EXPECT_EQ(::symlink(target.c_str(), p.c_str()), 0) << p;
        return p;
    }
    std::string fifo(const std::string& rel) const {
        std::string p = path(rel);
        EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0) << p;
        return p;
    }
    // A socket bound to the path; the descriptor is closed again, the entry stays.
    std::string socket(const std::string& rel) const {
        std::string p = path(rel);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        EXPECT_LT(p.size(), sizeof addr.sun_path) << p;
        std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << p;
        ::close(fd);
        return p;
    }
    // Opens the temporary directory to every user (mkdtemp makes it private).
    void openToAll() const { ::chmod(root().c_str(), 0755); }

  private:
    TempDir dir;
};

// An application directory with the settings file (when given) and the fake player, which
// records beside itself and ends with its input.
class AppDir : public testsupport::AppDir {
  public:
    explicit AppDir(const std::string& ini = std::string(), bool withIni = true) {
        if (withIni) writeSettings(ini);
        installFakePlayer(testsupport::AtEndOfInput::Exits);
    }
};

// Quits prog and returns the directory that the quit stored.
inline std::string storedDirAfterQuit(testsupport::HeadlessApp& prog, const AppDir& appDir) {
    prog.quit();
    return appDir.stored("FILESELECT", "LASTDIR");
}

// text with every occurrence of from replaced by to.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Compares text with a file under tests/app/golden/; OMBRIVANE_UPDATE_GOLDEN=1 rewrites it.
inline void expectGolden(const std::string& text, const std::string& name) {
    std::string file = std::string(OMBRIVANE_SOURCE_DIR "/tests/app/golden/") + name;
    if (const char* update = std::getenv("OMBRIVANE_UPDATE_GOLDEN"); update && *update == '1') {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr) << file;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(text, testsupport::readFile(file)) << "golden file " << file;
}

// Rows joined by line feeds, for one text out of a child.
inline std::string joined(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

}  // namespace browsertest

#endif
