// The commands of the soft keys: the speed mode, the About box, and quitting.
#include "ZFileSelectDialog.h"

#include <cerrno>

#include "QApplication.h"
#include "QStringList.h"
#include "Settings.h"
#include "ZConfig.h"
#include "ZPopup.h"

namespace {

// Three lines joined by line feeds, with none at the end.
const char kAboutText[] =
    "Ombrivane v1.01 \n"
    "Written by the Ombrivane developers\n"
    "Thanks to the mplayer team for the player it drives";
constexpr int kAboutMessageType = 2;
constexpr int kEnableIndex = 0;
constexpr int kDisableIndex = 1;

}  // namespace

void ZFileSelectDialog::slotCPUSpeed() {
    using namespace settings;
    QString title = config->readEntry(kLanguageGroup, kCpuSpeedKey, QString());
    ZSingleSelectDlg* dialog = new ZSingleSelectDlg(title, QString(""), this, nullptr, true, 0, 0);
    QStringList* choices = new QStringList;
    choices->append(config->readEntry(kLanguageGroup, kEnableKey, QString()));
    choices->append(config->readEntry(kLanguageGroup, kDisableKey, QString()));
    dialog->addItemsList(*choices);
    dialog->exec();
    int chosen = dialog->getCheckedItemIndex();
    delete dialog;
    delete choices;
    if (chosen != kEnableIndex && chosen != kDisableIndex) return;
    hiSpeedMode = chosen == kEnableIndex;
    // The mode holds for this run either way; what keeps it from the next one is told.
    if (!config->writeEntry(kHiSpeedGroup, kHiSpeedKey, hiSpeedMode)) tellNotStored(errno);
}

void ZFileSelectDialog::tellNotStored(int error) {
    using namespace settings;
    QString file = config->lastWrittenFile();
    // A lock another program holds passes; a file that cannot be written stays so, and is
    // said once.
    if (error == ETIMEDOUT) {
        tellUser(kSettingsBusyKey, file, QString());
    } else if (!toldNotStored) {
        toldNotStored = true;
        tellUser(kCannotSaveKey, file, systemReason(error));
    }
}

void ZFileSelectDialog::slotAbout() {
    ZMessageDlg* dialog = new ZMessageDlg(QString("About"), QString(kAboutText), kAboutMessageType,
                                          0, this, nullptr, true, 0);
    dialog->exec();
    delete dialog;
}

void ZFileSelectDialog::slotQuit() {
    // A player left running would outlive the program, and with it the raised operating
    // point and the display that never dims: stop it as the stop key would.
    if (isPlaying) stopPlayback();
    // Nothing on show (not even the root could be listed) keeps the folder remembered. A
    // settings lock that another program holds ends the wait within seconds, said on
    // standard error; the message of a write that failed is not waited for when a
    // termination request ends the program this way.
    if (!currentDir.isEmpty() &&
        !config->writeEntry(settings::kFileSelectGroup, settings::kLastDirKey, currentDir))
        tellNotStored(errno);
    QApplication::quit();
}
