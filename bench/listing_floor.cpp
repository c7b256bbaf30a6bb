// The floor for listing one directory: the least work any browser has to do for it. One pass
// of readdir takes each entry's type from the entry itself (a stat only where the file system
// gives no type or the entry is a link), keeps the names of folders and of regular files in two
// lists and sorts each list bytewise. No project code, so it measures the system alone.
//
// Usage: listing_floor DIR           prints "names N" (both lists) and ends
//        listing_floor --screen DIR  then starts ncurses, draws the first screen of rows and
//                                    a bottom line ending in "F10", and ends at the first key
//        listing_floor --peak DIR    prints how far the listing raised the peak resident
//                                    size, in bytes, as listing_bench measures the program
#include <curses.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Folder 1, file 2, anything else 0.
int kindOf(int dirFd, const dirent* e) {
    unsigned char type = e->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dirFd, e->d_name, &st, 0) != 0) return 0;
        return S_ISDIR(st.st_mode) ? 1 : S_ISREG(st.st_mode) ? 2 : 0;
    }
    return type == DT_DIR ? 1 : type == DT_REG ? 2 : 0;
}

bool list(const char* path, std::vector<std::string>& folders, std::vector<std::string>& files) {
    DIR* d = opendir(path);
    if (!d) return false;
    int fd = dirfd(d);
    while (dirent* e = readdir(d)) {
        int kind = kindOf(fd, e);
        if (kind == 1)
            folders.emplace_back(e->d_name);
        else if (kind == 2)
            files.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    return true;
}

void drawFirstScreen(const std::vector<std::string>& folders,
                     const std::vector<std::string>& files) {
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    keypad(stdscr, TRUE);
    int rows = LINES - 2;
    for (int r = 0; r < rows; ++r) {
        size_t i = static_cast<size_t>(r);
        const std::string* name = i < folders.size()                  ? &folders[i]
                                  : i - folders.size() < files.size() ? &files[i - folders.size()]
                                                                      : nullptr;
        if (!name) break;
        mvaddstr(1 + r, 1, i < folders.size() ? "+" : " ");
        mvaddnstr(1 + r, 3, name->c_str(), COLS - 4);
    }
    mvaddstr(LINES - 1, COLS - 4, "F10");
    refresh();
    getch();
    endwin();
}

// A resident-size figure of this process from /proc/self/status, in kilobytes, or -1.
long statusKb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// Starts the peak resident size afresh from the present size; false when the kernel cannot.
bool resetPeak() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    const bool screen = argc == 3 && std::strcmp(argv[1], "--screen") == 0;
    const bool peak = argc == 3 && std::strcmp(argv[1], "--peak") == 0;
    if (argc != 2 && !screen && !peak) {
        std::fprintf(stderr, "usage: %s [--screen|--peak] DIR\n", argv[0]);
        return 2;
    }
    const char* path = argv[argc - 1];
    std::vector<std::string> folders, files;
    const bool reset = peak && resetPeak();
    const long before = peak ? statusKb("VmRSS") : 0;
    if (!list(path, folders, files)) {
        std::perror(path);
        return 1;
    }
    if (peak) {
        const long top = statusKb("VmHWM");
        if (!reset || before <= 0 || top <= 0) return 1;
        std::printf("%ld\n", (top - before) * 1024);
        return 0;
    }
    if (screen)
        drawFirstScreen(folders, files);
    else
        std::printf("names %zu\n", folders.size() + files.size());
    return 0;
}
