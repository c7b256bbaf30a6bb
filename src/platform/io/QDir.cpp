// QDir: reading one directory's names into a snapshot, filtering, sorting, its stamp.
#include "QDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "NaturalOrder.h"
#include "Unicode.h"

// A 32-bit build without large-file support gets EOVERFLOW from stat wherever an inode
// number or a size does not fit in 32 bits, and such entries would be lost.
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

// Puts names (in code point order) in the order the sort flags ask; dirs tells, for the order
// with directories first, which of them are directories (empty otherwise).
void sortListed(QStringList& names, const std::vector<bool>& dirs, int sort) {
    const bool ignoreCase = sort & QDir::IgnoreCase;
    if (dirs.empty()) {
        // Code point order breaks the ties of the case-insensitive order already.
        if (ignoreCase) std::stable_sort(names.begin(), names.end(), lessIgnoringCase);
        if (sort & QDir::Reversed) std::reverse(names.begin(), names.end());
        return;
    }
    std::vector<uint32_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (dirs[a] != dirs[b]) return static_cast<bool>(dirs[a]);
        return ignoreCase && lessIgnoringCase(names[a], names[b]);
    });
    if (sort & QDir::Reversed) {
        // Reversal keeps directories in front.
        auto split = std::partition_point(order.begin(), order.end(),
                                          [&](uint32_t i) { return static_cast<bool>(dirs[i]); });
        std::reverse(order.begin(), split);
        std::reverse(split, order.end());
    }
    QStringList sorted;
    sorted.reserve(names.size());
    for (uint32_t i : order) sorted.push_back(std::move(names[i]));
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
constexpr uint8_t kAscii = 8;    // every byte below 0x80
constexpr uint8_t kProper = 16;  // proper UTF-8 (under a UTF-8 locale)

// An entry in the sort: beside it the integer of its name's next eight bytes.
struct Slot {
    uint64_t key;
    Entry entry;
};

// The entries of a directory in one block of memory: while it is read and sorted each sits in
// a slot beside its sort key, so the sort needs no second table; once sorted they are packed
// to eight bytes each in the same block and the rest of it is given back. Grown by realloc,
// which moves the pages of a large block rather than copying them.
class EntryTable {
  public:
    EntryTable() = default;
    EntryTable(const EntryTable&) = delete;
    EntryTable& operator=(const EntryTable&) = delete;
    ~EntryTable() { std::free(memory); }

    void reserve(size_t n) {
        if (n > capacity) grow(n);
    }
    void push(const Entry& e) {
        if (count == capacity) grow(capacity ? capacity * 2 : 16);
        static_cast<Slot*>(memory)[count++] = {0, e};
    }
    size_t size() const { return count; }
    Slot* slots() { return static_cast<Slot*>(memory); }
    // Packs the slots' entries into the front of the block, in order, and gives back the
    // rest; entries() holds them from then on.
    void pack() {
        const Slot* from = slots();
        char* to = static_cast<char*>(memory);
        // Entry i lands on bytes that slots before i held, or on slot 0's key: all read.
        for (size_t i = 0; i < count; ++i) {
            const Entry e = from[i].entry;
            std::memcpy(to + i * sizeof(Entry), &e, sizeof e);
        }
        if (count) {
            if (void* smaller = std::realloc(memory, count * sizeof(Entry))) memory = smaller;
        }
        capacity = count;
    }
    const Entry* entries() const { return static_cast<const Entry*>(memory); }

  private:
    void grow(size_t n) {
        void* larger = std::realloc(memory, n * sizeof(Slot));
        if (!larger) throw std::bad_alloc();
        memory = larger;
        capacity = n;
    }
    void* memory = nullptr;
    size_t count = 0, capacity = 0;
};

// Whether n bytes are proper UTF-8 throughout, read in place.
bool properUtf8(const unsigned char* s, size_t n) {
    for (size_t i = 0; i < n;) {
        char32_t cp;
        const size_t used = unicode::decodeUtf8(s, n, i, &cp);
        if (used == 0) return false;
        i += used;
    }
    return true;
}

}  // namespace

// The names of one directory at one moment: the folders, then the files, then the rest,
// each group sorted by code point. Under a UTF-8 locale the bytes of well-formed names already
// sort in code point order, and under a Latin-1 one every byte is its own code point, so
// plain names sort as bytes. Only names with bytes that do not decode (kept as
// U+DC80..U+DCFF, above every other character) are compared as text.
struct QDir::Snapshot {
    // The names, one after another; the listed texts point into this block, not into copies.
    TextBytes bytes;
    EntryTable table;
    size_t groupEnd[3] = {0, 0, 0};  // where the folders, the files and the rest end
    TextBytes::Encoding encoding = TextBytes::Encoding::Utf8;
    bool natural = false;  // in the natural order of NaturalOrder.h instead of by code point
    Stamp stamp;

    const char* name(const Entry& e) const { return bytes.data() + e.offset; }
    QString text(const Entry& e) const {
        return bytes.text(e.offset, e.length, encoding, e.flags & kAscii, e.flags & kProper);
    }
    // The order of two names: by code point, or natural.
    bool less(const Entry& a, const Entry& b) const;
    // Groups the slots by type and sorts each group, then packs the table.
    void group();
    void sortByName(Slot* begin, Slot* end);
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
inline uint64_t chunkKey(const char* bytes, const Entry& e, uint32_t depth) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes + e.offset);
    uint64_t key = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Most chunks lie wholly inside their name: one load, its bytes turned most significant
    // first, rather than eight steps of a byte each.
    if (depth + 8u <= e.length) {
        std::memcpy(&key, s + depth, sizeof key);
        return __builtin_bswap64(key);
    }
#endif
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

// The same radix sort for the natural order, over the chunks of each name's natural key
// (naturalKeyChunk), which differ as the names' order does. Names whose whole keys are equal
// differ only in leading zeros, and the comparison itself puts them in order.
void sortNaturalSlots(const char* bytes, Slot* begin, Slot* end, uint32_t depth) {
    auto name = [bytes](const Slot& s) {
        return reinterpret_cast<const unsigned char*>(bytes + s.entry.offset);
    };
    auto less = [&name](const Slot& a, const Slot& b) {
        return platform::naturalCompare(name(a), a.entry.length, name(b), b.entry.length) < 0;
    };
    bool ends = false;
    for (Slot* p = begin; p != end; ++p)
        p->key = platform::naturalKeyChunk(name(*p), p->entry.length, depth, &ends);
    std::sort(begin, end, [](const Slot& a, const Slot& b) { return a.key < b.key; });
    for (Slot* run = begin; run != end;) {
        Slot* next = run + 1;
        while (next != end && next->key == run->key) ++next;
        if (next - run < 16) {
            std::sort(run, next, less);
        } else {
            // The names whose key ends here are sorted whole next, so their order does not
            // matter: an unstable partition, which needs no buffer beside the slots.
            Slot* rest = std::partition(run, next, [&](const Slot& s) {
                platform::naturalKeyChunk(name(s), s.entry.length, depth, &ends);
                return ends;
            });
            std::sort(run, rest, less);
            if (rest != next) sortNaturalSlots(bytes, rest, next, depth + 8);
        }
        run = next;
    }
}

}  // namespace

void QDir::Snapshot::group() {
    // One pass, in place: the folders gather at the front, the rest at the back, files before
    // the others. The order within a group does not matter yet; each is sorted next.
    Slot* slots = table.slots();
    const size_t n = table.size();
    size_t dirs = 0, others = n;
    for (size_t i = 0; i < others;) {
        const Kind kind = static_cast<Kind>(slots[i].entry.kind);
        if (kind == Kind::Dir) {
            std::swap(slots[i++], slots[dirs++]);
        } else if (kind == Kind::Other) {
            std::swap(slots[i], slots[--others]);
        } else {
            ++i;
        }
    }
    groupEnd[0] = dirs;
    groupEnd[1] = others;
    groupEnd[2] = n;
    sortByName(slots, slots + dirs);
    sortByName(slots + dirs, slots + others);
    sortByName(slots + others, slots + n);
    table.pack();
}

bool QDir::Snapshot::less(const Entry& a, const Entry& b) const {
    const bool plain = a.flags & b.flags & kPlain;
    if (natural && plain) {
        const auto* x = reinterpret_cast<const unsigned char*>(name(a));
        const auto* y = reinterpret_cast<const unsigned char*>(name(b));
        return platform::naturalCompare(x, a.length, y, b.length) < 0;
    }
    if (natural) return platform::naturalCompare(text(a), text(b)) < 0;
    if (plain) return bytesLess(name(a), a.length, name(b), b.length);
    return text(a) < text(b);
}

void QDir::Snapshot::sortByName(Slot* begin, Slot* end) {
    const bool plain =
        std::all_of(begin, end, [](const Slot& s) { return s.entry.flags & kPlain; });
    if (!plain) {
        // Rare: some name holds bytes that do not decode. Exact, if slower.
        std::sort(begin, end,
                  [this](const Slot& a, const Slot& b) { return less(a.entry, b.entry); });
        return;
    }
    if (natural)
        sortNaturalSlots(bytes.data(), begin, end, 0);
    else
        sortSlots(bytes.data(), begin, end, 0);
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

namespace {

QDir::Stamp stampOf(const struct stat& st) {
    QDir::Stamp s;
    s.valid = true;
    s.dev = static_cast<uint64_t>(st.st_dev);
    s.ino = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<int64_t>(st.st_size);
    s.ctimeSec = static_cast<int64_t>(st.st_ctim.tv_sec);
    s.ctimeNsec = st.st_ctim.tv_nsec;
    return s;
}

// The span of time a file system's change times are kept to, where it is coarser than the
// clock's tick: FAT (the phone's memory card) keeps two seconds; ext2, ext3 and ext4 with
// small inodes keep whole seconds, which shows as a change time without nanoseconds.
constexpr int64_t kCoarseGranularitySec = 2;

bool coarseTimes(int fd, const struct stat& st) {
    if (st.st_ctim.tv_nsec == 0) return true;
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 &&
           (fs.f_type == MSDOS_SUPER_MAGIC || fs.f_type == static_cast<long>(EXFAT_SUPER_MAGIC));
}

// Whether every change after now is bound to give the directory open on fd another change
// time. The kernel stamps a change with the time of the span it falls in (the clock's tick,
// or the file system's coarser granularity), so a change made later in the span of the last
// one would leave the change time as it is: only a change time from an earlier span tells.
bool laterChangesShow(int fd, const struct stat& st, const timespec& now) {
    if (coarseTimes(fd, st))
        return static_cast<int64_t>(st.st_ctim.tv_sec) + kCoarseGranularitySec <=
               static_cast<int64_t>(now.tv_sec);
    return st.st_ctim.tv_sec < now.tv_sec ||
           (st.st_ctim.tv_sec == now.tv_sec && st.st_ctim.tv_nsec < now.tv_nsec);
}

}  // namespace

bool QDir::Stamp::operator==(const Stamp& o) const {
    return valid && o.valid && dev == o.dev && ino == o.ino && size == o.size &&
           ctimeSec == o.ctimeSec && ctimeNsec == o.ctimeNsec;
}

bool QDir::unchangedSince(const QString& path, const Stamp& seen) {
    if (!seen.valid) return false;
    std::string p = path.isEmpty() ? std::string(".") : path.local8Bit();
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && stampOf(st) == seen;
}

const QDir::Snapshot& QDir::snapshot() const {
    if (cache) return *cache;
    auto snap = std::make_shared<Snapshot>();
    cache = snap;
    snap->encoding = TextBytes::localEncoding();
    const bool utf8 = snap->encoding == TextBytes::Encoding::Utf8;
    std::string p = dirPath.isEmpty() ? std::string(".") : dirPath.local8Bit();
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return *cache;
    // The tick's time is taken before the directory's state: a change time older than it
    // vouches for everything read after.
    timespec tick{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &tick);
    struct stat dirStat;
    size_t guess = 16;
    if (::fstat(fd, &dirStat) == 0) {
        if (laterChangesShow(fd, dirStat, tick)) snap->stamp = stampOf(dirStat);
        // A directory's size grows with its entries (some 20 to 40 bytes each on common file
        // systems), which gives a cheap first guess of the list's length. Pages reserved but
        // never touched cost no memory.
        guess = static_cast<size_t>(dirStat.st_size) / 16;
    }
    guess = std::min<size_t>(std::max<size_t>(guess, 16), 1 << 22);
    snap->table.reserve(guess);
    snap->bytes.reserve(guess * 32);

    // The entries straight from the kernel, in reads of 64 KiB: a few system calls for a
    // folder of thousands (the C library's readdir reads half as much at a time), and no
    // call for each entry.
    struct KernelEntry {
        uint64_t ino;
        int64_t off;
        unsigned short reclen;
        unsigned char d_type;
        char d_name[1];
    };
    constexpr size_t kReadSize = 1 << 16;
    std::unique_ptr<char[]> buffer(new char[kReadSize]);
    bool full = false;  // the names reached what an offset can address
    ssize_t got;
    while (!full && (got = ::getdents64(fd, buffer.get(), kReadSize)) > 0) {
        // A read that fails ends the listing with what was read, as readdir would.
        for (ssize_t at = 0; at < got && !full;) {
            const KernelEntry* e = reinterpret_cast<const KernelEntry*>(buffer.get() + at);
            at += e->reclen;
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
                    if (e->d_type == DT_UNKNOWN &&
                        ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;  // gone since it was read
                    if (e->d_type == DT_LNK || S_ISLNK(st.st_mode)) {
                        flags |= kLink;
                        // A link whose target is missing is a system entry, like a FIFO.
                        kind =
                            ::fstatat(fd, name, &st, 0) == 0 ? kindOfMode(st.st_mode) : Kind::Other;
                    } else {
                        kind = kindOfMode(st.st_mode);
                    }
                    break;
                }
                default:
                    break;
            }

            const unsigned char* u = reinterpret_cast<const unsigned char*>(name);
            bool ascii = true;
            for (size_t i = 0; i < len && ascii; ++i) ascii = u[i] < 0x80;
            bool matches = patterns.empty();
            if (ascii) {
                flags |= kPlain | kAscii | (utf8 ? kProper : 0);
                if (!matches) matches = matchesAny(patterns, u, len);
            } else {
                // Latin-1 decodes every byte; UTF-8 is checked in place, with no copy made.
                if (!utf8 || properUtf8(u, len)) flags |= kPlain | (utf8 ? kProper : 0);
                if (!matches) {
                    QString decoded = QString::fromLocal8Bit(name, static_cast<int>(len));
                    matches = matchesAny(patterns, decoded.unicode(),
                                         static_cast<size_t>(decoded.length()));
                }
            }
            // The name filter can be waived for directories only; any other entry that fails it
            // is never listed by this object.
            if (matches)
                flags |= kMatches;
            else if (kind != Kind::Dir)
                continue;

            if (snap->bytes.size() + len > UINT32_MAX) {  // beyond any real directory
                full = true;
                continue;
            }
            snap->table.push({static_cast<uint32_t>(snap->bytes.size()), static_cast<uint16_t>(len),
                              static_cast<uint8_t>(kind), flags});
            snap->bytes.append(name, len);
        }
    }
    ::close(fd);
    snap->bytes.shrink();
    snap->natural = sortBits & Natural;
    snap->group();
    return *cache;
}

QDir::Stamp QDir::stamp() const {
    return snapshot().stamp;
}

void QDir::list(int filterSpec, int sortSpec, size_t most,
                const std::function<void(QStringList&)>& take) const {
    const int filter = filterSpec == -1 ? filterBits : filterSpec;
    int sort = sortSpec == -1 ? sortBits : sortSpec;
    const bool wantDirs = filter & Dirs, wantFiles = filter & Files, wantOther = filter & System;
    const bool hidden = filter & Hidden, noLinks = filter & NoSymLinks;
    const int accessMode = ((filter & Readable) ? R_OK : 0) | ((filter & Writable) ? W_OK : 0) |
                           ((filter & Executable) ? X_OK : 0);

    const Snapshot& snap = snapshot();
    const Entry* all = snap.table.entries();
    // Each group the filter asks for, as a stretch of the snapshot.
    struct Stretch {
        const Entry* begin;
        const Entry* end;
    };
    std::vector<Stretch> stretches;
    size_t total = 0;
    const bool wanted[3] = {wantDirs, wantFiles, wantOther};
    for (int g = 0; g < 3; ++g) {
        const Entry* begin = all + (g ? snap.groupEnd[g - 1] : 0);
        const Entry* end = all + snap.groupEnd[g];
        if (!wanted[g] || begin == end) continue;
        stretches.push_back({begin, end});
        total += static_cast<size_t>(end - begin);
    }
    // Permission tests look at the entries again; the common listing needs none.
    int fd = -1;
    if (accessMode) {
        std::string p = dirPath.isEmpty() ? std::string(".") : dirPath.local8Bit();
        fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    // Whether a wanted entry passes the rest of the filter. The common listing (hidden names
    // too, links too, no permission test, directories whatever their name) takes every one.
    const bool takesAll = hidden && !noLinks && !accessMode && (matchAll || !wantDirs);
    auto listed = [&](const Entry& e) {
        if (takesAll) return true;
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

    // Each group is in code point order; entries of more than one are merged into that order
    // before they become texts.
    std::vector<Entry> merged;
    if (stretches.size() > 1) {
        merged.reserve(total);
        for (const Stretch& s : stretches)
            for (const Entry* e = s.begin; e != s.end; ++e)
                if (listed(*e)) merged.push_back(*e);
        std::sort(merged.begin(), merged.end(),
                  [&snap](const Entry& a, const Entry& b) { return snap.less(a, b); });
        stretches.assign(1, {merged.data(), merged.data() + merged.size()});
    }
    const bool dirsFirst = (sort & 0x03) != Unsorted && (sort & DirsFirst);
    // The natural order keeps letter case as it is.
    if (sort & Natural) sort &= ~IgnoreCase;
    const bool sortAgain =
        (sort & 0x03) != Unsorted && (dirsFirst || (sort & (IgnoreCase | Reversed)));
    // Sorted again, the list is made whole first and handed on in pieces after.
    const size_t pieceSize = sortAgain ? SIZE_MAX : most;
    QStringList names;
    names.reserve(std::min(pieceSize, total));
    std::vector<bool> dirs;
    for (const Stretch& s : stretches)
        for (const Entry* e = s.begin; e != s.end; ++e) {
            if (merged.empty() && !listed(*e)) continue;
            names.push_back(snap.text(*e));
            if (dirsFirst) dirs.push_back(static_cast<Kind>(e->kind) == Kind::Dir);
            if (names.size() == pieceSize) {
                take(names);
                names.clear();
            }
        }
    if (fd >= 0) ::close(fd);
    if (!sortAgain) {
        if (!names.empty()) take(names);
        return;
    }
    sortListed(names, dirs, sort);
    if (names.size() <= most) {
        if (!names.empty()) take(names);
        return;
    }
    for (size_t at = 0; at < names.size(); at += most) {
        QStringList piece;
        piece.assign(names.begin() + static_cast<long>(at),
                     names.begin() + static_cast<long>(std::min(names.size() - at, most) + at));
        take(piece);
    }
}

QStringList QDir::entryList(int filterSpec, int sortSpec) const {
    QStringList all;
    list(filterSpec, sortSpec, SIZE_MAX, [&all](QStringList& piece) { all.swap(piece); });
    return all;
}

void QDir::entryPieces(const std::function<void(const QStringList&)>& take, size_t most) const {
    list(-1, -1, std::max<size_t>(most, 1), [&take](QStringList& piece) { take(piece); });
}

bool QDir::entryPlaces(
    const std::function<void(const TextBytes&, const TextBytes::Piece*, size_t)>& take,
    size_t most) const {
    const int filter = filterBits;
    int sort = sortBits;
    if (sort & Natural) sort &= ~IgnoreCase;
    const bool wantDirs = filter & Dirs;
    const bool takesAll = (filter & Hidden) && !(filter & NoSymLinks) &&
                          !(filter & (Readable | Writable | Executable)) && (matchAll || !wantDirs);
    const bool sortAgain =
        (sort & 0x03) != Unsorted && (sort & (DirsFirst | IgnoreCase | Reversed));
    if (!takesAll || sortAgain) return false;
    const Snapshot& snap = snapshot();
    const bool wanted[3] = {wantDirs, static_cast<bool>(filter & Files),
                            static_cast<bool>(filter & System)};
    const Entry* all = snap.table.entries();
    const Entry* begin = nullptr;
    const Entry* end = nullptr;
    for (int g = 0; g < 3; ++g) {
        const Entry* b = all + (g ? snap.groupEnd[g - 1] : 0);
        const Entry* e = all + snap.groupEnd[g];
        if (!wanted[g] || b == e) continue;
        if (begin) return false;  // more than one group: merged into one order by entryList
        begin = b;
        end = e;
    }
    most = std::max<size_t>(most, 1);
    std::vector<TextBytes::Piece> pieces;
    pieces.reserve(std::min(most, static_cast<size_t>(end - begin)));
    for (const Entry* e = begin; e != end; ++e) {
        // A name has one to 255 bytes, which a piece always counts.
        TextBytes::Piece piece;
        TextBytes::pieceAt(e->offset, e->length, snap.encoding, e->flags & kAscii,
                           e->flags & kProper, &piece);
        pieces.push_back(piece);
        if (pieces.size() == most) {
            take(snap.bytes, pieces.data(), pieces.size());
            pieces.clear();
        }
    }
    if (!pieces.empty()) take(snap.bytes, pieces.data(), pieces.size());
    return true;
}

QString QDir::homeDirPath() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return QString::fromLocal8Bit(home);
    const passwd* user = getpwuid(getuid());
    if (user && user->pw_dir && user->pw_dir[0] == '/') return QString::fromLocal8Bit(user->pw_dir);
    return QString("/");
}
