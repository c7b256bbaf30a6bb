// MediaInfo::parseLine on arbitrary pieces of output. The input's first byte picks how the
// rest becomes text (Latin-1, or UTF-8 so that characters beyond Latin-1 occur too); the rest
// is cut after each line feed, as fgets would, and every piece is parsed in turn. After each
// piece the six fields must be what the key table says, worked out here independently: no
// field moves unless its key is the first of the table found in the piece, a number moves
// only when the piece starts with its key and "=" and a number follows, a text field becomes
// the word after "KEY=" (at most 79 bytes, no blank) or empty text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MediaInfo.h"
#include "QString.h"

namespace {

struct Fields {
    int width, height, bitrate;
    QString length, fps, demuxer;
};

Fields fieldsOf(const MediaInfo& m) {
    return {m.width(), m.height(), m.bitrate(), m.length(), m.fps(), m.demuxer()};
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "parseLine: %s\n", what);
    std::abort();
}

// White space as sscanf sees it in the C locale.
bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool containsKey(const QString& line, const char* key) {
    const char16_t* u = line.unicode();
    const std::string k(key);
    const size_t n = static_cast<size_t>(line.length());
    for (size_t at = 0; at + k.size() <= n; ++at) {
        size_t i = 0;
        while (i < k.size() && u[at + i] == static_cast<char16_t>(k[i])) ++i;
        if (i == k.size()) return true;
    }
    return false;
}

// The bytes after "KEY=" when the C string form of the line starts with it, else null.
const char* afterKey(const std::string& cLine, const char* key) {
    const std::string prefix = std::string(key) + "=";
    if (cLine.compare(0, prefix.size(), prefix) != 0) return nullptr;
    return cLine.c_str() + prefix.size();
}

// The number a %d scan takes from p; false when none. *exact is false on overflow, where the
// stored value is whatever the C library makes of it.
bool expectedNumber(const char* p, long long* value, bool* exact) {
    while (*p && isCSpace(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    long long v = 0;
    *exact = true;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 1LL << 40) *exact = false, v = 1LL << 40;
    }
    v = negative ? -v : v;
    if (v < INT32_MIN || v > INT32_MAX) *exact = false;
    *value = v;
    return true;
}

QString expectedWord(const char* p) {
    while (*p && isCSpace(*p)) ++p;
    std::string word;
    while (*p && !isCSpace(*p) && word.size() < 79) word += *p++;
    return QString::fromLatin1(word.c_str(), static_cast<int>(word.size()));
}

void checkPiece(const Fields& before, const QString& line, const Fields& after) {
    struct Key {
        const char* name;
        int Fields::*number;
        QString Fields::*text;
    };
    static const Key keys[] = {
        {"ID_DEMUXER", nullptr, &Fields::demuxer},
        {"ID_VIDEO_BITRATE", &Fields::bitrate, nullptr},
        {"ID_VIDEO_WIDTH", &Fields::width, nullptr},
        {"ID_VIDEO_HEIGHT", &Fields::height, nullptr},
        {"ID_LENGTH", nullptr, &Fields::length},
        {"ID_VIDEO_FPS", nullptr, &Fields::fps},
    };
    const Key* hit = nullptr;
    for (const Key& k : keys) {
        if (containsKey(line, k.name)) {
            hit = &k;
            break;
        }
    }
    // What the scan sees: the Latin-1 form up to its first zero byte.
    const std::string cLine = line.latin1().c_str();
    for (const Key& k : keys) {
        if (k.number) {
            const int was = before.*k.number, now = after.*k.number;
            if (&k != hit) {
                if (now != was) fail("a number field moved though its key was not the one found");
                continue;
            }
            const char* value = afterKey(cLine, k.name);
            long long n = 0;
            bool exact = true;
            if (!value || !expectedNumber(value, &n, &exact)) {
                if (now != was) fail("a number field moved without its key and a number");
            } else if (exact && now != n) {
                fail("a number field does not hold the number after its key");
            }
        } else {
            const QString& was = before.*k.text;
            const QString& now = after.*k.text;
            if (&k != hit) {
                if (now != was || now.isNull() != was.isNull())
                    fail("a text field moved though its key was not the one found");
                continue;
            }
            const char* value = afterKey(cLine, k.name);
            const QString want = value ? expectedWord(value) : QString("");
            if (now.isNull() || now != want) fail("a text field is not the word after its key");
        }
    }
}

const MediaInfo& startState() {
    // A probe that cannot run gives the construction values; then every field gets a value
    // of its own, so that a field reset to its default shows up as a change.
    static MediaInfo* base = [] {
        auto* m = new MediaInfo(QString("/nonexistent/fuzz-media"), QString("/nonexistent/player"));
        for (const char* line :
             {"ID_VIDEO_WIDTH=11\n", "ID_VIDEO_HEIGHT=22\n", "ID_VIDEO_BITRATE=33\n",
              "ID_LENGTH=4.5\n", "ID_VIDEO_FPS=6.7\n", "ID_DEMUXER=mkv\n"})
            m->parseLine(QString(line));
        if (m->width() != 11 || m->height() != 22 || m->bitrate() != 33 ||
            m->length() != QString("4.5") || m->fps() != QString("6.7") ||
            m->demuxer() != QString("mkv"))
            fail("the start lines did not set the fields");
        return m;
    }();
    return *base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool utf8 = data[0] & 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;
    MediaInfo info = startState();
    size_t start = 0;
    while (start < n) {
        size_t end = start;
        while (end < n && text[end] != '\n') ++end;
        if (end < n) ++end;  // the line feed stays with its piece
        const int len = static_cast<int>(end - start);
        const QString line =
            utf8 ? QString::fromUtf8(text + start, len) : QString::fromLatin1(text + start, len);
        const Fields before = fieldsOf(info);
        info.parseLine(line);
        checkPiece(before, line, fieldsOf(info));
        start = end;
    }
    return 0;
}
