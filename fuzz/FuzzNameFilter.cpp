// The directory lister's name filter on arbitrary patterns and names. Input: FILTER "\0" NAME
// (without a zero byte the input is both). The name ("/" and zero bytes dropped, at most 255
// bytes) is made a file in a scratch directory and the directory is listed with the filter.
// The listing must hold the name byte for byte or nothing; and whenever the filter and the name
// are valid UTF-8 whose letters fold the same way in both, the verdict must be that of a plain
// wildcard match over code points ("?" one character, "*" any run, "[" and "\" plain), folded
// by the C library's towlower, pattern by pattern. glibc's own fnmatch cannot be the judge:
// under C.UTF-8 it matches "???" and "?*?" against the single character "中" (bytes, not
// characters), while "?" and "??" are judged by characters.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "QDir.h"
#include "QString.h"
#include "QStringList.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& filter, const std::string& name) {
    std::fprintf(stderr, "name filter: %s; filter \"%s\", name \"%s\"\n", what, filter.c_str(),
                 name.c_str());
    std::abort();
}

struct Scratch {
    std::string dir;
    Scratch() {
        if (!std::setlocale(LC_ALL, "C.UTF-8")) std::abort();
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/ombrivane-fuzz-dir-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
    }
    ~Scratch() { rmdir(dir.c_str()); }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// The filter's own case folding, for deciding whether the C library folds the same way.
wint_t filterFold(wint_t c) {
    if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    return c;
}

// The code points of s when it is valid UTF-8 and each letter folds alike in the filter
// and in the C library; false otherwise (no comparison is then made).
bool comparable(const std::string& s) {
    std::mbstate_t state{};
    const char* p = s.data();
    size_t left = s.size();
    while (left > 0) {
        wchar_t wc;
        size_t used = std::mbrtowc(&wc, p, left, &state);
        if (used == 0 || used > left) return false;
        wint_t c = static_cast<wint_t>(wc);
        // The C library takes four-byte forms up to 0x1FFFFF; past U+10FFFF is no UTF-8, and
        // the filter rightly treats those bytes as invalid.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        if (filterFold(c) != std::towlower(c)) return false;
        p += used;
        left -= used;
    }
    return true;
}

// The code points of valid UTF-8, each folded by the C library (called only on comparable text).
std::u32string foldedCodePoints(const std::string& s) {
    std::u32string out;
    std::mbstate_t state{};
    const char* p = s.data();
    size_t left = s.size();
    while (left > 0) {
        wchar_t wc;
        const size_t used = std::mbrtowc(&wc, p, left, &state);
        out += static_cast<char32_t>(std::towlower(static_cast<wint_t>(wc)));
        p += used;
        left -= used;
    }
    return out;
}

// Whole-text wildcard match by dynamic programming over (pattern, text) prefixes: an
// independent form of what the lister does by backtracking.
bool globMatch(const std::u32string& p, const std::u32string& t) {
    std::vector<char> row(t.size() + 1, 0), next(t.size() + 1, 0);
    row[0] = 1;  // the empty pattern matches the empty text
    for (char32_t pc : p) {
        next.assign(t.size() + 1, 0);
        if (pc == U'*') next[0] = row[0];
        for (size_t j = 1; j <= t.size(); ++j) {
            if (pc == U'*')
                next[j] = row[j] || next[j - 1];
            else if (pc == U'?' || pc == t[j - 1])
                next[j] = row[j - 1];
        }
        row.swap(next);
    }
    return row[t.size()] != 0;
}

// What the filter means, from its documented form: patterns split at ";", spaces and tabs; no
// pattern at all lists everything.
bool expectedMatch(const std::string& filter, const std::string& name) {
    std::vector<std::string> patterns;
    std::string piece;
    for (size_t i = 0; i <= filter.size(); ++i) {
        const char c = i < filter.size() ? filter[i] : ';';
        if (c == ';' || c == ' ' || c == '\t') {
            if (!piece.empty()) patterns.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (patterns.empty()) return true;
    const std::u32string text = foldedCodePoints(name);
    for (const std::string& p : patterns)
        if (globMatch(foldedCodePoints(p), text)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string filter = input.substr(0, zero);
    std::string name;
    for (char c : zero == std::string::npos ? input : input.substr(zero + 1))
        if (c != '/' && c != '\0' && name.size() < 255) name += c;
    if (name.empty() || name == "." || name == "..") return 0;

    const Scratch& s = scratch();
    const std::string path = s.dir + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot make the file", filter, name);
    close(fd);

    const QString filterText = QString::fromUtf8(filter.data(), static_cast<int>(filter.size()));
    QDir dir(QString::fromLocal8Bit(s.dir.c_str()), filterText, QDir::Unsorted,
             QDir::Files | QDir::Hidden);
    const QStringList listed = dir.entryList();
    unlink(path.c_str());

    if (listed.count() > 1) fail("more names than files", filter, name);
    const bool matched = listed.count() == 1;
    if (matched && listed[0].local8Bit() != name)
        fail("the listed name is not the file's bytes", filter, name);
    if (comparable(filter) && comparable(name) && matched != expectedMatch(filter, name))
        fail(matched ? "listed, but the wildcards do not match" : "not listed, but the wildcards match",
             filter, name);
    return 0;
}
