// The settings store: the text layer (IniText) read through and written by the file layer
// (AtomicFile), with the entries of the version last read kept to answer reads.
#include "ZConfig.h"

#include <cerrno>

ZConfig::ZConfig(const QString& file, bool writable) : file(file.local8Bit()), writable(writable) {}

void ZConfig::refresh() {
    if (loaded && file.stamp() == stamp) return;
    loaded = true;
    std::string text;
    entries = file.read(&text, &stamp) ? ini::parse(text) : ini::Entries();
}

const std::string* ZConfig::lookup(const QString& group, const QString& key) {
    refresh();
    auto it = entries.find(std::make_pair(group.utf8(), key.utf8()));
    return it == entries.end() ? nullptr : &it->second;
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

bool ZConfig::store(const QString& groupText, const QString& keyText, const std::string& value) {
    const std::string group = groupText.utf8(), key = keyText.utf8();
    if (!writable || !ini::validGroup(group) || !ini::validKey(key)) {
        errno = writable ? EINVAL : EROFS;
        return false;
    }
    std::string text;
    FileStamp written;
    const bool durable = file.replace(
        [&](const std::string& current) {
            text = ini::setValue(current, group, key, value);
            return text;
        },
        &written);
    const int error = errno;
    // What is on disk now is known without reading it back.
    if (written.exists) {
        stamp = written;
        loaded = true;
        entries = ini::parse(text);
    } else if (durable) {
        loaded = false;
    }
    errno = error;
    return durable;
}
