#include "Settings.h"

namespace settings {

QString appFilePath(const QString& applicationDir) {
    return QString("%1%2").arg(applicationDir, QString(kAppFileName));
}

}  // namespace settings
