// A small file that is read whole and replaced whole: every replacement is serialised with the
// other writers in the same directory (other processes too), and a crash at any moment leaves
// the old text or the new one, never a mix. Knows nothing of what the text means.
//
// A file is only ever replaced by a rename, never rewritten where it is, and only where that
// harms no one: in a folder that is the writer's own and that no other user may write, and a
// file of the writer's own with no other hard links. Anything else is refused, for the caller
// to put the text somewhere that is the writer's (see notTheWritersToReplace).
//
// Failures are answered with false, errno set, and leave the file as it was, byte for byte.
#ifndef OMBRIVANE_PLATFORM_IO_ATOMICFILE_H
#define OMBRIVANE_PLATFORM_IO_ATOMICFILE_H

#include <functional>
#include <string>

// Files larger than this are never read whole: they are no settings file of ours.
constexpr unsigned long long kAtomicFileMaxBytes = 1024 * 1024;

// What identifies one version of a file on disk, to notice a change made by someone else.
struct FileStamp {
    bool exists = false;
    unsigned long long dev = 0, ino = 0, size = 0;
    long long mtimeSec = 0, mtimeNsec = 0;
    bool operator==(const FileStamp& o) const;
};

class AtomicFile {
  public:
    // The file at path (bytes as the system takes them); nothing is touched until a call.
    explicit AtomicFile(std::string path);

    // The version at path now; exists is false when nothing is there.
    FileStamp stamp() const;

    // Reads the whole file into *text and its version into *stamp; false, with *stamp of a
    // missing file, when the path is missing, not a regular file (EINVAL) or unreadable. A
    // file over kAtomicFileMaxBytes is not read: false with errno EFBIG, *stamp its version.
    // A pipe or a device put in the file's place cannot block the reader.
    bool read(std::string* text, FileStamp* stamp) const;

    // The new text of the file, made from the text it has at that moment ("" when missing).
    using Edit = std::function<std::string(const std::string& current)>;

    // Replaces the file's text with edit(current text) while holding the writers' lock, so no
    // other writer's change is lost: a temporary file beside it is written, synced and renamed
    // over it, and the folder synced. Writes through a symbolic link at path; the group and
    // mode of the file replaced are kept. *written becomes the version that holds the new text
    // when it is in place (untouched otherwise). True when the new text is on disk for good;
    // false when the file was left as it was or, with the new text in place, its folder could
    // not be synced. Refusals that notTheWritersToReplace names: EPERM (the folder or the file
    // is another user's, or others may write the folder), EACCES or EROFS (the folder or the
    // file cannot be written), EMLINK (other hard links), EFBIG (over kAtomicFileMaxBytes);
    // besides EINVAL (not a regular file), ENOSPC or EDQUOT (full disk), ETIMEDOUT or EINTR
    // (the lock, said on standard error). An edit that changes nothing writes nothing.
    bool replace(const Edit& edit, FileStamp* written) const;

  private:
    std::string path;
};

// Whether a failed replace's errno says the file is not the writer's to replace (as opposed to
// a fault of the disk or the lock), so that the writer's text belongs in a file of its own.
bool notTheWritersToReplace(int error);

// Test seam: a process-wide hook that every replace calls at each stage; when it returns false
// the replace stops there, cleans up and returns false, as a crash or a full disk would make it.
// Stages: "temp-created" (the temporary file exists, nothing written yet) and "temp-synced"
// (the new text is on disk, not yet renamed). An empty function removes the hook.
void atomicFileSetFaultHook(std::function<bool(const char* stage)> hook);

#endif
