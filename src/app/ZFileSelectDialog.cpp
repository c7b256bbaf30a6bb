// The window's construction from the settings, its destructor, and applicationDir.
#include "ZFileSelectDialog.h"

#include <limits.h>
#include <unistd.h>

#include <string>

#include "ProgramPlace.h"
#include "QApplication.h"
#include "QDir.h"
#include "Settings.h"
#include "TimerCall.h"
#include "ZConfig.h"
#include "ZGlobal.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZSoftKey.h"

// The slot table, by signature, in the order the window registers it.
struct ZFileSelectDialogMeta {
    static void selected(QObject* o, void** a) {
        static_cast<ZFileSelectDialog*>(o)->slotSelected(*static_cast<int*>(a[0]));
    }
    static void about(QObject* o, void**) { static_cast<ZFileSelectDialog*>(o)->slotAbout(); }
    static void cpuSpeed(QObject* o, void**) { static_cast<ZFileSelectDialog*>(o)->slotCPUSpeed(); }
    static void quit(QObject* o, void**) { static_cast<ZFileSelectDialog*>(o)->slotQuit(); }
};

namespace {

const QMetaData kSlots[] = {
    {"slotSelected(int)", &ZFileSelectDialogMeta::selected},
    {"slotAbout()", &ZFileSelectDialogMeta::about},
    {"slotCPUSpeed()", &ZFileSelectDialogMeta::cpuSpeed},
    {"slotQuit()", &ZFileSelectDialogMeta::quit},
};

// Header type and widget classes that the framework is built with.
constexpr int kHeaderType = 3;
constexpr int kListBoxClass = 40;
constexpr int kOptionsMenuClass = 55;
const char kSoftKeyLayout[] = "CST_2";
constexpr int kCpuSpeedEntry = 0;
constexpr int kAboutEntry = 1;

}  // namespace

Q_META_IMPLEMENT(ZFileSelectDialog, ZKbMainWidget, kSlots, 4, nullptr, 0)

QString runningExecutableFromKernel() {
    const std::string path = platform::executablePath();
    return path.empty() ? QString() : QString::fromLocal8Bit(path.c_str());
}

QString (*runningExecutable)() = runningExecutableFromKernel;

QString applicationDir() {
    // The executable itself, not the name it was started by: started by a bare name or
    // through a link, argv[0] names the working directory or the link's, where anyone may
    // have put a settings file or a player. Read in the locale's encoding, the one every
    // path is turned back into bytes with, so that /home/josé/ names the same files.
    QString program = runningExecutable ? runningExecutable() : QString();
    if (program.isEmpty())
        program = QString::fromLocal8Bit(qApp && qApp->argc() > 0 ? qApp->argv()[0] : nullptr);
    int slash = program.findRev(QChar('/'));
    return slash < 0 ? QString("") : program.left(slash + 1);
}

ZFileSelectDialog::ZFileSelectDialog(QWidget* parent)
    : ZKbMainWidget(kHeaderType, parent, nullptr, 0),
      listBox(nullptr),
      softKey(nullptr),
      optionsMenu(nullptr),
      nameFilter(),
      nameOrder(QDir::Name),
      currentDir(),
      lastDir(),
      isPlaying(false),
      displayTimeout(settings::kDisplayTimeoutDefault),
      savedCpuOp(0),
      toldNotStored(false),
      playingName(),
      picture(),
      hasPicture(false),
      isVideo(false),
      resumable(false),
      resumedAt(0),
      hiSpeedMode(false),
      config(nullptr) {
    using namespace settings;
    // The shipped file gives the defaults and the wording and the user's own is read over
    // it; only a portable program's own file (not an installed tree's) takes the user's
    // changes, and only where it is the user's to replace.
    const QString dir = applicationDir();
    const QString shipped = shippedFilePath(dir);
    config = new ZConfig(shipped, userFilePath(), shipped == appFilePath(dir));
    nameFilter = config->readEntry(kFileSelectGroup, kFilterKey, QString());
    lastDir = config->readEntry(kFileSelectGroup, kLastDirKey, QString());
    nameOrder = config->readEntry(kFileSelectGroup, kSortKey, QString()) == QString(kNaturalSort)
                    ? QDir::Natural
                    : QDir::Name;
    hiSpeedMode = config->readBoolEntry(kHiSpeedGroup, kHiSpeedKey, kHiSpeedDefault);
    ZConfig* system = new ZConfig(QString(kSystemFile), false);
    displayTimeout = system->readNumEntry(kSystemGroup, kDisplayTimeoutKey, kDisplayTimeoutDefault);

    if (qApp) qApp->setScaleSetting(config->readEntry(kDisplayGroup, kScaleKey, QString()));

    setMainWidgetTitle(QString("Ombrivane"));
    listBox = new ZListBox(QString(kRowLayout), this, 0, kListBoxClass);
    setContentWidget(listBox);

    softKey = new ZSoftKey(kSoftKeyLayout, this, nullptr);
    softKey->setText(ZSoftKey::LEFT, config->readEntry(kLanguageGroup, kOptionsKey, QString()), 0);
    softKey->setText(ZSoftKey::RIGHT, config->readEntry(kLanguageGroup, kExitKey, QString()), 0);
    setCSTWidget(softKey);

    optionsMenu =
        new ZOptionsMenu(ZGlobal::getContentR(false), this, nullptr, 0, kOptionsMenuClass);
    softKey->setOptMenu(ZSoftKey::LEFT, optionsMenu);
    optionsMenu->insertItem(config->readEntry(kLanguageGroup, kCpuSpeedKey, QString()), nullptr,
                            this, SLOT(slotCPUSpeed()), true, false, false, kCpuSpeedEntry, -1,
                            false);
    optionsMenu->insertItem(config->readEntry(kLanguageGroup, kAboutKey, QString()), nullptr, this,
                            SLOT(slotAbout()), true, false, false, kAboutEntry, -1, false);

    // A remembered folder that has gone (a card taken out, a folder renamed) gives way to
    // its nearest parent, so that the first screen is never an empty list. Without one, a
    // start from a terminal lists the folder it was started in; a launcher's folder is
    // the program's own or some other folder of the desktop's, so that start lists home.
    // One longer than the system's path limit names no folder: walking up its parts one by
    // one would only make a freeze of a hostile settings file.
    QString first = lastDir.local8Bit().size() < PATH_MAX ? lastDir : QString();
    if (first.isNull() && qApp && qApp->startedFromLauncher()) first = QDir::homeDirPath();
    listFirst(first);

    QObject::connect(listBox, SIGNAL(selected(int)), this, SLOT(slotSelected(int)));
    softKey->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(slotQuit()));
    delete system;
    // Read last, so that the settings reads above keep their order.
    readPlaybackHelp();
}

ZFileSelectDialog::~ZFileSelectDialog() {
    // The list and the bar are this window's children too: deleting them here first
    // takes them out of the child list, so the base does not delete them again.
    if (listBox) delete listBox;
    if (softKey) delete softKey;
    // A player still running goes with the session; the loop must not poll its descriptors
    // for a window that is gone.
    if (session.running() && qApp) {
        qApp->unwatchDescriptor(session.outputFd());
        qApp->unwatchDescriptor(session.errorFd());
        qApp->unwatchDescriptor(session.endFd());
    }
}
