// The settings store: the text layer (IniText) read through and written by the file layer
// (AtomicFile), with the entries of the versions last read kept to answer reads.
#include "ZConfig.h"

#include <cerrno>

#include "StandardStreams.h"
#include "UserDirs.h"
#include "VisibleText.h"

ZConfig::ZConfig(const QString& file, bool writable)
    : shipped(file), writable(writable), writeShipped(true), lastWritten(&shipped) {}

ZConfig::ZConfig(const QString& file, const QString& userFile, bool writeShipped)
    : shipped(file),
      user(userFile.isEmpty() ? nullptr : new Layer(userFile)),
      writable(true),
      writeShipped(writeShipped || !user),
      lastWritten(&shipped) {
    if (user) user->ownFolder = true;
}

namespace {

// The folder of a file's path, "" for a bare name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash ? slash : 1);
}

}  // namespace

bool ZConfig::folderRefused(Layer& layer) {
    if (!layer.ownFolder) return false;
    const std::string folder = folderOf(layer.path.local8Bit());
    const std::string why = folder.empty() ? std::string() : userdirs::whyNotOwnFolder(folder);
    if (why.empty()) return false;
    if (!layer.toldRefused) {
        layer.toldRefused = true;
        platform::writeStandardStream(
            2, "ombrivane: not using the settings in " + platform::escapeControls(why) + "\n");
    }
    return true;
}

QString ZConfig::lastWrittenFile() const {
    return lastWritten->path;
}

void ZConfig::refresh(Layer& layer) {
    // Entries kept are those of a version read through a folder checked just before: the
    // same version on disk needs no new check, since nothing is read from it again.
    if (layer.loaded && layer.file.stamp() == layer.stamp) return;
    // A folder another user planted, or a link in the folder's place, is not read through.
    if (folderRefused(layer)) {
        layer.loaded = false;
        layer.entries = ini::Entries();
        return;
    }
    layer.loaded = true;
    std::string text;
    if (layer.file.read(&text, &layer.stamp)) {
        layer.entries = ini::parse(text);
        return;
    }
    layer.entries = ini::Entries();
    if (errno == EFBIG && !layer.toldTooLarge) {
        layer.toldTooLarge = true;
        platform::writeStandardStream(
            2, "ombrivane: " + platform::escapeControls(layer.path.local8Bit()) +
                   " is larger than " + std::to_string(kAtomicFileMaxBytes / 1024) +
                   " KiB: it is no settings file, so it is neither read nor written\n");
    }
}

const std::string* ZConfig::lookup(const QString& group, const QString& key) {
    const auto name = std::make_pair(group.utf8(), key.utf8());
    for (Layer* layer : {user.get(), &shipped}) {
        if (!layer) continue;
        refresh(*layer);
        auto it = layer->entries.find(name);
        if (it != layer->entries.end()) return &it->second;
    }
    return nullptr;
}

QString ZConfig::readEntry(const QString& group, const QString& key, const QString& def) {
    const std::string* v = lookup(group, key);
    return v ? QString::fromUtf8(v->data(), static_cast<int>(v->size())) : def;
}

bool ZConfig::readBoolEntry(const QString& group, const QString& key, bool def) {
    const std::string* v = lookup(group, key);
    if (!v) return def;
    QString t = QString::fromUtf8(v->data(), static_cast<int>(v->size())).stripWhiteSpace().lower();
    if (t == QString("true") || t == QString("1")) return true;
    if (t == QString("false") || t == QString("0")) return false;
    return def;
}

int ZConfig::readNumEntry(const QString& group, const QString& key, int def) {
    const std::string* v = lookup(group, key);
    if (!v) return def;
    bool ok = false;
    int n = QString::fromUtf8(v->data(), static_cast<int>(v->size())).toInt(&ok);
    return ok ? n : def;
}

bool ZConfig::writeEntry(const QString& group, const QString& key, const QString& value) {
    return store(group, key, value.utf8());
}

bool ZConfig::writeEntry(const QString& group, const QString& key, bool value) {
    return store(group, key, value ? "true" : "false");
}

bool ZConfig::writeEntry(const QString& group, const QString& key, const char* value) {
    return store(group, key, QString(value).utf8());
}

bool ZConfig::writeEntry(const QString& group, const QString& key, int value) {
    return store(group, key, std::to_string(value));
}

bool ZConfig::storeIn(Layer& layer, const std::string& group, const std::string& key,
                      const std::string& value) {
    std::string text;
    FileStamp written;
    const bool durable = layer.file.replace(
        [&](const std::string& current) {
            text = ini::setValue(current, group, key, value);
            return text;
        },
        &written);
    const int error = errno;
    // What is on disk now is known without reading it back.
    if (written.exists) {
        layer.stamp = written;
        layer.loaded = true;
        layer.entries = ini::parse(text);
    } else if (durable) {
        layer.loaded = false;
    }
    errno = error;
    return durable;
}

bool ZConfig::store(const QString& groupText, const QString& keyText, const std::string& value) {
    const std::string group = groupText.utf8(), key = keyText.utf8();
    if (!writable || !ini::validGroup(group) || !ini::validKey(key)) {
        errno = writable ? EINVAL : EROFS;
        return false;
    }
    // A key the user's file holds is changed there: written to the shipped file, it would
    // still read as the user's old value.
    bool toUser = !writeShipped;
    if (user && !toUser) {
        refresh(*user);
        toUser = user->entries.count(std::make_pair(group, key)) > 0;
    }
    if (!toUser) {
        lastWritten = &shipped;
        if (storeIn(shipped, group, key, value)) return true;
        // A full disk or a lock held too long would be the same for the user's file, and the
        // change would then live in two places: only a file that is not the user's to replace
        // gives way to the user's own.
        if (!user || !notTheWritersToReplace(errno)) return false;
    }
    lastWritten = user.get();
    const std::string folder = folderOf(user->path.local8Bit());
    if (folder.size() > 1 && !userdirs::makePrivateFolders(folder)) return false;
    if (folderRefused(*user)) {
        errno = EPERM;
        return false;
    }
    return storeIn(*user, group, key, value);
}
