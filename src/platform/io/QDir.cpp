#include "QDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
        // The names come in code point order, which breaks the ties of this order already.
        if (ignoreCase) std::sort(names.begin(), names.end(), lessIgnoringCase);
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

// One entry of a directory as read: where its name lies in the snapshot's buffer and what
// the listing needs to know of it, in eight bytes.
struct Entry {
    uint32_t offset;
    uint16_t length;  // a name is at most 255 bytes on every file system we meet
    uint8_t kind;
    uint8_t flags;
};
constexpr uint8_t kLink = 1;     // the entry is a symbolic link itself
constexpr uint8_t kMatches = 2;  // the name passes the name filter
constexpr uint8_t kPlain = 4;    // byte order is code point order for this name (see below)

// Whether a decoded name holds a byte that did not decode (a surrogate code unit outside a
// pair): such a name does not sort by its bytes.
bool holdsRawBytes(const QString& s) {
    const char16_t* u = s.unicode();
    const int n = s.length();
    for (int i = 0; i < n; ++i) {
        if (unicode::pairAt(u, static_cast<size_t>(i), static_cast<size_t>(n)))
            ++i;
        else if (unicode::isSurrogate(u[i]))
            return true;
    }
    return false;
}

}  // namespace

// The names of one directory at one moment, sorted by code point. Under a UTF-8 locale the
// bytes of well-formed names already sort in code point order, and under a Latin-1 one every
// byte is its own code point, so plain names sort as bytes. Only names with bytes that do not
// decode (kept as U+DC80..U+DCFF, above every other character) are compared as text.
struct QDir::Snapshot {
    // The names, one after another; the listed texts point into this block, not into copies.
    TextBytes bytes;
    std::vector<Entry> entries;

    const char* name(const Entry& e) const { return bytes.data() + e.offset; }
    QString text(const Entry& e) const { return bytes.local8BitText(e.offset, e.length); }
    void sortByName();
};

namespace {

inline bool bytesLess(const char* a, size_t n, const char* b, size_t m) {
    int c = std::memcmp(a, b, std::min(n, m));
    return c != 0 ? c < 0 : n < m;
}

// Sorting by name as a radix sort over chunks of eight bytes: the names are ordered by an
// integer made of their next eight bytes, and each run of equal integers by the next chunk.
// Names of a folder often share long beginnings ("track 01.mp3", "track 02.mp3"), which makes
// plain comparison sorting reread those beginnings, from scattered memory, on every step.
struct Slot {
    uint64_t key;
    Entry entry;
};

inline uint64_t chunkKey(const char* bytes, const Entry& e, uint32_t depth) {
    uint64_t key = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes + e.offset);
    for (uint32_t k = depth; k < depth + 8; ++k) key = key << 8 | (k < e.length ? s[k] : 0);
    return key;  // names hold no zero byte, so a name that ends here is the smaller
}

void sortSlots(const char* bytes, Slot* begin, Slot* end, uint32_t depth) {
    for (Slot* p = begin; p != end; ++p) p->key = chunkKey(bytes, p->entry, depth);
    std::sort(begin, end, [](const Slot& a, const Slot& b) { return a.key < b.key; });
    for (Slot* run = begin; run != end;) {
        Slot* next = run + 1;
        while (next != end && next->key == run->key) ++next;
        if (next - run < 16) {
            std::sort(run, next, [bytes, depth](const Slot& a, const Slot& b) {
                return bytesLess(bytes + a.entry.offset + depth, a.entry.length - depth,
                                 bytes + b.entry.offset + depth, b.entry.length - depth);
            });
        } else {
            // A name that ends within this chunk is the beginning of all the others and comes
            // first; there is at most one, as names in a directory differ.
            Slot* rest = std::partition(
                run, next, [depth](const Slot& s) { return s.entry.length <= depth + 8; });
            if (rest != next) sortSlots(bytes, rest, next, depth + 8);
        }
        run = next;
    }
}

}  // namespace

void QDir::Snapshot::sortByName() {
    const bool plain = std::all_of(entries.begin(), entries.end(),
                                   [](const Entry& e) { return e.flags & kPlain; });
    if (!plain) {
        // Rare: some name holds bytes that do not decode. Exact, if slower.
        std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
            if (a.flags & b.flags & kPlain) return bytesLess(name(a), a.length, name(b), b.length);
            return text(a) < text(b);
        });
        return;
    }
    std::vector<Slot> slots(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) slots[i].entry = entries[i];
    sortSlots(bytes.data(), slots.data(), slots.data() + slots.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = slots[i].entry;
}

QDir::QDir(const QString& path, const QString& nameFilter, int sortSpec, int filterSpec)
    : dirPath(path),
      sortBits(sortSpec),
      filterBits(filterSpec),
      patterns(compileFilter(nameFilter)) {}

bool QDir::isReadable() const {
    std::string p = dirPath.isEmpty() ? std::string(".") : dirPath.local8Bit();
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return ::access(p.c_str(), R_OK | X_OK) == 0;
}

QString QDir::canonicalPath() const {
    std::string p = dirPath.isEmpty() ? std::string(".") : dirPath.local8Bit();
    char* resolved = ::realpath(p.c_str(), nullptr);
    if (!resolved) return QString();
    QString out = QString::fromLocal8Bit(resolved);
    std::free(resolved);
    return out;
}

const QDir::Snapshot& QDir::snapshot() const {
    if (cache) return *cache;
    auto snap = std::make_shared<Snapshot>();
    cache = snap;
    std::string p = dirPath.isEmpty() ? std::string(".") : dirPath.local8Bit();
    DIR* dir = ::opendir(p.c_str());
    if (!dir) return *cache;
    const int fd = ::dirfd(dir);
    // A directory's size grows with its entries (some 20 to 40 bytes each on common file
    // systems), which gives a cheap first guess of the list's length. Pages reserved but never
    // touched cost no memory.
    struct stat dirStat;
    size_t guess = ::fstat(fd, &dirStat) == 0 ? static_cast<size_t>(dirStat.st_size) / 32 : 0;
    guess = std::min<size_t>(std::max<size_t>(guess, 16), 1 << 20);
    snap->entries.reserve(guess);
    snap->bytes.reserve(guess * 16);

    while (struct dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        const size_t len = std::strlen(name);
        // The entry's own type where the file system reports one; a stat otherwise.
        uint8_t flags = 0;
        Kind kind = Kind::Other;
        switch (e->d_type) {
            case DT_DIR:
                kind = Kind::Dir;
                break;
            case DT_REG:
                kind = Kind::File;
                break;
            case DT_LNK:
            case DT_UNKNOWN: {
                struct stat st;
                if (e->d_type == DT_UNKNOWN && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;  // gone since it was read
                if (e->d_type == DT_LNK || S_ISLNK(st.st_mode)) {
                    flags |= kLink;
                    // A link whose target is missing is a system entry, like a FIFO.
                    kind = ::fstatat(fd, name, &st, 0) == 0 ? kindOfMode(st.st_mode) : Kind::Other;
                } else {
                    kind = kindOfMode(st.st_mode);
                }
                break;
            }
            default:
                break;
        }

        bool ascii = true;
        for (size_t i = 0; i < len && ascii; ++i)
            ascii = static_cast<unsigned char>(name[i]) < 0x80;
        bool matches = patterns.empty();
        if (ascii) {
            flags |= kPlain;
            if (!matches)
                matches = matchesAny(patterns, reinterpret_cast<const unsigned char*>(name), len);
        } else {
            QString decoded = QString::fromLocal8Bit(name, static_cast<int>(len));
            if (!holdsRawBytes(decoded)) flags |= kPlain;
            if (!matches)
                matches =
                    matchesAny(patterns, decoded.unicode(), static_cast<size_t>(decoded.length()));
        }
        // The name filter can be waived for directories only; any other entry that fails it
        // is never listed by this object.
        if (matches)
            flags |= kMatches;
        else if (kind != Kind::Dir)
            continue;

        if (snap->bytes.size() + len > UINT32_MAX) break;  // beyond any real directory
        snap->entries.push_back({static_cast<uint32_t>(snap->bytes.size()),
                                 static_cast<uint16_t>(len), static_cast<uint8_t>(kind), flags});
        snap->bytes.append(name, len);
    }
    ::closedir(dir);
    snap->sortByName();
    return *cache;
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

    const Snapshot& snap = snapshot();
    // Permission tests and the keys of the time and size orders look at the entries again;
    // the common listing needs neither.
    int fd = -1;
    if (accessMode || sortKind == Time || sortKind == Size) {
        std::string p = dirPath.isEmpty() ? std::string(".") : dirPath.local8Bit();
        fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    auto listed = [&](const Entry& e) {
        const Kind kind = static_cast<Kind>(e.kind);
        if (!(kind == Kind::Dir ? wantDirs : kind == Kind::File ? wantFiles : wantOther))
            return false;
        const char* name = snap.name(e);
        const bool dots = e.length == 1 || (e.length == 2 && name[1] == '.');
        if (name[0] == '.' && !hidden && !dots) return false;
        if (noLinks && (e.flags & kLink)) return false;
        if (!(e.flags & kMatches) && !matchAll) return false;  // only directories get here
        if (accessMode) {
            std::string n(name, e.length);
            if (fd < 0 || ::faccessat(fd, n.c_str(), accessMode, 0) != 0) return false;
        }
        return true;
    };

    size_t count = 0;
    for (const Entry& e : snap.entries) count += listed(e);
    const TextBytes::Encoding encoding = TextBytes::localEncoding();
    QStringList names;
    names.reserve(count);
    std::vector<SortInfo> info;
    for (const Entry& e : snap.entries) {
        if (!listed(e)) continue;
        if (needInfo) {
            SortInfo si{0, static_cast<Kind>(e.kind) == Kind::Dir,
                        static_cast<uint32_t>(names.size())};
            struct stat st;
            std::string n(snap.name(e), e.length);
            if ((sortKind == Time || sortKind == Size) && fd >= 0 &&
                ::fstatat(fd, n.c_str(), &st, 0) == 0)
                si.key = sortKind == Time ? st.st_mtime : st.st_size;
            info.push_back(si);
        }
        names.push_back(snap.bytes.text(e.offset, e.length, encoding));
    }
    if (fd >= 0) ::close(fd);

    // The list is in code point order already, which is also the order by name.
    if (sortKind != Unsorted && (needInfo || (sort & (IgnoreCase | Reversed))))
        sortListed(names, info, sort);
    return names;
}
