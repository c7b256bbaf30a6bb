// The toolkit's directory object: reads one directory's names, filtered by type and by
// wildcard patterns, and resolves its canonical path. Plain POSIX code, no backend.
//
// Names are the file system's bytes decoded with QString::fromLocal8Bit, so a name that is not
// valid in the locale's encoding comes back as the very same bytes through local8Bit().
// Types are those stat() reports following symbolic links: taken from the directory entry
// itself where the file system gives it, with a stat call only for links and unknown types.
//
// The directory is read once per object (getdents64 in large reads), at the first entryList
// call: every later call (a folder pass, then a file pass) is served from that snapshot, so
// all of them see the directory at one moment and the file system is not walked again. Names
// are kept as their bytes in one buffer, grouped by type and sorted once when read, by code
// point or naturally, each entry in a sort slot that is packed to eight bytes afterwards; a
// list of one type is a stretch of that snapshot, handed out whole or in pieces as texts that
// point into the buffer (which lives as long as any of them) and are decoded only when asked
// for. A new object reads the directory afresh.
//
// Name filter: one or more patterns separated by ";" or blanks; "*" matches any run of
// characters, "?" exactly one character (a code point, or one byte that does not decode);
// every other character stands for itself. A pattern has to match the whole name, a leading
// "." is an ordinary character, and letters match regardless of case (ASCII and the Latin-1
// letters). An empty filter matches every name. The patterns are compiled once, when the
// object is constructed.
#ifndef OMBRIVANE_PLATFORM_QDIR_H
#define OMBRIVANE_PLATFORM_QDIR_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QString.h"
#include "QStringList.h"

class QDir {
  public:
    enum FilterSpec {
        Dirs = 0x001,        // directories, "." and ".." included as the file system reports them
        Files = 0x002,       // regular files
        Drives = 0x004,      // no meaning on this system
        NoSymLinks = 0x008,  // drops entries that are symbolic links themselves
        All = 0x007,
        TypeMask = 0x00f,
        Readable = 0x010,    // keeps only entries the process may read (access(R_OK))
        Writable = 0x020,    // ... may write
        Executable = 0x040,  // ... may execute or search
        Modified = 0x080,    // accepted, no effect
        Hidden = 0x100,      // keeps names beginning with "." (other than "." and "..")
        System = 0x200       // devices, FIFOs, sockets and dangling links
    };
    enum SortSpec {
        Name = 0x00,  // by code point, as QString orders texts
        Unsorted = 0x03,
        DirsFirst = 0x04,
        Reversed = 0x08,
        IgnoreCase = 0x10,
        // Runs of digits by the numbers they write, the rest as Name ("Track 2" before
        // "Track 10"; NaturalOrder.h). Taken from the constructor's order, which the
        // directory is sorted in when it is read; IgnoreCase has no effect with it.
        Natural = 0x40
    };

    // A directory object on path (empty text: the working directory); nothing is read yet.
    QDir(const QString& path, const QString& nameFilter = QString(),
         int sortSpec = Name | IgnoreCase, int filterSpec = All);

    // Whether the name filter is waived for directories, so that every directory is listed.
    void setMatchAllDirs(bool on) { matchAll = on; }
    // Replaces the type filter (FilterSpec bits) used when entryList is given -1.
    void setFilter(int filterSpec) { filterBits = filterSpec; }
    // True when the path names an existing directory that the process may read and search;
    // false with errno set otherwise (ENOTDIR for something that is not a directory).
    bool isReadable() const;
    // The names that pass the type and name filters, in the sort order; -1 takes the object's
    // own setting. The first call reads the directory; an unreadable directory gives an empty
    // list (and stays empty for this object).
    QStringList entryList(int filterSpec = -1, int sortSpec = -1) const;
    // The names entryList(-1, -1) gives, in its order, handed to take in pieces of at most
    // `most` texts (take may keep them): a long list never stands whole as texts beside what
    // is made of it.
    void entryPieces(const std::function<void(const QStringList&)>& take, size_t most = 4096) const;
    // The same names as places in the folder's one block of names (block.piece() of each is
    // the text entryPieces gives), with no text made: for the common listing (hidden names and
    // links too, no permission test, one type, directories whatever their name, in the order
    // read); false, with nothing handed, for any other.
    bool entryPlaces(
        const std::function<void(const TextBytes&, const TextBytes::Piece*, size_t)>& take,
        size_t most = 4096) const;
    // The absolute path with every link, "." and ".." resolved (what realpath gives); the
    // null text, with errno set, when it cannot be determined.
    QString canonicalPath() const;
    // The path as given to the constructor.
    QString path() const { return dirPath; }
    // The user's home folder: HOME when it is an absolute path, else the user's entry in
    // the password database, else "/".
    static QString homeDirPath();

    // What identifies the state of a directory: its change time, size and inode as stat
    // reports them. Any entry added, removed or renamed changes the change time.
    struct Stamp {
        bool valid = false;  // false: nothing known, matches no state
        uint64_t dev = 0, ino = 0;
        int64_t size = 0, ctimeSec = 0;
        long ctimeNsec = 0;
        bool operator==(const Stamp& o) const;
    };
    // The directory's state when entryList read it (reading it now if no call has): valid
    // only when every later change is bound to show in a new stamp (not so for a directory
    // changed within the clock tick of the read, or within the file system's coarser span of
    // time: 2 s on FAT, whole seconds on ext2/3 or small-inode ext4; it always counts as
    // changed).
    Stamp stamp() const;
    // Lets go of what the first entryList read (the texts handed out keep their names); a
    // later call reads the directory afresh.
    void dropSnapshot() { cache.reset(); }
    // Whether the directory at path is, by one stat, in the state seen; false for a state
    // not valid, and when path no longer names a directory.
    static bool unchangedSince(const QString& path, const Stamp& seen);

  private:
    struct Snapshot;
    const Snapshot& snapshot() const;
    // The names that pass the filters, in the order asked, handed to take in pieces of at
    // most `most`; take may empty each piece.
    void list(int filterSpec, int sortSpec, size_t most,
              const std::function<void(QStringList&)>& take) const;

    QString dirPath;
    int sortBits;
    int filterBits;
    bool matchAll = false;
    // The name filter's patterns with letters folded; empty when every name matches.
    std::vector<std::u16string> patterns;
    // What the first entryList read; shared by copies of this object.
    mutable std::shared_ptr<const Snapshot> cache;
};

#endif
