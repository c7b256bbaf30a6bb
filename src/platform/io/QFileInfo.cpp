#include "QFileInfo.h"

#include <sys/stat.h>

#include <string>

namespace {

// The mode of path (following links unless follow is false), or 0 when it cannot be read.
mode_t modeOf(const QString& path, bool follow) {
    std::string p = path.local8Bit();
    struct stat st;
    int rc = follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st);
    return rc == 0 ? st.st_mode : 0;
}

}  // namespace

bool QFileInfo::isDir() const {
    return S_ISDIR(modeOf(filePath, true));
}

bool QFileInfo::isFile() const {
    return S_ISREG(modeOf(filePath, true));
}

bool QFileInfo::exists() const {
    return modeOf(filePath, true) != 0;
}

bool QFileInfo::isSymLink() const {
    return S_ISLNK(modeOf(filePath, false));
}
