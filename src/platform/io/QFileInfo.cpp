// QFileInfo: type questions about one path, asked of the file system at each call.
#include "QFileInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

bool QFileInfo::isDir() const {
    std::string p = filePath.local8Bit();
    struct stat st;
    // The mode is read only after stat succeeds; on failure st stays uninitialised, so the order
    // of the two tests matters.
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool QFileInfo::exists() const {
    std::string p = filePath.local8Bit();
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

bool QFileInfo::isFile() const {
    std::string p = filePath.local8Bit();
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

unsigned long long QFileInfo::size() const {
    std::string p = filePath.local8Bit();
    struct stat st;
    // An empty file also gives 0, so only exists() tells it from a failed stat.
    return ::stat(p.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
}

bool QFileInfo::isWritable() const {
    // access tests the real user and group IDs, not the effective ones.
    return ::access(filePath.local8Bit().c_str(), W_OK) == 0;
}
