#include "ZConfig.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ZConfigTesting.h"

namespace {

std::function<bool(const char*)>& faultHook() {
    static std::function<bool(const char*)> hook;
    return hook;
}

bool stageAllowed(const char* stage) {
    const auto& hook = faultHook();
    return !hook || hook(stage);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// ---- The text of the file ----

enum class LineKind { Other, Group, Entry };

struct LineInfo {
    LineKind kind = LineKind::Other;
    std::string_view name;   // group name or key
    std::string_view value;  // the raw value text of an entry, blanks trimmed
};

// One line without its line feed; a carriage return before it and a byte-order mark at the
// very start of the file are not part of the line's meaning.
LineInfo classify(std::string_view line, bool first) {
    if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view t = trim(line);
    LineInfo info;
    if (t.empty() || t.front() == ';' || t.front() == '#') return info;
    if (t.front() == '[') {
        size_t close = t.find(']');
        if (close == std::string_view::npos) return info;
        info.kind = LineKind::Group;
        info.name = trim(t.substr(1, close - 1));
        return info;
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return info;
    info.name = trim(t.substr(0, eq));
    if (info.name.empty()) return info;
    info.kind = LineKind::Entry;
    info.value = trim(t.substr(eq + 1));
    return info;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value meant by the raw text of an entry.
std::string decodeValue(std::string_view raw) {
    if (raw.empty() || raw.front() != '"') return std::string(raw);
    std::string out;
    for (size_t i = 1; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '"') {
            // Text after the closing quote means this was never a quoted value.
            return i + 1 == raw.size() ? out : std::string(raw);
        }
        if (c != '\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        char e = raw[++i];
        switch (e) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x':
                if (i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 && hexDigit(raw[i + 2]) >= 0) {
                    out += static_cast<char>(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2]));
                    i += 2;
                    break;
                }
                [[fallthrough]];
            default:  // an unknown escape is kept as written
                out += '\\';
                out += e;
        }
    }
    return std::string(raw);  // no closing quote
}

std::string encodeValue(const std::string& v) {
    bool quote = !v.empty() && (isBlank(v.front()) || isBlank(v.back()) || v.front() == '"');
    for (char c : v) quote = quote || isControl(c);
    if (!quote) return v;
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : v) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (isControl(c)) {
                    unsigned char b = static_cast<unsigned char>(c);
                    out += "\\x";
                    out += hex[b >> 4];
                    out += hex[b & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

bool validName(const std::string& n, bool isGroup) {
    if (n.empty() || isBlank(n.front()) || isBlank(n.back())) return false;
    for (char c : n)
        if (isControl(c)) return false;
    if (isGroup) return n.find(']') == std::string::npos;
    return n.find('=') == std::string::npos && n.front() != '[' && n.front() != ';' &&
           n.front() != '#';
}

std::string entryLine(const std::string& key, const std::string& encoded) {
    return encoded.empty() ? key + " =" : key + " = " + encoded;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

template <typename Entries>
void parseInto(std::string_view text, Entries* entries) {
    entries->clear();
    std::string group;
    bool first = true;
    for (std::string_view line : splitLines(text)) {
        LineInfo info = classify(line, first);
        first = false;
        if (info.kind == LineKind::Group) {
            group = std::string(info.name);
        } else if (info.kind == LineKind::Entry) {
            // emplace keeps the first occurrence of a key.
            entries->emplace(std::make_pair(group, std::string(info.name)),
                             decodeValue(info.value));
        }
    }
}

// The file's text with group/key set to the encoded value and every other line as it was.
std::string applyChange(std::string_view text, const std::string& group, const std::string& key,
                        const std::string& encoded) {
    std::vector<std::string> lines;
    for (std::string_view l : splitLines(text)) lines.emplace_back(l);
    std::string current;
    bool first = true;
    size_t insertAt = std::string::npos;  // after the last entry of the group's last section
    bool done = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        LineInfo info = classify(lines[i], first);
        first = false;
        if (info.kind == LineKind::Group) {
            current = std::string(info.name);
            if (current == group) insertAt = i + 1;
        } else if (info.kind == LineKind::Entry && current == group) {
            if (info.name == key) {
                bool cr = !lines[i].empty() && lines[i].back() == '\r';
                lines[i] = entryLine(key, encoded) + (cr ? "\r" : "");
                done = true;
            } else {
                insertAt = i + 1;
            }
        }
    }
    if (!done && insertAt != std::string::npos) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     entryLine(key, encoded));
    } else if (!done) {
        std::string_view last = lines.empty() ? std::string_view() : lines.back();
        if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
        if (!lines.empty() && !trim(last).empty()) lines.emplace_back();  // sets the group apart
        lines.push_back("[" + group + "]");
        lines.push_back(entryLine(key, encoded));
    }
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// ---- The file on disk ----

bool readAll(int fd, std::string* out) {
    out->clear();
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out->append(buf, static_cast<size_t>(n));
    }
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Closes a descriptor when the scope ends, whichever way it ends.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Removes a temporary file on every path except success.
struct TempFile {
    int dirFd;
    std::string name;
    bool keep = false;
    ~TempFile() {
        if (!name.empty() && !keep) unlinkat(dirFd, name.c_str(), 0);
    }
};

// A fresh temporary file beside base, created with the usual umask-governed mode.
int createTemp(int dirFd, const std::string& base, std::string* name) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = "." + base + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        int fd = openat(dirFd, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) name->clear();
            return fd;
        }
    }
    name->clear();
    return -1;
}

// Removes the temporary files of writers that died before renaming them (killed, or the
// power went). Safe under the directory lock: every live writer holds it from creating its
// temporary file to renaming it.
void removeStaleTemps(int dirFd, const std::string& base) {
    int scan = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0) return;
    DIR* dir = fdopendir(scan);
    if (!dir) {
        close(scan);
        return;
    }
    const std::string prefix = "." + base + ".tmp-";
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
            unlinkat(dirFd, e->d_name, 0);
    }
    closedir(dir);
}

}  // namespace

void zconfigSetFaultHook(std::function<bool(const char* stage)> hook) {
    faultHook() = std::move(hook);
}

bool ZConfig::Stamp::operator==(const Stamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtimeSec == o.mtimeSec && mtimeNsec == o.mtimeNsec;
}

namespace {
template <typename Stamp>
Stamp stampOf(const struct stat& st) {
    Stamp s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = static_cast<unsigned long long>(st.st_size);
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = st.st_mtim.tv_nsec;
    return s;
}
}  // namespace

ZConfig::ZConfig(const QString& file, bool writable) : path(file.local8Bit()), writable(writable) {}

void ZConfig::refresh() {
    struct stat st;
    Stamp now;
    if (stat(path.c_str(), &st) == 0) now = stampOf<Stamp>(st);
    if (loaded && now == stamp) return;
    loaded = true;
    stamp = Stamp();
    entries.clear();
    // Non-blocking, so a pipe put in the file's place cannot hang the reader.
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    std::string text;
    if (fd.fd < 0 || fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || !readAll(fd.fd, &text))
        return;
    stamp = stampOf<Stamp>(st);
    parseInto(text, &entries);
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
    std::string group = groupText.utf8(), key = keyText.utf8();
    if (!writable || !validName(group, true) || !validName(key, false)) return false;

    // Write through a symbolic link to the file it names, rather than replacing the link.
    std::string target = path;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(path.c_str(), nullptr);
        if (!real) return false;
        target = real;
        std::free(real);
    }
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) return false;

    // The directory's lock serialises every writer of files in it, including a file that does
    // not exist yet; it is released when the descriptor closes.
    Fd dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.fd < 0) return false;
    int rc;
    while ((rc = flock(dirFd.fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0) return false;

    // The change applies to the file as it is now, not as it was when this store last read it.
    std::string old;
    bool existed = false;
    {
        Fd in(openat(dirFd.fd, base.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (in.fd < 0 && errno != ENOENT) return false;
        if (in.fd >= 0) {
            if (fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || !readAll(in.fd, &old))
                return false;
            // A file its owner made read-only stays as it is.
            if (faccessat(dirFd.fd, base.c_str(), W_OK, AT_EACCESS) != 0) return false;
            existed = true;
        }
    }
    std::string text = applyChange(old, group, key, encodeValue(value));
    if (existed && text == old) {
        stamp = stampOf<Stamp>(st);
        loaded = true;
        parseInto(text, &entries);
        return true;
    }

    removeStaleTemps(dirFd.fd, base);
    TempFile temp{dirFd.fd, {}};
    Fd out(createTemp(dirFd.fd, base, &temp.name));
    if (out.fd < 0) return false;
    if (existed) {
        // Keep the owner and mode of the file being replaced; either may fail harmlessly.
        if (fchmod(out.fd, st.st_mode & 07777) != 0 || fchown(out.fd, st.st_uid, st.st_gid) != 0) {
        }
    }
    if (!stageAllowed("temp-created")) return false;
    if (!writeAll(out.fd, text) || fsync(out.fd) != 0) return false;
    if (!stageAllowed("temp-synced")) return false;
    if (renameat(dirFd.fd, temp.name.c_str(), dirFd.fd, base.c_str()) != 0) return false;
    temp.keep = true;

    struct stat written;
    if (fstat(out.fd, &written) == 0) {
        stamp = stampOf<Stamp>(written);
        loaded = true;
        parseInto(text, &entries);
    } else {
        loaded = false;
    }
    return fsync(dirFd.fd) == 0;
}
