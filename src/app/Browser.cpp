// The browser: one directory at a time in the list, folders first, then the files the
// filter passes, and what choosing a row does.
#include "ZFileSelectDialog.h"

#include <cerrno>
#include <climits>
#include <new>

#include "QDir.h"
#include "QFileInfo.h"
#include "QPixmap.h"
#include "QStringList.h"
#include "RES_ICON_Reader.h"
#include "Settings.h"
#include "StandardStreams.h"
#include "ZListBox.h"

namespace {

const char kBackIcon[] = "gen_back_to_arrw_small.bmp";
const char kFolderIcon[] = "fm_folder_small.bmp";
const char kFileIcon[] = "msg_unsupport_file_type_small.bmp";
constexpr int kAtEnd = -1;
constexpr int kAtTop = 0;
constexpr int kTextColumn = 1;

bool isDot(const QString& name) {
    return name.length() == 1 && name.at(0) == QChar('.');
}

bool isDotDot(const QString& name) {
    return name.length() == 2 && name.at(0) == QChar('.') && name.at(1) == QChar('.');
}

bool isRoot(const QString& path) {
    return path.length() == 1 && path.at(0) == QChar('/');
}

// The last part of path, by its text: "/a/b" gives "b"; the root and "" give the null text.
QString lastPart(const QString& path) {
    int end = path.length();
    while (end > 0 && path.at(end - 1) == QChar('/')) --end;
    if (end == 0) return QString();
    const int slash = path.left(end).findRev(QChar('/'));
    return path.mid(slash + 1, end - slash - 1);
}

// The folder that holds path, by its text: "/a/b/" and "/a/b" give "/a", "/a" gives "/",
// a relative name without "/" gives "" (the working folder).
QString parentFolder(const QString& path) {
    int end = path.length();
    while (end > 1 && path.at(end - 1) == QChar('/')) --end;
    int slash = path.left(end).findRev(QChar('/'));
    if (slash < 0) return QString("");
    while (slash > 0 && path.at(slash - 1) == QChar('/')) --slash;
    return slash == 0 ? QString("/") : path.left(slash);
}

// Adds rows to one list during one listing. The layout and the back row's text are made
// once here rather than for every row: a listing can run to a hundred thousand rows.
class RowAdder {
  public:
    explicit RowAdder(ZListBox* list) : list(list), layout(kRowLayout), back("..") {}

    // A row of that icon and text at index (-1: the end, 0: the top). The icon is asked
    // for anew each time; the row belongs to the list from insertItem on.
    void add(const char* iconName, const QString& text, int index) {
        QPixmap icon = icons.getIcon(iconName, true);
        ZListBoxItem* row = new ZListBoxItem(list, layout);
        row->setPixmap(0, icon, true, false);
        row->appendSubItem(kTextColumn, text, false, nullptr);
        list->insertItem(row, index, true);
    }
    void addBack(int index) { add(kBackIcon, back, index); }
    // Rows of one icon for count texts in a row, at the end: the icon is asked for once
    // and no row object is made, since a folder's rows come by the hundred thousand.
    void addAll(const char* iconName, const QString* texts, size_t count) {
        if (count) list->appendRows(icons.getIcon(iconName, true), texts, count);
    }
    void addAll(const char* iconName, const TextBytes& block, const TextBytes::Piece* places,
                size_t count) {
        if (count) list->appendRows(icons.getIcon(iconName, true), block, places, count);
    }

  private:
    RES_ICON_Reader icons;
    ZListBox* list;
    const QString layout;
    const QString back;
};

// Whether path still names something, its links followed; errno says why not.
bool rowStillThere(const QString& path) {
    errno = 0;
    return QFileInfo(path).exists();
}

}  // namespace

// The listing on show and the one of its parent, kept aside while a subfolder shows: going
// back to an unchanged parent puts its rows back rather than reading and sorting them again.
struct ZFileSelectDialog::Browsing {
    QDir::Stamp shown;  // the state of currentDir when its rows were read
    std::unique_ptr<ZListBox::Rows> parentRows;
    QString parentPath;
    QDir::Stamp parentStamp;
    QString enteredFrom;  // the text of the parent's row that led here

    void dropParent() {
        parentRows.reset();
        parentPath = QString();
        enteredFrom = QString();
    }
};

void ZFileSelectDialog::BrowsingDeleter::operator()(Browsing* b) const {
    delete b;
}

void ZFileSelectDialog::listDirectory(const QString& path) {
    if (!fillList(path)) tellCannotOpen(path, errno);
}

bool ZFileSelectDialog::fillList(const QString& path, const QString& focus,
                                 const QString* entered) {
    // QDir::Name lists in code point order, which is the order the rows need (QDir::Natural:
    // numbers by their value, as the settings may ask): sorting the lists again would only
    // read every name once more.
    QDir dir(path, nameFilter, nameOrder, QDir::All);
    dir.setMatchAllDirs(true);
    dir.setFilter(QDir::Dirs | QDir::Hidden);
    // A folder that cannot be listed leaves the rows on show and the cursor where it was,
    // so that the user keeps a way back. Its canonical path is taken before anything is
    // read: a folder without one could only be named from the root later on.
    if (!dir.isReadable()) return false;
    QString canonical = dir.canonicalPath();
    if (canonical.isNull()) return false;

    if (!browsing) browsing.reset(new Browsing);
    RowAdder rows(listBox);
    bool noBackRow = true;
    int focusRow = -1;
    // The folder is read before the rows on show go: a read that runs out of memory leaves
    // them as they were.
    const QDir::Stamp stamp = dir.stamp();
    if (entered) {
        browsing->parentRows = listBox->takeRows();
        browsing->parentPath = currentDir;
        browsing->parentStamp = browsing->shown;
        browsing->enteredFrom = *entered;
    } else {
        browsing->dropParent();
        listBox->clear();
    }
    // Each list comes in pieces, and its rows are made piece by piece: the names stay in
    // the folder's one buffer, which the rows point into, and a long list never stands
    // whole as texts beside its rows.
    int entry = 1;
    bool anyFolder = false;
    dir.entryPieces([&](const QStringList& folders) {
        anyFolder = true;
        // Folder rows wait until a name that is not one, then go in together: the names
        // from folders[i - pending] up to the one at hand.
        size_t pending = 0;
        auto addPending = [&](size_t end) {
            rows.addAll(kFolderIcon, folders.data() + (end - pending), pending);
            pending = 0;
        };
        for (size_t i = 0; i < folders.size(); ++i) {
            const QString& name = folders[i];
            // Only the very first name may bring a back row of its own; a first name of
            // "." or ".." leaves it to the parent entry or to the closing rule.
            if (entry == 1 && !isDot(name) && !isDotDot(name)) {
                if (!isRoot(canonical)) {
                    rows.addBack(kAtEnd);
                    noBackRow = false;
                    entry = 2;
                }
            }
            if (isDot(name)) {
                addPending(i);
            } else if (isDotDot(name)) {
                addPending(i);
                rows.addBack(kAtEnd);
                noBackRow = false;
            } else {
                if (focusRow < 0 && !focus.isNull() && name == focus)
                    focusRow = listBox->count() + static_cast<int>(pending);
                ++pending;
            }
            ++entry;
        }
        addPending(folders.size());
    });
    if (!anyFolder) {
        rows.addBack(kAtEnd);
        noBackRow = false;
    }
    dir.setFilter(QDir::Files | QDir::Hidden);
    // The file rows, the most of them, point into the names without a text made for each.
    const bool placed =
        dir.entryPlaces([&rows](const TextBytes& names, const TextBytes::Piece* places,
                                size_t count) { rows.addAll(kFileIcon, names, places, count); });
    if (!placed)
        dir.entryPieces([&rows](const QStringList& files) {
            rows.addAll(kFileIcon, files.data(), files.size());
        });
    // Nothing more is read from the folder: its table of entries goes (the names stay, in
    // the rows).
    dir.dropSnapshot();

    currentDir = canonical;
    setFolderLine(currentDir);
    browsing->shown = stamp;
    if (noBackRow && !isRoot(currentDir) && currentDir.length() > 1) {
        rows.addBack(kAtTop);
        if (focusRow >= 0) ++focusRow;
    }
    // Back from a subfolder, the cursor is on the folder just left, as in any file browser.
    listBox->setCurrentItem(focusRow >= 0 ? focusRow : 0);
    return true;
}

bool ZFileSelectDialog::backToKeptParent() {
    if (!browsing || !browsing->parentRows || browsing->parentPath.isNull() ||
        browsing->parentPath != parentFolder(currentDir))
        return false;
    if (!QDir::unchangedSince(browsing->parentPath, browsing->parentStamp)) return false;
    listBox->putRows(std::move(browsing->parentRows));
    currentDir = browsing->parentPath;
    setFolderLine(currentDir);
    browsing->shown = browsing->parentStamp;
    browsing->dropParent();
    // The rows come back with the cursor on the row that was chosen: the folder just left.
    listBox->setCurrentItem(listBox->currentItem());
    return true;
}

void ZFileSelectDialog::listNearest(const QString& path, const QString& focus) {
    // The working folder ("") and the root end the walk up; the root comes last of all.
    QString dir = path;
    QString towards = focus;
    while (!fillList(dir, towards)) {
        if (isRoot(dir)) return;
        towards = lastPart(dir);
        dir = dir.isEmpty() ? QString("/") : parentFolder(dir);
    }
}

void ZFileSelectDialog::listFirst(const QString& path) {
    // The loop's guard is not there yet: a folder too large for the memory the program may
    // have would end every start. Given up, the listing leaves nothing held.
    try {
        listNearest(path);
        return;
    } catch (const std::bad_alloc&) {
    }
    platform::writeStandardStream(2,
                                  "ombrivane: out of memory listing the remembered folder; "
                                  "a smaller one is listed instead\n");
    noMemoryAtStart = true;
    const QString smaller[] = {isRoot(path) ? QString() : parentFolder(path), QDir::homeDirPath()};
    for (const QString& next : smaller) {
        if (next.isNull()) continue;
        try {
            listNearest(next, lastPart(path));
            if (!currentDir.isNull()) return;
        } catch (const std::bad_alloc&) {
        }
    }
}

void ZFileSelectDialog::show() {
    ZKbMainWidget::show();
    if (!noMemoryAtStart) return;
    noMemoryAtStart = false;
    tellUser(settings::kNoMemoryKey, QString(), systemReason(ENOMEM));
}

void ZFileSelectDialog::slotSelected(int row) {
    ZListBoxItem* item = listBox->item(row);
    // The list only reports rows it holds; a stray index chooses nothing.
    if (!item) return;
    // Rows come only from a listing that found its folder's canonical path; a path built
    // from no folder at all would lead from the root to something else.
    if (currentDir.isEmpty()) return;
    QString name = item->getSubItemText(kTextColumn, 0, false);
    const bool back = isDotDot(name);
    // What the row was listed as: a row that has since become something else (a file put
    // in a folder's place, a FIFO in a file's) is not handed on as what it no longer is.
    const IconId listedAs = item->pixmap().id();
    if (back && backToKeptParent()) return;
    QString path = currentDir + QString("/") + name;
    // Back in the parent, the cursor goes to the row that led here, else to this folder.
    const QString left = back && browsing && !browsing->parentPath.isNull() &&
                                 browsing->parentPath == parentFolder(currentDir)
                             ? browsing->enteredFrom
                             : lastPart(currentDir);
    const QFileInfo now(path);
    if (now.isDir() && listedAs == IconId::File) {
        tellCannotOpen(path, EISDIR);
    } else if (now.isDir()) {
        if (back) {
            if (!fillList(path, left)) tellCannotOpen(path, errno);
        } else if (!fillList(path, QString(), &name)) {
            tellCannotOpen(path, errno);
        }
    } else if (path.local8Bit().size() >= PATH_MAX) {
        // Too long to be looked at, so not known to be a file: a folder that cannot be
        // opened rather than something to hand to the player.
        tellCannotOpen(path, ENAMETOOLONG);
    } else if (back) {
        // The folder on show has gone: its back row leads to the nearest parent still there.
        listNearest(parentFolder(currentDir), left);
    } else if (!rowStillThere(path)) {
        // Gone since the listing (a card taken out, a file deleted): said as for a folder,
        // rather than handed to the player, which would only fail on it out of sight.
        tellCannotOpen(path, errno ? errno : ENOENT);
    } else if (listedAs == IconId::Folder) {
        tellCannotOpen(path, ENOTDIR);
    } else if (!now.isFile()) {
        // A FIFO or a device: the player would wait on it, or read what is not a file.
        tellCannotOpen(path, EINVAL);
    } else {
        playFile(QString(path));
    }
}

void ZFileSelectDialog::tellCannotOpen(const QString& path, int error) {
    tellUser(settings::kCannotOpenKey, path.isEmpty() ? QString(".") : path, systemReason(error));
}

void ZFileSelectDialog::chooseBackRow() {
    // Back rows stand near the top (the parent entry sorts among the first folders), so the
    // search ends early even in a long folder.
    for (int row = 0; row < listBox->count(); ++row)
        if (isDotDot(listBox->text(row))) {
            listBox->chooseRow(row);
            return;
        }
}
