// Scratch directories and whole-file helpers shared by the settings store tests.
#ifndef OMBRIVANE_TESTS_SETTINGS_SETTINGSFILES_H
#define OMBRIVANE_TESTS_SETTINGS_SETTINGSFILES_H

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace settings_test {

// A directory made for one test, open to every user for reading (a test may read it as an
// unprivileged user), removed with everything in it at the end.
class TempDir {
  public:
    TempDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ombrivane-ini-XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (made) {
            dir = made;
            chmod(made, 0755);
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(dir, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const { return dir + "/" + name; }
    // The names in the directory, to see that no temporary file was left behind.
    std::set<std::string> names() const { return namesIn(dir); }
    static std::set<std::string> namesIn(const std::string& path) {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path, ec))
            out.insert(e.path().filename().string());
        return out;
    }

    std::string dir;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace settings_test

#endif
