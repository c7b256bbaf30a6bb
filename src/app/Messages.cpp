// Telling the user: the settings file's wording in the framework's message dialog.
#include "ZFileSelectDialog.h"

#include <cstring>

#include "Settings.h"
#include "ZConfig.h"
#include "ZPopup.h"

namespace {

constexpr int kMessageType = 2;

}  // namespace

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void ZFileSelectDialog::tellUser(const char* key, const QString& first, const QString& second) {
    using namespace settings;
    QString wording = config->readEntry(kLanguageGroup, key, QString());
    // Without its wording a message still gives the bare facts rather than nothing.
    if (wording.isEmpty()) wording = QString(second.isEmpty() ? "%1" : "%1: %2");
    QString title = config->readEntry(kLanguageGroup, kErrorTitleKey, QString());
    ZMessageDlg* dialog =
        new ZMessageDlg(title, wording.arg(first, second), kMessageType, 0, this, nullptr, true, 0);
    dialog->exec();
    delete dialog;
}
