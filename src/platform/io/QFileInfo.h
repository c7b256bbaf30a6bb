// The toolkit's file information object: answers type questions about one path, asking the
// file system afresh at every call (nothing is cached, so an answer is never stale).
// Plain POSIX code, no backend. The path's bytes are its text's local8Bit() form.
#ifndef OMBRIVANE_PLATFORM_QFILEINFO_H
#define OMBRIVANE_PLATFORM_QFILEINFO_H

#include "QString.h"

class QFileInfo {
  public:
    // Information about path, as given (relative paths from the working directory).
    explicit QFileInfo(const QString& path) : filePath(path) {}

    // True when the path names a directory, following symbolic links; false for anything
    // else, a missing path and a dangling link included.
    bool isDir() const;
    // True when the path names a regular file, following symbolic links.
    bool isFile() const;
    // The size in bytes of what the path names, following symbolic links; 0 when nothing is.
    unsigned long long size() const;
    // True when the process may write what the path names.
    bool isWritable() const;
    // True when something is at the path, following symbolic links (a dangling link is not).
    bool exists() const;

  private:
    QString filePath;
};

#endif
