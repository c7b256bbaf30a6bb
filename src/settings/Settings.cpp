// The settings file paths: beside the program, in an installed tree, the user's own.
#include "Settings.h"

#include <string>

#include "ProgramPlace.h"
#include "UserDirs.h"

namespace settings {

QString appFilePath(const QString& applicationDir) {
    return QString("%1%2").arg(applicationDir, QString(kAppFileName));
}

QString shippedFilePath(const QString& applicationDir) {
    const std::string dir = applicationDir.local8Bit();
    const std::string beside = appFilePath(applicationDir).local8Bit();
    const std::string found = platform::programPart(dir, kAppFileName, kInstalledFile);
    // The portable path is kept as it was built, so that it compares equal to appFilePath.
    return found == beside ? appFilePath(applicationDir) : QString::fromLocal8Bit(found.c_str());
}

QString userFilePath() {
    const std::string folder = userdirs::configFolder();
    if (folder.empty()) return QString();
    return QString::fromLocal8Bit((folder + "/" + kAppFileName).c_str());
}

}  // namespace settings
