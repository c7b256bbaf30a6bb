// The commands of the soft keys: the speed mode, the About box, and quitting.
#include "ZFileSelectDialog.h"

#include "QApplication.h"
#include "QStringList.h"
#include "ZConfig.h"
#include "ZPopup.h"
#include "Settings.h"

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
    if (dialog->getCheckedItemIndex() == kEnableIndex) {
        config->writeEntry(kHiSpeedGroup, kHiSpeedKey, true);
        hiSpeedMode = true;
    }
    if (dialog->getCheckedItemIndex() == kDisableIndex) {
        config->writeEntry(kHiSpeedGroup, kHiSpeedKey, false);
        hiSpeedMode = false;
    }
    delete dialog;
    delete choices;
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
    // Nothing on show (not even the root could be listed) keeps the folder remembered.
    if (!currentDir.isEmpty())
        config->writeEntry(settings::kFileSelectGroup, settings::kLastDirKey, currentDir);
    QApplication::quit();
}
