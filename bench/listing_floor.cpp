// The floor for listing one directory: the least work any browser has to do for it. Reads the
// directory twice with readdir (a folder pass and a file pass), takes each entry's type from
// the entry itself (a stat only where the file system gives no type or the entry is a link),
// and sorts each pass's names bytewise. No project code, so it measures the system alone.
//
// Usage: listing_floor DIR [ROUNDS]. Prints one line "names N ms T": the number of names both
// passes listed and the best elapsed time of ROUNDS rounds (default 5) in milliseconds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool isDirectory(int dirFd, const dirent* e) {
    if (e->d_type == DT_DIR) return true;
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool isRegular(int dirFd, const dirent* e) {
    if (e->d_type == DT_REG) return true;
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// One pass: the names of the entries that pass the type test, sorted. -1 when unreadable.
long pass(const char* path, bool folders, std::vector<std::string>& names) {
    names.clear();
    DIR* d = opendir(path);
    if (!d) return -1;
    int fd = dirfd(d);
    while (dirent* e = readdir(d))
        if (folders ? isDirectory(fd, e) : isRegular(fd, e)) names.emplace_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return static_cast<long>(names.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    double best = 0;
    long count = 0;
    std::vector<std::string> folders, files;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        long a = pass(argv[1], true, folders);
        long b = pass(argv[1], false, files);
        auto end = std::chrono::steady_clock::now();
        if (a < 0 || b < 0) {
            std::perror(argv[1]);
            return 1;
        }
        double ms = std::chrono::duration<double, std::milli>(end - start).count();
        if (r == 0 || ms < best) best = ms;
        count = a + b;
    }
    std::printf("names %ld ms %.3f\n", count, best);
    return 0;
}
