// The floor for listing one directory: the least work any browser has to do for it. Reads
// the directory with getdents64 in large reads into one arena of names, taking each entry's
// type from the entry itself (a stat only where the file system gives no type or the entry
// is a link), keeps folders and regular files in two lists of 16-byte entries, and sorts each
// by an 8-byte prefix key, comparing whole names only where the keys are equal: bytewise, or
// (--natural) in the natural order, digit runs by their value. No project code, so it measures
// the system alone.
//
// Usage: listing_floor [--natural] DIR           prints "names N" (both lists) and ends
//        listing_floor [--natural] --screen DIR  then starts ncurses, draws the first screen
//                                                of rows and a bottom line ending in "F10",
//                                                and ends at the first key
//        listing_floor [--natural] --peak DIR    prints how far the listing raised the peak
//                                                resident size, in bytes, as listing_bench
//                                                measures the program
#include <curses.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Entry {
    uint64_t key;
    uint32_t offset;
    uint16_t length;
    uint8_t kind;  // folder 1, file 2
};

struct Listing {
    std::vector<char> names;  // the arena: every name, one after another
    std::vector<Entry> folders, files;
    const unsigned char* name(const Entry& e) const {
        return reinterpret_cast<const unsigned char*>(names.data() + e.offset);
    }
};

// Folder 1, file 2, anything else 0.
int kindOf(int dirFd, const char* name, unsigned char type) {
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dirFd, name, &st, 0) != 0) return 0;
        return S_ISDIR(st.st_mode) ? 1 : S_ISREG(st.st_mode) ? 2 : 0;
    }
    return type == DT_DIR ? 1 : type == DT_REG ? 2 : 0;
}

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

uint64_t byteKey(const unsigned char* s, size_t n) {
    uint64_t key = 0;
    for (size_t k = 0; k < 8; ++k) key = key << 8 | (k < n ? s[k] : 0);
    return key;
}

// The first eight bytes of the name with each digit run spelt as its length class (0x30 +
// significant digits below nine, else 0x39 and their count) and its digits without leading
// zeros: no other byte lies in 0x30..0x39, so the keys keep the natural order.
uint64_t naturalKey(const unsigned char* s, size_t n) {
    uint64_t key = 0;
    int taken = 0;
    auto put = [&](unsigned char c) {
        if (taken < 8) {
            key = key << 8 | c;
            ++taken;
        }
    };
    for (size_t i = 0; i < n && taken < 8;) {
        if (!isDigit(s[i])) {
            put(s[i++]);
            continue;
        }
        size_t start = i;
        while (start < n && s[start] == '0') ++start;
        size_t end = start;
        while (end < n && isDigit(s[end])) ++end;
        if (end - start < 9) {
            put(static_cast<unsigned char>('0' + (end - start)));
        } else {
            put('9');
            put(static_cast<unsigned char>(end - start));
        }
        for (size_t k = start; k < end; ++k) put(s[k]);
        i = end;
    }
    return taken == 0 ? 0 : key << (8 * (8 - taken));
}

int bytesCompare(const unsigned char* a, size_t n, const unsigned char* b, size_t m) {
    int c = std::memcmp(a, b, std::min(n, m));
    return c != 0 ? c : n < m ? -1 : n > m;
}

// Digit runs by their value, fewer leading zeros first among equal ones; the rest by bytes.
int naturalCompare(const unsigned char* a, size_t n, const unsigned char* b, size_t m) {
    size_t i = 0, j = 0;
    int zeros = 0;
    while (i < n && j < m) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t si = i, sj = j;
            while (si < n && a[si] == '0') ++si;
            while (sj < m && b[sj] == '0') ++sj;
            size_t ei = si, ej = sj;
            while (ei < n && isDigit(a[ei])) ++ei;
            while (ej < m && isDigit(b[ej])) ++ej;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (int c = std::memcmp(a + si, b + sj, ei - si)) return c;
            if (!zeros && si - i != sj - j) zeros = si - i < sj - j ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    return i < n ? 1 : j < m ? -1 : zeros;
}

bool list(const char* path, bool natural, Listing& out) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) == 0) {
        // Some 20 to 40 bytes of directory per entry on common file systems.
        // Reserved pages that are never touched cost no memory, and no list is copied as
        // it grows.
        const size_t guess = std::max<size_t>(16, static_cast<size_t>(st.st_size) / 16);
        out.names.reserve(guess * 64);
        out.folders.reserve(guess);
        out.files.reserve(guess);
    }
    // Large reads: a few system calls for a folder of thousands.
    static char buffer[1 << 16];
    for (;;) {
        const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got < 0) {
            close(fd);
            return false;
        }
        if (got == 0) break;
        for (long at = 0; at < got;) {
            struct Dirent64 {
                uint64_t ino;
                int64_t off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto* e = reinterpret_cast<const Dirent64*>(buffer + at);
            at += e->reclen;
            const int kind = kindOf(fd, e->name, e->type);
            if (kind == 0) continue;
            const size_t len = std::strlen(e->name);
            Entry entry{0, static_cast<uint32_t>(out.names.size()), static_cast<uint16_t>(len),
                        static_cast<uint8_t>(kind)};
            out.names.insert(out.names.end(), e->name, e->name + len);
            (kind == 1 ? out.folders : out.files).push_back(entry);
        }
    }
    close(fd);
    // The comparator is chosen once; keys first, whole names only on equal keys.
    auto keyOf = natural ? naturalKey : byteKey;
    auto compare = natural ? naturalCompare : bytesCompare;
    for (std::vector<Entry>* group : {&out.folders, &out.files}) {
        for (Entry& e : *group) e.key = keyOf(out.name(e), e.length);
        std::sort(group->begin(), group->end(), [&](const Entry& a, const Entry& b) {
            if (a.key != b.key) return a.key < b.key;
            return compare(out.name(a), a.length, out.name(b), b.length) < 0;
        });
    }
    return true;
}

void drawFirstScreen(const Listing& l) {
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    keypad(stdscr, TRUE);
    int rows = LINES - 2;
    for (int r = 0; r < rows; ++r) {
        size_t i = static_cast<size_t>(r);
        const bool folder = i < l.folders.size();
        if (!folder && i - l.folders.size() >= l.files.size()) break;
        const Entry& e = folder ? l.folders[i] : l.files[i - l.folders.size()];
        std::string name(l.names.data() + e.offset, e.length);
        mvaddstr(1 + r, 1, folder ? "+" : " ");
        mvaddnstr(1 + r, 3, name.c_str(), COLS - 4);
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
    int arg = 1;
    const bool natural = arg < argc && std::strcmp(argv[arg], "--natural") == 0;
    if (natural) ++arg;
    const bool screen = arg < argc && std::strcmp(argv[arg], "--screen") == 0;
    const bool peak = arg < argc && std::strcmp(argv[arg], "--peak") == 0;
    if (screen || peak) ++arg;
    if (arg != argc - 1) {
        std::fprintf(stderr, "usage: %s [--natural] [--screen|--peak] DIR\n", argv[0]);
        return 2;
    }
    const char* path = argv[arg];
    Listing listing;
    const bool reset = peak && resetPeak();
    const long before = peak ? statusKb("VmRSS") : 0;
    if (!list(path, natural, listing)) {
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
        drawFirstScreen(listing);
    else
        std::printf("names %zu\n", listing.folders.size() + listing.files.size());
    return 0;
}
