// A small file that is read whole and replaced whole: every replacement is serialised with the
// other writers in the same directory (other processes too), and a crash at any moment leaves
// the old text or the new one, never a mix. Knows nothing of what the text means.
//
// Failures are answered with false, errno set, and leave the file as it was.
#ifndef OMBRIVANE_PLATFORM_IO_ATOMICFILE_H
#define OMBRIVANE_PLATFORM_IO_ATOMICFILE_H

#include <functional>
#include <string>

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
    // missing file, when the path is missing, not a regular file or unreadable. A pipe or a
    // device put in the file's place cannot block the reader.
    bool read(std::string* text, FileStamp* stamp) const;

    // The new text of the file, made from the text it has at that moment ("" when missing).
    using Edit = std::function<std::string(const std::string& current)>;

    // Replaces the file's text with edit(current text) while holding the writers' lock, so no
    // other writer's change is lost; writes through a symbolic link at path. The owner and mode
    // of the file replaced are kept. A file that cannot be replaced by a rename without harm
    // (its directory is not writable, it has other hard links, or it is not the writer's own)
    // is rewritten in place instead: written, truncated and synced under the lock, which keeps
    // the data and the file but not atomicity. *written becomes the version that holds the new text
    // when it is in place (untouched otherwise). True when the new text is on disk for good; false
    // when the file was left as it was (read-only file, unwritable directory, not a regular
    // file, full disk, ...) or, with the new text in place, its directory could not be synced.
    // An edit that changes nothing writes nothing.
    bool replace(const Edit& edit, FileStamp* written) const;

  private:
    std::string path;
};

// Test seam: a process-wide hook that every replace calls at each stage; when it returns false
// the replace stops there, cleans up and returns false, as a crash or a full disk would make it.
// Stages: "temp-created" (the temporary file exists, nothing written yet) and "temp-synced"
// (the new text is on disk, not yet renamed). An empty function removes the hook.
void atomicFileSetFaultHook(std::function<bool(const char* stage)> hook);

#endif
