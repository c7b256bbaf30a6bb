#include "QDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Unicode.h"

// A 32-bit build without large-file support gets EOVERFLOW from readdir on ext4 (its
// directory offsets are 64-bit), and every folder would list empty.
static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");

namespace {

// Letter case folding for the name filter and the case-insensitive order: ASCII and the
// Latin-1 capitals (except the multiplication sign) map to their small letters.
inline char16_t fold(char16_t u) {
    if (u >= 'A' && u <= 'Z') return static_cast<char16_t>(u + ('a' - 'A'));
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char16_t>(u + 0x20);
    return u;
}

// Index of the character after the one at i: a surrogate pair is one character.
template <typename Unit>
inline size_t nextChar(const Unit* s, size_t i, size_t n) {
    return sizeof(Unit) > 1 && unicode::pairAt(s, i, n) ? i + 2 : i + 1;
}

// Whole-name wildcard match; the pattern is already folded. Unit is unsigned char for pure
// ASCII names (matched in place, no decoding) or char16_t for decoded ones. On a mismatch it
// retries from the last "*" one character further on, which is enough for "*" and "?".
template <typename Unit>
bool wildcardMatch(const std::u16string& pattern, const Unit* s, size_t n) {
    const char16_t* p = pattern.data();
    const size_t m = pattern.size();
    const size_t none = static_cast<size_t>(-1);
    size_t pi = 0, si = 0, starP = none, starS = 0;
    while (si < n) {
        if (pi < m && p[pi] == '*') {
            starP = ++pi;
            starS = si;
        } else if (pi < m && p[pi] == '?') {
            si = nextChar(s, si, n);
            ++pi;
        } else if (pi < m && fold(static_cast<char16_t>(s[si])) == p[pi]) {
            ++si;
            ++pi;
        } else if (starP != none) {
            pi = starP;
            starS = nextChar(s, starS, n);
            si = starS;
        } else {
            return false;
        }
    }
    while (pi < m && p[pi] == '*') ++pi;
    return pi == m;
}

template <typename Unit>
bool matchesAny(const std::vector<std::u16string>& patterns, const Unit* s, size_t n) {
    for (const std::u16string& p : patterns)
        if (wildcardMatch(p, s, n)) return true;
    return false;
}

// Splits the filter at ";" and blanks and folds each pattern. An empty result, or any
// pattern that is a lone "*", means every name matches.
std::vector<std::u16string> compileFilter(const QString& filter) {
    std::vector<std::u16string> out;
    const char16_t* u = filter.unicode();
    const int n = filter.length();
    std::u16string piece;
    for (int i = 0; i <= n; ++i) {
        char16_t c = i < n ? u[i] : u';';
        if (c == ';' || c == ' ' || c == '\t') {
            if (piece == u"*") return {};
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
        } else {
            piece += fold(c);
        }
    }
    return out;
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

enum class Kind { Dir, File, Other };

Kind kindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return Kind::Dir;
    if (S_ISREG(mode)) return Kind::File;
    return Kind::Other;
}

// Comparing mapped units orders by code point, as QString does.
using unicode::codePointOrder;

// Case-insensitive order; equal folded names fall back to code point order so that the result
// does not depend on the order of reading.
bool lessIgnoringCase(const QString& a, const QString& b) {
    const char16_t* x = a.unicode();
    const char16_t* y = b.unicode();
    const int n = std::min(a.length(), b.length());
    for (int i = 0; i < n; ++i) {
        char16_t fx = fold(x[i]), fy = fold(y[i]);
        if (fx != fy) return codePointOrder(fx) < codePointOrder(fy);
    }
    if (a.length() != b.length()) return a.length() < b.length();
    return a < b;
}

// Sorting by name, the common case, as a radix sort over chunks of four code units: the names
// are ordered by an integer key made of their next four units (folded, for the
// case-insensitive order), and each run of equal keys is ordered by the next chunk. Names of a
// folder often share long beginnings ("track 01.mp3", "track 02.mp3"), which makes plain
// comparison sorting reread those beginnings on every comparison, from scattered memory.
struct NameSlot {
    uint64_t key;
    const char16_t* units;
    uint32_t length;
    uint32_t index;  // into the list as read
};

template <bool kFold>
uint64_t chunkKey(const NameSlot& n, uint32_t depth) {
    uint64_t key = 0;
    for (uint32_t k = depth; k < depth + 4; ++k) {
        char16_t u = k < n.length ? n.units[k] : 0;  // names never hold U+0000
        key = key << 16 | codePointOrder(kFold ? fold(u) : u);
    }
    return key;
}

template <bool kFold>
void sortSlots(NameSlot* begin, NameSlot* end, uint32_t depth, const QStringList& names) {
    auto full = [&names](const NameSlot& a, const NameSlot& b) {
        return kFold ? lessIgnoringCase(names[a.index], names[b.index])
                     : names[a.index] < names[b.index];
    };
    for (NameSlot* p = begin; p != end; ++p) p->key = chunkKey<kFold>(*p, depth);
    std::sort(begin, end, [](const NameSlot& a, const NameSlot& b) { return a.key < b.key; });
    for (NameSlot* run = begin; run != end;) {
        NameSlot* next = run + 1;
        while (next != end && next->key == run->key) ++next;
        if (next - run < 16) {
            std::sort(run, next, full);
        } else {
            // Names that end within this chunk are beginnings of the others and come first;
            // among themselves they differ at most in letter case.
            NameSlot* rest = std::partition(
                run, next, [depth](const NameSlot& n) { return n.length <= depth + 4; });
            std::sort(run, rest, full);
            if (rest != next) sortSlots<kFold>(rest, next, depth + 4, names);
        }
        run = next;
    }
}

// Sorts names by code point, or case-insensitively with code point order between names that
// differ only in case.
void sortByName(QStringList& names, bool ignoreCase) {
    std::vector<NameSlot> slots;
    slots.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        slots.push_back({0, names[i].unicode(), static_cast<uint32_t>(names[i].length()),
                         static_cast<uint32_t>(i)});
    if (ignoreCase)
        sortSlots<true>(slots.data(), slots.data() + slots.size(), 0, names);
    else
        sortSlots<false>(slots.data(), slots.data() + slots.size(), 0, names);
    QStringList sorted;
    sorted.reserve(names.size());
    for (const NameSlot& s : slots) sorted.push_back(std::move(names[s.index]));
    names.swap(sorted);
}

// What a sort other than plain by name needs to know of each listed name.
struct SortInfo {
    int64_t key;  // modification time or size, by sort kind
    bool dir;
    uint32_t index;  // position in the list as read
};

// Puts the names in the order the sort flags ask; info holds what the order needs beyond the
// names themselves (empty for a plain order by name).
void sortListed(QStringList& names, std::vector<SortInfo>& info, int sort) {
    const int sortKind = sort & 0x03;
    const bool ignoreCase = sort & QDir::IgnoreCase;
    auto byName = [ignoreCase](const QString& a, const QString& b) {
        return ignoreCase ? lessIgnoringCase(a, b) : a < b;
    };
    if (info.empty()) {
        sortByName(names, ignoreCase);
        if (sort & QDir::Reversed) std::reverse(names.begin(), names.end());
        return;
    }

    const bool dirsFirst = sort & QDir::DirsFirst;
    std::sort(info.begin(), info.end(), [&](const SortInfo& a, const SortInfo& b) {
        if (dirsFirst && a.dir != b.dir) return a.dir;
        if (sortKind != QDir::Name && a.key != b.key) return a.key > b.key;
        return byName(names[a.index], names[b.index]);
    });
    if (sort & QDir::Reversed) {
        // Reversal keeps directories in front when they were asked for first.
        auto split = dirsFirst ? std::partition_point(info.begin(), info.end(),
                                                      [](const SortInfo& s) { return s.dir; })
                               : info.begin();
        std::reverse(info.begin(), split);
        std::reverse(split, info.end());
    }
    QStringList sorted;
    sorted.reserve(names.size());
    for (const SortInfo& s : info) sorted.push_back(std::move(names[s.index]));
    names.swap(sorted);
}

}  // namespace

QDir::QDir(const QString& path, const QString& nameFilter, int sortSpec, int filterSpec)
    : dirPath(path),
      sortBits(sortSpec),
      filterBits(filterSpec),
      patterns(compileFilter(nameFilter)) {}

bool QDir::isReadable() const {
    std::string p = dirPath.isEmpty() ? std::string(".") : dirPath.local8Bit();
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(p.c_str(), R_OK | X_OK) == 0;
}

QString QDir::canonicalPath() const {
    std::string p = dirPath.isEmpty() ? std::string(".") : dirPath.local8Bit();
    char* resolved = ::realpath(p.c_str(), nullptr);
    if (!resolved) return QString();
    QString out = QString::fromLocal8Bit(resolved);
    std::free(resolved);
    return out;
}

QStringList QDir::entryList(int filterSpec, int sortSpec) const {
    const int filter = filterSpec == -1 ? filterBits : filterSpec;
    const int sort = sortSpec == -1 ? sortBits : sortSpec;
    const bool wantDirs = filter & Dirs, wantFiles = filter & Files, wantOther = filter & System;
    const bool hidden = filter & Hidden, noLinks = filter & NoSymLinks;
    const int accessMode = ((filter & Readable) ? R_OK : 0) | ((filter & Writable) ? W_OK : 0) |
                           ((filter & Executable) ? X_OK : 0);
    const int sortKind = sort & 0x03;
    const bool needInfo =
        sortKind == Time || sortKind == Size || (sortKind == Name && (sort & DirsFirst));

    QStringList names;
    std::vector<SortInfo> info;
    std::string p = dirPath.isEmpty() ? std::string(".") : dirPath.local8Bit();
    DIR* dir = ::opendir(p.c_str());
    if (!dir) return names;
    const int fd = ::dirfd(dir);
    // A directory's size grows with its entries (some 20 to 40 bytes each on common file
    // systems), which gives a cheap first guess of the list's length.
    struct stat dirStat;
    size_t guess = ::fstat(fd, &dirStat) == 0 ? static_cast<size_t>(dirStat.st_size) / 32 : 0;
    names.reserve(std::min<size_t>(std::max<size_t>(guess, 16), 1 << 17));

    while (struct dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && !hidden && !isDotOrDotDot(name)) continue;

        // The entry's own type where the file system reports one; a stat otherwise.
        bool isLink = e->d_type == DT_LNK;
        bool known = true;
        Kind kind = Kind::Other;
        switch (e->d_type) {
            case DT_DIR:
                kind = Kind::Dir;
                break;
            case DT_REG:
                kind = Kind::File;
                break;
            case DT_LNK:
            case DT_UNKNOWN:
                known = false;
                break;
            default:
                break;
        }
        if (noLinks && isLink) continue;
        auto excluded = [&](Kind k) {
            return k == Kind::Dir ? !wantDirs : k == Kind::File ? !wantFiles : !wantOther;
        };
        if (known && excluded(kind)) continue;  // before the cost of matching the name

        const size_t len = std::strlen(name);
        QString decoded;
        bool nameMatches = patterns.empty();
        if (!nameMatches) {
            bool ascii = true;
            for (size_t i = 0; i < len && ascii; ++i)
                ascii = static_cast<unsigned char>(name[i]) < 0x80;
            if (ascii) {
                nameMatches =
                    matchesAny(patterns, reinterpret_cast<const unsigned char*>(name), len);
            } else {
                decoded = QString::fromLocal8Bit(name, static_cast<int>(len));
                nameMatches =
                    matchesAny(patterns, decoded.unicode(), static_cast<size_t>(decoded.length()));
            }
        }
        // A name that fails the filter can only be kept as a directory under matchAllDirs.
        if (!nameMatches && !(matchAll && wantDirs)) continue;

        struct stat st;
        bool haveStat = false;
        if (!known) {
            if (e->d_type == DT_UNKNOWN && noLinks) {
                if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                    continue;
            }
            haveStat = ::fstatat(fd, name, &st, 0) == 0;
            // A link whose target is missing is a system entry, like a device or a FIFO.
            kind = haveStat ? kindOfMode(st.st_mode) : Kind::Other;
        }
        if (!known && excluded(kind)) continue;
        if (!nameMatches && kind != Kind::Dir) continue;
        if (accessMode && ::faccessat(fd, name, accessMode, 0) != 0) continue;

        if (needInfo) {
            SortInfo si{0, kind == Kind::Dir, static_cast<uint32_t>(names.size())};
            if (sortKind == Time || sortKind == Size) {
                if (!haveStat) haveStat = ::fstatat(fd, name, &st, 0) == 0;
                if (haveStat) si.key = sortKind == Time ? st.st_mtime : st.st_size;
            }
            info.push_back(si);
        }
        names.push_back(decoded.isNull() ? QString::fromLocal8Bit(name, static_cast<int>(len))
                                         : std::move(decoded));
    }
    ::closedir(dir);

    if (sortKind != Unsorted) sortListed(names, info, sort);
    return names;
}
