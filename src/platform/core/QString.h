// The toolkit's text type: an implicitly shared string of UTF-16 code units.
//
// The sharing is not thread-safe: text stays on the GUI thread. A copy shares the characters (no
// allocation); a change makes a private copy first. The null text (default-constructed) is distinct
// from the empty text, though both have length 0. File names that are not valid in the locale's
// encoding survive the round trip: each byte that does not decode is kept as
// one code unit U+DC80..U+DCFF and turned back into that byte on encoding.
#ifndef OMBRIVANE_PLATFORM_QSTRING_H
#define OMBRIVANE_PLATFORM_QSTRING_H

#include <cstddef>
#include <cstdint>
#include <string>

class QChar {
  public:
    constexpr QChar() : uc(0) {}
    constexpr QChar(char16_t c) : uc(c) {}  // NOLINT: a code unit converts implicitly
    constexpr QChar(char c) : uc(static_cast<unsigned char>(c)) {}  // NOLINT: Latin-1
    constexpr char16_t unicode() const { return uc; }
    bool isSpace() const;
    friend constexpr bool operator==(QChar a, QChar b) { return a.uc == b.uc; }

  private:
    char16_t uc;
};

class QString {
  public:
    // The null text.
    QString() noexcept : d(nullptr) {}
    // Latin-1 text up to its first zero byte; a null pointer gives the null text.
    QString(const char* latin1);  // NOLINT: literals convert implicitly, as in the toolkit
    QString(QChar c);             // NOLINT
    QString(const QString& other) noexcept;
    QString(QString&& other) noexcept : d(other.d) { other.d = nullptr; }
    QString& operator=(const QString& other) noexcept;
    QString& operator=(QString&& other) noexcept;
    ~QString();

    // Conversions at the process boundary. A length of -1 reads up to the first zero byte.
    static QString fromLatin1(const char* s, int len = -1);
    static QString fromUtf8(const char* s, int len = -1);
    // The locale's 8-bit encoding: UTF-8 under a UTF-8 or plain ASCII locale, Latin-1 otherwise.
    static QString fromLocal8Bit(const char* s, int len = -1);
    static QString fromUtf16(const char16_t* s, size_t len);
    // One byte per character; characters beyond Latin-1 become '?'.
    std::string latin1() const;
    std::string utf8() const;
    std::string local8Bit() const;

    bool isNull() const { return d == nullptr; }
    bool isEmpty() const { return length() == 0; }
    int length() const { return d ? static_cast<int>(d->size) : 0; }
    // The character at index i, or the null character past the end.
    QChar at(int i) const;
    const char16_t* unicode() const;

    // Index of the first occurrence at or after index, or -1 (case-sensitive).
    int find(const QString& s, int index = 0) const;
    int find(QChar c, int index = 0) const;
    // Index of the last occurrence at or before index (-1: from the end), or -1.
    int findRev(QChar c, int index = -1) const;
    bool contains(const QString& s) const { return find(s) >= 0; }

    QString left(int n) const;
    QString mid(int index, int n = -1) const;
    // Text with blanks, tabs and line ends removed at both ends.
    QString stripWhiteSpace() const;
    // Latin letters folded to small letters; everything else unchanged.
    QString lower() const;

    // The template with its lowest-numbered "%N" marker (N in 1..9) replaced by a.
    QString arg(const QString& a) const;
    // Fills "%1" with a1 and "%2" with a2 in one pass, so a "%" inside a1 is never taken
    // for a marker (chained single arg() calls would read it as one).
    QString arg(const QString& a1, const QString& a2) const;
    QString arg(long a) const;
    QString arg(int a) const { return arg(static_cast<long>(a)); }
    static QString number(long n);

    // Decimal integer with optional blanks around it and one sign; 0 and *ok false otherwise
    // (also when it does not fit an int).
    int toInt(bool* ok = nullptr) const;

    QString& append(const QString& s);
    QString& operator+=(const QString& s) { return append(s); }
    QString& operator+=(QChar c) { return append(QString(c)); }

    // Code-point order: the first differing character decides, a prefix comes first.
    int compare(const QString& other) const;
    friend bool operator==(const QString& a, const QString& b);
    friend bool operator!=(const QString& a, const QString& b) { return !(a == b); }
    friend bool operator<(const QString& a, const QString& b) { return a.compare(b) < 0; }

  private:
    // The shared block behind a non-null text: a reference count and the code units.
    struct Data {
        uint32_t ref;
        uint32_t size;
        char16_t chars[1];
    };
    static Data* allocate(size_t size);
    static void release(Data* d) noexcept;
    explicit QString(Data* data) : d(data) {}
    void detach();

    Data* d;
};

QString operator+(const QString& a, const QString& b);

#endif
