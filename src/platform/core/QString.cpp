#include "QString.h"

#include <langinfo.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Unicode.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // an undecodable byte b is kept as U+DC00 + b

bool isEscape(char16_t u) {
    return u >= 0xDC80 && u <= 0xDCFF;
}

size_t lengthOf(const char* s, int len) {
    if (!s) return 0;
    return len < 0 ? std::strlen(s) : static_cast<size_t>(len);
}

bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset) return true;
    // The C locale reports plain ASCII; its names are best read as UTF-8.
    return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0 ||
           std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
}

}  // namespace

bool QChar::isSpace() const {
    return uc == ' ' || uc == '\t' || uc == '\n' || uc == '\r' || uc == '\v' || uc == '\f' ||
           uc == 0xA0;
}

QString::Data* QString::allocate(size_t size) {
    size_t bytes = offsetof(Data, chars) + (size + 1) * sizeof(char16_t);
    Data* d = static_cast<Data*>(std::malloc(bytes));
    if (!d) throw std::bad_alloc();
    d->ref = 1;
    d->size = static_cast<uint32_t>(size);
    d->chars[size] = 0;
    return d;
}

void QString::release(Data* d) noexcept {
    if (d && --d->ref == 0) std::free(d);
}

QString::QString(const char* latin1) : d(nullptr) {
    if (latin1) *this = fromLatin1(latin1);
}

QString::QString(QChar c) : d(allocate(1)) {
    d->chars[0] = c.unicode();
}

QString::QString(const QString& other) noexcept : d(other.d) {
    if (d) ++d->ref;
}

QString& QString::operator=(const QString& other) noexcept {
    if (other.d) ++other.d->ref;
    release(d);
    d = other.d;
    return *this;
}

QString& QString::operator=(QString&& other) noexcept {
    if (this != &other) {
        release(d);
        d = other.d;
        other.d = nullptr;
    }
    return *this;
}

QString::~QString() {
    release(d);
}

void QString::detach() {
    if (d && d->ref > 1) {
        Data* copy = allocate(d->size);
        std::memcpy(copy->chars, d->chars, d->size * sizeof(char16_t));
        --d->ref;
        d = copy;
    }
}

QString QString::fromUtf16(const char16_t* s, size_t len) {
    Data* d = allocate(len);
    if (len) std::memcpy(d->chars, s, len * sizeof(char16_t));
    return QString(d);
}

QString QString::fromLatin1(const char* s, int len) {
    if (!s) return QString();
    size_t n = lengthOf(s, len);
    Data* d = allocate(n);
    for (size_t i = 0; i < n; ++i) d->chars[i] = static_cast<unsigned char>(s[i]);
    return QString(d);
}

QString QString::fromUtf8(const char* s, int len) {
    if (!s) return QString();
    size_t n = lengthOf(s, len);
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    // A UTF-8 text never needs more code units than it has bytes.
    Data* d = allocate(n);
    size_t out = 0;
    for (size_t i = 0; i < n;) {
        char32_t cp;
        size_t used = unicode::decodeUtf8(u, n, i, &cp);
        if (used == 0) {
            d->chars[out++] = static_cast<char16_t>(kEscapeBase + u[i]);
            ++i;
            continue;
        }
        i += used;
        if (cp >= 0x10000) {
            d->chars[out++] = unicode::highSurrogate(cp);
            d->chars[out++] = unicode::lowSurrogate(cp);
        } else {
            d->chars[out++] = static_cast<char16_t>(cp);
        }
    }
    d->size = static_cast<uint32_t>(out);
    d->chars[out] = 0;
    return QString(d);
}

QString QString::fromLocal8Bit(const char* s, int len) {
    return localeIsUtf8() ? fromUtf8(s, len) : fromLatin1(s, len);
}

std::string QString::latin1() const {
    std::string out;
    int n = length();
    out.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        char16_t u = d->chars[i];
        out[static_cast<size_t>(i)] = u < 0x100     ? static_cast<char>(u)
                                      : isEscape(u) ? static_cast<char>(u & 0xFF)
                                                    : '?';
    }
    return out;
}

std::string QString::utf8() const {
    std::string out;
    const size_t n = static_cast<size_t>(length());
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        // The decoder makes high surrogates only as the first half of a pair, so the low
        // half that follows is never a kept byte, even where it falls in U+DC80..U+DCFF.
        char32_t u = unicode::nextCodePoint(d->chars, n, &i);
        if (isEscape(static_cast<char16_t>(u))) {
            out += static_cast<char>(u & 0xFF);
            continue;
        }
        unicode::appendUtf8(unicode::isSurrogate(u) ? unicode::kReplacement : u, &out);
    }
    return out;
}

std::string QString::local8Bit() const {
    return localeIsUtf8() ? utf8() : latin1();
}

QChar QString::at(int i) const {
    if (i < 0 || i >= length()) return QChar();
    return QChar(d->chars[i]);
}

const char16_t* QString::unicode() const {
    static const char16_t empty[1] = {0};
    return d ? d->chars : empty;
}

int QString::find(const QString& s, int index) const {
    int n = length(), m = s.length();
    if (index < 0) index = 0;
    if (m == 0) return index <= n ? index : -1;
    const char16_t* hay = unicode();
    const char16_t* needle = s.unicode();
    for (int i = index; i + m <= n; ++i) {
        if (hay[i] == needle[0] && std::memcmp(hay + i, needle, m * sizeof(char16_t)) == 0)
            return i;
    }
    return -1;
}

int QString::find(QChar c, int index) const {
    int n = length();
    for (int i = index < 0 ? 0 : index; i < n; ++i)
        if (d->chars[i] == c.unicode()) return i;
    return -1;
}

int QString::findRev(QChar c, int index) const {
    int n = length();
    if (index < 0 || index >= n) index = n - 1;
    for (int i = index; i >= 0; --i)
        if (d->chars[i] == c.unicode()) return i;
    return -1;
}

QString QString::mid(int index, int n) const {
    int len = length();
    if (isNull() || index >= len) return isNull() ? QString() : fromUtf16(nullptr, 0);
    if (index < 0) index = 0;
    if (n < 0 || n > len - index) n = len - index;
    if (index == 0 && n == len) return *this;
    return fromUtf16(d->chars + index, static_cast<size_t>(n));
}

QString QString::left(int n) const {
    return mid(0, n < 0 ? length() : n);
}

QString QString::stripWhiteSpace() const {
    int b = 0, e = length();
    while (b < e && at(b).isSpace()) ++b;
    while (e > b && at(e - 1).isSpace()) --e;
    return mid(b, e - b);
}

QString QString::lower() const {
    QString r = *this;
    r.detach();
    for (int i = 0; i < r.length(); ++i)
        if (r.d->chars[i] >= 'A' && r.d->chars[i] <= 'Z') r.d->chars[i] += 'a' - 'A';
    return r;
}

QString QString::arg(const QString& a) const {
    // Find the lowest marker number present, then replace each of its occurrences.
    int n = length();
    char16_t lowest = 0;
    for (int i = 0; i + 1 < n; ++i) {
        char16_t c = d->chars[i + 1];
        if (d->chars[i] == '%' && c >= '1' && c <= '9' && (lowest == 0 || c < lowest)) lowest = c;
    }
    if (lowest == 0) return *this;
    QString out = fromUtf16(nullptr, 0);
    int start = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (d->chars[i] == '%' && d->chars[i + 1] == lowest) {
            out.append(mid(start, i - start)).append(a);
            start = i + 2;
            ++i;
        }
    }
    return out.append(mid(start));
}

QString QString::arg(const QString& a1, const QString& a2) const {
    int n = length();
    QString out = fromUtf16(nullptr, 0);
    int start = 0;
    for (int i = 0; i + 1 < n; ++i) {
        char16_t c = d->chars[i + 1];
        if (d->chars[i] == '%' && (c == '1' || c == '2')) {
            out.append(mid(start, i - start)).append(c == '1' ? a1 : a2);
            start = i + 2;
            ++i;
        }
    }
    return out.append(mid(start));
}

QString QString::arg(long a) const {
    return arg(number(a));
}

QString QString::number(long n) {
    char buf[32];
    int len = std::snprintf(buf, sizeof buf, "%ld", n);
    return fromLatin1(buf, len);
}

int QString::toInt(bool* ok) const {
    std::string s = latin1();
    const char* p = s.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(p, &end, 10);
    bool good = end != p && errno == 0 && s.size() == std::strlen(s.c_str());
    if (good) {
        while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
        good = *end == 0;
    }
    if (good && (v < INT32_MIN || v > INT32_MAX)) good = false;
    if (ok) *ok = good;
    return good ? static_cast<int>(v) : 0;
}

QString& QString::append(const QString& s) {
    if (s.isNull()) {
        if (isNull()) *this = fromUtf16(nullptr, 0);
        return *this;
    }
    if (isNull() || isEmpty()) {
        *this = s;
        return *this;
    }
    size_t n = d->size, m = s.d->size;
    Data* nd = allocate(n + m);
    std::memcpy(nd->chars, d->chars, n * sizeof(char16_t));
    std::memcpy(nd->chars + n, s.d->chars, m * sizeof(char16_t));
    release(d);
    d = nd;
    return *this;
}

int QString::compare(const QString& other) const {
    int n = length(), m = other.length();
    const char16_t* a = unicode();
    const char16_t* b = other.unicode();
    int k = n < m ? n : m;
    for (int i = 0; i < k; ++i) {
        if (a[i] != b[i])
            return unicode::codePointOrder(a[i]) < unicode::codePointOrder(b[i]) ? -1 : 1;
    }
    return n < m ? -1 : n > m ? 1 : 0;
}

bool operator==(const QString& a, const QString& b) {
    if (a.d == b.d) return true;
    int n = a.length();
    return n == b.length() && std::memcmp(a.unicode(), b.unicode(), n * sizeof(char16_t)) == 0;
}

QString operator+(const QString& a, const QString& b) {
    QString r = a;
    r.append(b);
    return r;
}
