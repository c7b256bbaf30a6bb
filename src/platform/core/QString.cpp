// QString: shared UTF-16 text and its conversions to and from 8-bit encodings.
#include "QString.h"

#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "Unicode.h"

namespace {

// Stores text in counted blocks, either as UTF-16 units or as a slice of bytes shared with a
// TextBytes. A form of 0 means units; otherwise form holds the byte count above kFormShift and the
// encoding flags below it, and start is the slice's offset. TextBytes collects bytes and hands out
// such slices without copying them. Methods that need units call decode(), which replaces the
// slice with a block of units, while lengths, comparisons and encoders work from the bytes where
// the flags allow it.
constexpr char16_t kEscapeBase = 0xDC00;  // an undecodable byte b is kept as U+DC00 + b

// Only bytes from 0x80 up can fail to decode, so kept bytes fill just this range: 0xE9 becomes
// U+DCE9.
bool isEscape(char16_t u) {
    return u >= 0xDC80 && u <= 0xDCFF;
}

// A negative len means that s ends with a NUL; a null s counts as empty whatever len says.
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
    // One unit more than size is reserved for the closing zero. The other units are left unset for
    // the caller to fill, and the caller owns the single reference.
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

// A null pointer leaves the text null, while "" gets a block of size 0, so the two stay
// distinguishable.
QString::QString(const char* latin1) : d(nullptr) {
    if (latin1) *this = fromLatin1(latin1);
}

QString::QString(QChar c) : d(allocate(1)) {
    d->chars[0] = c.unicode();
}

QString::QString(const QString& other) noexcept : d(other.d), start(other.start), form(other.form) {
    if (d) ++d->ref;
}

QString& QString::operator=(const QString& other) noexcept {
    // Counting up before the release keeps the block alive when both sides share it,
    // self-assignment included.
    if (other.d) ++other.d->ref;
    release(d);
    d = other.d;
    start = other.start;
    form = other.form;
    return *this;
}

QString& QString::operator=(QString&& other) noexcept {
    if (this != &other) {
        release(d);
        d = other.d;
        start = other.start;
        form = other.form;
        other.d = nullptr;
        // With its block gone the source must not go on describing bytes, so its form is cleared
        // too.
        other.form = 0;
    }
    return *this;
}

QString::~QString() {
    release(d);
}

void QString::detach() {
    decode();
    // A text just decoded already has a block of its own; only units shared with another text are
    // copied here.
    if (d && d->ref > 1) {
        Data* copy = allocate(d->size);
        std::memcpy(copy->chars, d->chars, d->size * sizeof(char16_t));
        --d->ref;
        d = copy;
    }
}

// Runs on const texts, as decoding changes the storage and not the text. Pointers taken from
// bytes() before the call must not be used after it.
void QString::decodeBytes() const {
    QString units = (form & kLatin1) ? fromLatin1(bytes(), static_cast<int>(byteCount()))
                                     : fromUtf8(bytes(), static_cast<int>(byteCount()));
    // The old block is let go only once the units exist, because they are read from it and it may
    // be freed here. Clearing units.d then hands its reference over to this text.
    release(d);
    d = units.d;
    units.d = nullptr;
    start = 0;
    form = 0;
}

int QString::bytesLength() const {
    const size_t n = byteCount();
    // In ASCII and Latin-1 each byte is one code unit.
    if (form & (kAscii | kLatin1)) return static_cast<int>(n);
    if (form & kProper) {
        // Proper UTF-8: one code unit per sequence, two for one of four bytes.
        const unsigned char* u = reinterpret_cast<const unsigned char*>(bytes());
        size_t units = 0;
        // Lead bytes count one and continuation bytes none, with one more for a lead of 0xF0 or
        // above: C3 A9 gives 1, F0 9F 98 80 gives 2, the surrogate pair.
        for (size_t i = 0; i < n; ++i) units += !unicode::isContinuation(u[i]) + (u[i] >= 0xF0);
        return static_cast<int>(units);
    }
    // UTF-8 with undecodable bytes has no such shortcut, since each of those bytes becomes a unit
    // of its own.
    decode();
    return static_cast<int>(d->size);
}

const char* QString::properUtf8(size_t* n) const {
    // Null tells the caller to convert instead, and n is then left unset. Bytes that are returned
    // carry no closing zero, so n is needed to find their end.
    if (!form || !(form & (kAscii | kProper))) return nullptr;
    *n = byteCount();
    return bytes();
}

QString QString::fromUtf16(const char16_t* s, size_t len) {
    Data* d = allocate(len);
    // A null s is allowed with len 0 and gives an empty text that is not null, which other methods
    // here rely on.
    if (len) std::memcpy(d->chars, s, len * sizeof(char16_t));
    return QString(d);
}

QString QString::fromLatin1(const char* s, int len) {
    if (!s) return QString();
    size_t n = lengthOf(s, len);
    Data* d = allocate(n);
    // Without the unsigned cast a signed char 0xE9 would widen to U+FFE9 instead of U+00E9.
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
            // Only the one bad byte is consumed and decoding starts again at the next; utf8()
            // turns the unit back into that byte.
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
    // Multi-byte sequences leave out below n, so the size and the closing zero are set again; the
    // spare units stay allocated.
    d->size = static_cast<uint32_t>(out);
    d->chars[out] = 0;
    return QString(d);
}

QString QString::fromLocal8Bit(const char* s, int len) {
    return localeIsUtf8() ? fromUtf8(s, len) : fromLatin1(s, len);
}

std::string QString::latin1() const {
    // Latin-1 bytes (or ASCII ones) are their own Latin-1 form.
    if (form & (kLatin1 | kAscii)) return std::string(bytes(), byteCount());
    decode();
    std::string out;
    int n = length();
    out.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        char16_t u = d->chars[i];
        // Kept bytes come back as they were, U+DCE9 as 0xE9, and other units beyond Latin-1, such
        // as U+20AC, become '?'.
        out[static_cast<size_t>(i)] = u < 0x100     ? static_cast<char>(u)
                                      : isEscape(u) ? static_cast<char>(u & 0xFF)
                                                    : '?';
    }
    return out;
}

std::string QString::utf8() const {
    // Bytes decoded as UTF-8 encode back to themselves, kept bytes included.
    if (form && !(form & kLatin1)) return std::string(bytes(), byteCount());
    decode();
    std::string out;
    const size_t n = static_cast<size_t>(length());
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        // The decoder makes high surrogates only as the first half of a pair, so the low
        // half that follows is never a kept byte, even where it falls in U+DC80..U+DCFF.
        char32_t u = unicode::nextCodePoint(d->chars, n, &i);
        if (u <= 0xFFFF && isEscape(static_cast<char16_t>(u))) {
            out += static_cast<char>(u & 0xFF);
            continue;
        }
        // A surrogate that reaches this point is unpaired and no kept byte; UTF-8 cannot carry it,
        // so the replacement character goes out.
        unicode::appendUtf8(unicode::isSurrogate(u) ? unicode::kReplacement : u, &out);
    }
    return out;
}

std::string QString::local8Bit() const {
    return localeIsUtf8() ? utf8() : latin1();
}

QChar QString::at(int i) const {
    if (i < 0 || i >= length()) return QChar();
    if (form & (kLatin1 | kAscii)) return QChar(bytes()[i]);
    decode();
    return QChar(d->chars[i]);
}

const char16_t* QString::unicode() const {
    // A null text yields this terminated empty string, so callers get a pointer they can read.
    static const char16_t empty[1] = {0};
    decode();
    return d ? d->chars : empty;
}

int QString::find(const QString& s, int index) const {
    decode();
    int n = length(), m = s.length();
    if (index < 0) index = 0;
    // An empty needle matches at index itself, up to and including the end. Returning here also
    // keeps needle[0] below from being read for it.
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
    decode();
    int n = length();
    for (int i = index < 0 ? 0 : index; i < n; ++i)
        if (d->chars[i] == c.unicode()) return i;
    return -1;
}

int QString::findRev(QChar c, int index) const {
    decode();
    int n = length();
    // An index outside the text means the last unit. For an empty text that is -1, so the loop
    // does not run and d is not touched.
    if (index < 0 || index >= n) index = n - 1;
    for (int i = index; i >= 0; --i)
        if (d->chars[i] == c.unicode()) return i;
    return -1;
}

QString QString::mid(int index, int n) const {
    int len = length();
    // A start at or past the end gives an empty text, but a null text stays null.
    if (isNull() || index >= len) return isNull() ? QString() : fromUtf16(nullptr, 0);
    if (index < 0) index = 0;
    // Comparing n with what is left avoids adding index and n, which could overflow: index 4 and n
    // 10 in six units give n = 2.
    if (n < 0 || n > len - index) n = len - index;
    // The whole text is returned by sharing its block, still undecoded if it was.
    if (index == 0 && n == len) return *this;
    decode();
    return fromUtf16(d->chars + index, static_cast<size_t>(n));
}

QString QString::left(int n) const {
    return mid(0, n < 0 ? length() : n);
}

QString QString::stripWhiteSpace() const {
    int b = 0, e = length();
    while (b < e && at(b).isSpace()) ++b;
    while (e > b && at(e - 1).isSpace()) --e;
    // For a text of blanks alone b has reached the end, and mid() gives an empty text.
    return mid(b, e - b);
}

QString QString::lower() const {
    QString r = *this;
    r.detach();
    // Only A to Z change; accented and other letters stay as they are.
    for (int i = 0; i < r.length(); ++i)
        if (r.d->chars[i] >= 'A' && r.d->chars[i] <= 'Z') r.d->chars[i] += 'a' - 'A';
    return r;
}

QString QString::arg(const QString& a) const {
    decode();
    // Find the lowest marker number present, then replace each of its occurrences.
    int n = length();
    // Zero stands for no marker found yet. Taking the lowest lets calls be chained: "%2 of %1"
    // fills %1 first and leaves %2 for the next call.
    char16_t lowest = 0;
    for (int i = 0; i + 1 < n; ++i) {
        char16_t c = d->chars[i + 1];
        if (d->chars[i] == '%' && c >= '1' && c <= '9' && (lowest == 0 || c < lowest)) lowest = c;
    }
    if (lowest == 0) return *this;
    QString out = fromUtf16(nullptr, 0);
    // A local index that hides the member start: the first unit not yet copied to out.
    int start = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (d->chars[i] == '%' && d->chars[i + 1] == lowest) {
            out.append(mid(start, i - start)).append(a);
            start = i + 2;
            // Together with the loop's own step this passes the marker's digit, so "%1%1" is read
            // as two markers.
            ++i;
        }
    }
    return out.append(mid(start));
}

// Both markers are replaced in one pass over the original, so a "%2" inside a1 is kept as text;
// two chained calls would replace it as well.
QString QString::arg(const QString& a1, const QString& a2) const {
    decode();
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
    // Fails when there are no digits, when the value overflows long, or when a NUL inside the text
    // hid the rest of it from strtol.
    bool good = end != p && errno == 0 && s.size() == std::strlen(s.c_str());
    if (good) {
        while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
        good = *end == 0;
    }
    // long can be wider than int, so 3000000000 may pass strtol and is refused here.
    if (good && (v < INT32_MIN || v > INT32_MAX)) good = false;
    if (ok) *ok = good;
    return good ? static_cast<int>(v) : 0;
}

QString& QString::append(const QString& s) {
    // Appending null changes nothing, except that a null text becomes an empty one.
    if (s.isNull()) {
        if (isNull()) *this = fromUtf16(nullptr, 0);
        return *this;
    }
    // Nothing to keep, so s is shared, bytes and all, instead of copied.
    if (isNull() || isEmpty()) {
        *this = s;
        return *this;
    }
    decode();
    s.decode();
    size_t n = d->size, m = s.d->size;
    Data* nd = allocate(n + m);
    std::memcpy(nd->chars, d->chars, n * sizeof(char16_t));
    std::memcpy(nd->chars + n, s.d->chars, m * sizeof(char16_t));
    // Released only after both copies, so a text can be appended to itself. The new block has no
    // spare room, so each such append copies the whole text.
    release(d);
    d = nd;
    return *this;
}

namespace {

// Code point order of a (n units) and b (m units); a unit of either is a UTF-16 code unit, or
// one byte of ASCII or Latin-1 text, each of which is its own code point.
template <typename A, typename B>
int compareUnits(const A* a, size_t n, const B* b, size_t m) {
    const size_t k = n < m ? n : m;
    for (size_t i = 0; i < k; ++i) {
        const char16_t x = static_cast<char16_t>(a[i]), y = static_cast<char16_t>(b[i]);
        // Plain unit order would put U+10000, stored as D800 DC00, before U+FF5E, hence the
        // mapping by codePointOrder.
        if (x != y) return unicode::codePointOrder(x) < unicode::codePointOrder(y) ? -1 : 1;
    }
    return n < m ? -1 : n > m ? 1 : 0;
}

int compareBytes(const char* a, size_t n, const char* b, size_t m) {
    int c = std::memcmp(a, b, n < m ? n : m);
    return c != 0 ? (c < 0 ? -1 : 1) : n < m ? -1 : n > m ? 1 : 0;
}

}  // namespace

int QString::compare(const QString& other) const {
    // Without decoding where the bytes tell the order: ASCII, Latin-1 and proper UTF-8 bytes
    // sort as their code points do, against each other where they decode alike.
    const uint32_t f = form, g = other.form;
    // Latin-1 and UTF-8 bytes cannot be compared directly, as é is E9 in one and C3 A9 in the
    // other, unless one side is ASCII and the other ASCII or Latin-1. UTF-8 with kept bytes is
    // excluded too: byte 80 is below C3, but it decodes to U+DC80, above é.
    if (f && g) {
        const bool ascii = (f & kAscii) || (g & kAscii);
        const bool alike =
            (f & g & kLatin1) || (!(f & kLatin1) && !(g & kLatin1) && (f & (kAscii | kProper)) &&
                                  (g & (kAscii | kProper)));
        if (alike || (ascii && (f & (kAscii | kLatin1)) && (g & (kAscii | kLatin1))))
            return compareBytes(bytes(), byteCount(), other.bytes(), other.byteCount());
    }
    const auto* u = reinterpret_cast<const unsigned char*>(f ? bytes() : nullptr);
    const auto* v = reinterpret_cast<const unsigned char*>(g ? other.bytes() : nullptr);
    // One side has single-byte code points and the other is decoded already, so they are compared
    // unit by unit without building a new block.
    if ((f & (kAscii | kLatin1)) && !g)
        return compareUnits(u, byteCount(), other.unicode(), static_cast<size_t>(other.length()));
    if ((g & (kAscii | kLatin1)) && !f)
        return compareUnits(unicode(), static_cast<size_t>(length()), v, other.byteCount());
    const size_t n = static_cast<size_t>(length()), m = static_cast<size_t>(other.length());
    return compareUnits(unicode(), n, other.unicode(), m);
}

bool operator==(const QString& a, const QString& b) {
    // The same slice of the same block needs no look at its contents; two null texts also end
    // here.
    if (a.d == b.d && a.start == b.start && a.form == b.form) return true;
    // Bytes decoded alike are the same text exactly when they are the same bytes.
    const uint32_t f = a.form, g = b.form;
    // This holds for UTF-8 with undecodable bytes as well, because decoding keeps those bytes and
    // loses nothing.
    if (f && g &&
        ((f & QString::kLatin1) == (g & QString::kLatin1) ||
         ((f & QString::kAscii) && (g & QString::kAscii))))
        return a.byteCount() == b.byteCount() &&
               std::memcmp(a.bytes(), b.bytes(), a.byteCount()) == 0;
    if ((f & (QString::kAscii | QString::kLatin1)) || (g & (QString::kAscii | QString::kLatin1))) {
        if (a.length() != b.length()) return false;
        return a.compare(b) == 0;
    }
    int n = a.length();
    // Null and empty texts are equal here: both lengths are 0, and unicode() gives memcmp a valid
    // pointer for either.
    return n == b.length() && std::memcmp(a.unicode(), b.unicode(), n * sizeof(char16_t)) == 0;
}

QString operator+(const QString& a, const QString& b) {
    QString r = a;
    r.append(b);
    return r;
}

TextBytes::TextBytes(const TextBytes& other) noexcept : d(other.d), capacity(other.capacity) {
    if (d) ++d->ref;
}

TextBytes& TextBytes::operator=(const TextBytes& other) noexcept {
    if (other.d) ++other.d->ref;
    QString::release(d);
    d = other.d;
    capacity = other.capacity;
    return *this;
}

TextBytes::~TextBytes() {
    QString::release(d);
}

void TextBytes::reserve(size_t bytes) {
    // A block shared with texts is never good enough, even with room to spare, because the caller
    // is about to write to it.
    if (d && d->ref == 1 && bytes <= capacity) return;
    // The block's size and the offsets of pieces are 32-bit.
    if (bytes > UINT32_MAX) throw std::length_error("TextBytes: more than 4 GiB");
    const size_t used = size();
    if (bytes < used) bytes = used;
    // At least one byte is requested, so d is set even after reserve(0). In these blocks size
    // counts bytes, not units.
    const size_t total = offsetof(QString::Data, chars) + (bytes ? bytes : 1);
    if (d && d->ref == 1) {
        // A block of its own grows in place where it can: a large one is moved by the kernel
        // rather than copied, so growing never holds two copies of a directory's names.
        auto* grown = static_cast<QString::Data*>(std::realloc(d, total));
        // A failed realloc leaves the old block valid, and d still points to it, so the bytes are
        // not lost.
        if (!grown) throw std::bad_alloc();
        d = grown;
        capacity = bytes;
        return;
    }
    // Texts point at the shared block, so it must neither move nor change. The bytes are copied
    // and only this handle's reference is given up.
    auto* grown = static_cast<QString::Data*>(std::malloc(total));
    if (!grown) throw std::bad_alloc();
    grown->ref = 1;
    grown->size = static_cast<uint32_t>(used);
    if (used) std::memcpy(grown->chars, d->chars, used);
    QString::release(d);
    d = grown;
    capacity = bytes;
}

void TextBytes::shrink() {
    // A shared block is left alone, since realloc might move it away from the texts that use it.
    if (!d || d->ref != 1 || capacity == d->size) return;
    const size_t used = d->size;
    auto* shrunk = static_cast<QString::Data*>(
        std::realloc(d, offsetof(QString::Data, chars) + (used ? used : 1)));
    if (!shrunk) return;  // the larger block serves as well
    d = shrunk;
    capacity = used;
}

// Room at least doubles when it runs out: 90 bytes used of 100 plus 20 more reserve 200, which
// keeps the copying down over many appends. s must not point into this block, as reserve() may
// move or free it before the copy.
void TextBytes::append(const char* s, size_t n) {
    const size_t used = size();
    // Shared with texts: a block of its own first, so that they never see it change.
    if (!d || d->ref > 1 || used + n > capacity)
        reserve(used + n > capacity ? std::max(used + n, capacity * 2) : capacity);
    if (n) std::memcpy(reinterpret_cast<char*>(d->chars) + used, s, n);
    d->size = static_cast<uint32_t>(used + n);
}

TextBytes::Encoding TextBytes::localEncoding() {
    return localeIsUtf8() ? Encoding::Utf8 : Encoding::Latin1;
}

QString TextBytes::text(size_t offset, size_t length, Encoding encoding) const {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(data() + offset);
    bool ascii = true;
    for (size_t i = 0; i < length && ascii; ++i) ascii = u[i] < 0x80;
    bool proper = ascii;
    // Under Latin-1 the proper flag has no meaning, so only UTF-8 bytes are checked, up to the
    // first that fails to decode.
    if (!ascii && encoding == Encoding::Utf8) {
        proper = true;
        for (size_t i = 0; i < length && proper;) {
            char32_t cp;
            const size_t used = unicode::decodeUtf8(u, length, i, &cp);
            proper = used != 0;
            i += used;
        }
    }
    return text(offset, length, encoding, ascii, proper);
}

bool TextBytes::pieceAt(size_t offset, size_t length, Encoding encoding, bool ascii, bool proper,
                        Piece* piece) {
    // The length has to fit in the bits of form above kFormShift. It must not be 0 either: UTF-8
    // with undecodable bytes sets no flag, so only its length keeps form from reading as decoded
    // text.
    if (length == 0 || length >= (size_t{1} << (32 - QString::kFormShift))) return false;
    const bool latin1 = encoding == Encoding::Latin1;
    // The text keeps what it needs to decode its bytes later exactly as they decode now.
    piece->offset = static_cast<uint32_t>(offset);
    piece->length = static_cast<uint32_t>(length);
    piece->form =
        static_cast<uint8_t>((latin1 ? QString::kLatin1 : 0) | (ascii ? QString::kAscii : 0) |
                             (proper && !latin1 ? QString::kProper : 0));
    return true;
}

QString TextBytes::text(size_t offset, size_t length, Encoding encoding, bool ascii,
                        bool proper) const {
    Piece p;
    if (!pieceAt(offset, length, encoding, ascii, proper, &p)) {
        // What a piece cannot describe, an empty or very long text, is decoded at once into a
        // block of its own.
        const char* s = data() + offset;
        return encoding == Encoding::Latin1 ? QString::fromLatin1(s, static_cast<int>(length))
                                            : QString::fromUtf8(s, static_cast<int>(length));
    }
    return piece(p);
}

bool TextBytes::pieceOf(const QString& s, const void** block, Piece* piece) {
    // A decoded text has no bytes to describe. For the others, the block pointer adds no
    // reference, so it is good only while something else holds the block.
    if (!s.form) return false;
    *block = s.d;
    piece->offset = s.start;
    piece->length = static_cast<uint32_t>(s.byteCount());
    // Masks off the length and leaves the flags; piece() puts the two back together.
    piece->form = static_cast<uint8_t>(s.form & ((1u << QString::kFormShift) - 1));
    return true;
}

TextBytes TextBytes::sharing(const QString& s) {
    TextBytes handle;
    if (!s.form) return handle;
    handle.d = s.d;
    ++handle.d->ref;
    // Records no spare room. As the block is shared with s, the first append moves this handle to
    // a copy and leaves s unchanged.
    handle.capacity = handle.d->size;
    return handle;
}

QString TextBytes::piece(const Piece& p) const {
    QString text;
    // Here p must describe this very block, which must exist: d is used unchecked. The text's own
    // reference keeps the bytes alive after this TextBytes is gone.
    text.d = d;
    ++d->ref;
    text.start = p.offset;
    text.form = p.length << QString::kFormShift | p.form;
    return text;
}
