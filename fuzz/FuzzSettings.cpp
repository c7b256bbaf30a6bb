// The settings store on arbitrary files. Input: the file's bytes, optionally followed by
// "\0\x01" GROUP "\0\x01" KEY "\0\x01" VALUE for one more write. For every input:
// - reading never fails, whatever the bytes;
// - every value read and written back leaves every value of the file reading the same;
// - a value written reads back the same, and changes no other value;
// - a write is refused exactly when the names break the store's rules, and a refused write
//   leaves the file byte for byte as it was;
// - the store that wrote and a fresh one agree, and no temporary file is left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QString.h"
#include "ZConfig.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& group, const std::string& key) {
    std::fprintf(stderr, "settings store: %s (group \"%s\", key \"%s\")\n", what, group.c_str(),
                 key.c_str());
    std::abort();
}

struct Scratch {
    std::string dir, file;
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/ombrivane-fuzz-ini-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        file = dir + "/ombrivane.ini";
    }
    ~Scratch() {
        unlink(file.c_str());
        unlink((dir + "/.ombrivane.ini.lock").c_str());
        rmdir(dir.c_str());
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

std::string readBytes(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

void writeBytes(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) std::abort();
    std::fclose(f);
}

std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.insert(e->d_name);
        closedir(d);
    }
    return out;
}

std::string trimBlanks(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

// Names worth asking for: a rough harvest of the group and key of each "...=" line, under the
// last "[...]" line before it. It need not agree with the store's own reading of the file; it
// only picks what to look at.
void harvest(const std::string& text, std::vector<std::pair<std::string, std::string>>* pairs) {
    std::string group;
    size_t start = 0;
    for (int taken = 0; start <= text.size() && taken < 16;) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = trimBlanks(text.substr(start, nl - start));
        if (start == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = line.substr(3);
        if (!line.empty() && line[0] == '[' && line.find(']') != std::string::npos) {
            group = trimBlanks(line.substr(1, line.find(']') - 1));
        } else if (line.find('=') != std::string::npos) {
            pairs->emplace_back(group, trimBlanks(line.substr(0, line.find('='))));
            ++taken;
        }
        start = nl + 1;
    }
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The naming rules of ZConfig::writeEntry, as its interface states them.
bool nameAllowed(const std::string& n, bool isGroup) {
    if (n.empty() || n.front() == ' ' || n.front() == '\t' || n.back() == ' ' || n.back() == '\t')
        return false;
    for (unsigned char c : n)
        if (isControl(c)) return false;
    if (isGroup) return n.find(']') == std::string::npos;
    return n.find('=') == std::string::npos && n.front() != '[' && n.front() != ';' &&
           n.front() != '#';
}

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

using Pair = std::pair<std::string, std::string>;
using Values = std::map<Pair, QString>;

Values readAll(ZConfig& store, const std::vector<Pair>& pairs, bool typed = false) {
    Values out;
    for (const Pair& p : pairs) {
        out[p] = store.readEntry(text(p.first), text(p.second), QString());
        if (!typed) continue;
        // Exercised for their own parsing; any answer is allowed for a random file.
        store.readBoolEntry(text(p.first), text(p.second), true);
        store.readNumEntry(text(p.first), text(p.second), -1);
    }
    return out;
}

bool same(const QString& a, const QString& b) {
    return a.isNull() == b.isNull() && a == b;
}

// Writes group/key = value through store and checks every pair against expected afterwards.
void writeAndCheck(ZConfig& store, const std::vector<Pair>& pairs, Values* expected, const Pair& at,
                   const QString& value) {
    const std::string& file = scratch().file;
    const std::string before = readBytes(file);
    const bool allowed =
        nameAllowed(text(at.first).utf8(), true) && nameAllowed(text(at.second).utf8(), false);
    const bool written = store.writeEntry(text(at.first), text(at.second), value);
    if (written != allowed)
        fail(allowed ? "a write with proper names failed" : "a write with bad names was made",
             at.first, at.second);
    if (!written) {
        if (readBytes(file) != before)
            fail("a refused write changed the file", at.first, at.second);
        return;
    }
    // The null text is stored as an empty value and comes back as the empty text.
    if (expected->count(at)) (*expected)[at] = value.isNull() ? QString("") : value;
    ZConfig fresh(text(file), false);
    const Values now = readAll(fresh, pairs);
    const Values again = readAll(store, pairs);
    for (const Pair& p : pairs) {
        if (!same(now.at(p), expected->at(p)))
            fail(p == at ? "a written value reads back differently"
                         : "a write changed another value",
                 p.first, p.second);
        if (!same(again.at(p), now.at(p)))
            fail("the writing store and a fresh one disagree", p.first, p.second);
    }
    if (fresh.readEntry(text(at.first), text(at.second), QString()) !=
        (value.isNull() ? QString("") : value))
        fail("a written value reads back differently", at.first, at.second);
    // Beside the file only the writers' lock file stays.
    if (namesIn(scratch().dir) != std::set<std::string>{"ombrivane.ini", ".ombrivane.ini.lock"})
        fail("a temporary file was left behind", at.first, at.second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    const std::string sep("\0\x01", 2);
    for (size_t start = 0;;) {
        size_t at = input.find(sep, start);
        parts.push_back(input.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos || parts.size() == 4) break;
        start = at + sep.size();
    }
    const std::string& fileText = parts[0];
    const std::string file = scratch().file;
    writeBytes(file, fileText);

    const Pair extra(parts.size() > 1 ? parts[1] : "FILESELECT",
                     parts.size() > 2 ? parts[2] : "LASTDIR");
    std::vector<Pair> pairs = {{"FILESELECT", "LASTDIR"},
                               {"HiSpeedMode", "Enabled"},
                               {"LANGUAGE", "EXIT"},
                               {"", "LASTDIR"},
                               extra};
    harvest(fileText, &pairs);
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

    ZConfig store(text(file), true);
    Values expected = readAll(store, pairs, true);

    // Read and written back: nothing that the file says may change.
    int writesBack = 0;
    for (const Pair& p : pairs) {
        const QString value = expected.at(p);
        if (value.isNull() || ++writesBack > 4) continue;
        writeAndCheck(store, pairs, &expected, p, value);
    }

    const QString value = parts.size() > 3 ? text(parts[3]) : QString("/media/card");
    writeAndCheck(store, pairs, &expected, extra, value);
    return 0;
}
