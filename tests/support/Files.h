// Files for tests: a temporary directory that the test owns and removes, and whole-file
// reads and writes, and the pieces of a file's text.
#ifndef OMBRIVANE_TESTS_SUPPORT_FILES_H
#define OMBRIVANE_TESTS_SUPPORT_FILES_H

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// Waits until the coarse clock's tick has moved past the last change of the directory at
// path, as it has for any folder a user comes back to: a directory changed within the tick
// of its reading is read again when shown again (QDir::unchangedSince), so a test that
// made it a moment ago and wants it kept has to wait. False when path cannot be read.
inline bool waitPastLastChange(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (st.st_ctim.tv_sec < now.tv_sec ||
            (st.st_ctim.tv_sec == now.tv_sec && st.st_ctim.tv_nsec < now.tv_nsec))
            return true;
        timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
}

// The mode that lets an unprivileged user read and search a TempDir.
constexpr mode_t kReadableByAll = 0755;

// A directory made for one test (private unless another mode is given) and removed with
// everything in it, even folders the test made unreadable.
class TempDir {
  public:
    explicit TempDir(mode_t mode = 0700) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ombrivane-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
            chmod(path_.c_str(), mode);
        }
    }
    ~TempDir() {
        if (path_.empty()) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, without a trailing "/".
    const std::string& path() const { return path_; }
    // name (relative to the directory) as a full path.
    std::string path(const std::string& name) const { return path_ + "/" + name; }

    // Writes bytes to name (relative to the directory) with mode and returns the full path.
    std::string write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        std::string full = path(name);
        if (FILE* f = std::fopen(full.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        chmod(full.c_str(), mode);
        return full;
    }

    // The names in the directory, to see that nothing was left behind.
    std::set<std::string> names() const { return namesIn(path_); }
    // The names in any directory; empty when it cannot be read.
    static std::set<std::string> namesIn(const std::string& dir) {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            out.insert(e.path().filename().string());
        return out;
    }

  private:
    std::string path_;
};

// The whole content of a file, or an empty string.
inline std::string readFile(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// Replaces the file's content with text (creating it with the umask's mode).
inline void writeFile(const std::string& path, const std::string& text) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// The path with every link resolved, or empty when it does not exist.
inline std::string realPath(const std::string& path) {
    char* p = ::realpath(path.c_str(), nullptr);
    std::string out = p ? p : "";
    std::free(p);
    return out;
}

// Splits text at every occurrence of sep; a trailing separator ends the last piece.
inline std::vector<std::string> splitAt(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The text between the first begin marker and the first end marker, in *between; false when
// either is missing or that end marker comes before the begin marker's end.
inline bool textBetween(const std::string& text, const std::string& begin, const std::string& end,
                        std::string* between) {
    size_t from = text.find(begin);
    size_t to = text.find(end);
    if (from == std::string::npos || to == std::string::npos) return false;
    from += begin.size();
    if (from > to) return false;
    *between = text.substr(from, to - from);
    return true;
}

}  // namespace testsupport

#endif
