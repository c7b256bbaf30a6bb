// The toolkit's text type: an implicitly shared string of UTF-16 code units.
//
// The sharing is not thread-safe: text stays on the GUI thread. A copy shares the characters (no
// allocation); a change makes a private copy first. The null text (default-constructed) is distinct
// from the empty text, though both have length 0. File names that are not valid in the locale's
// encoding survive the round trip: each byte that does not decode is kept as
// one code unit U+DC80..U+DCFF and turned back into that byte on encoding.
//
// A text can also stand for bytes in a block that many texts share (TextBytes below: a
// directory's names, read into one buffer). Such a text costs no allocation of its own and is
// decoded to code units only when someone asks for its characters; until then copying it, its
// length, comparing it, and encoding it back to the bytes it came from read the bytes. Every
// operation gives what it gives for the same bytes decoded at once. A copy shares the bytes;
// each copy decodes on its own.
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

class TextBytes;

class QString {
  public:
    // The null text.
    QString() noexcept : d(nullptr) {}
    // Latin-1 text up to its first zero byte; a null pointer gives the null text.
    QString(const char* latin1);  // NOLINT: literals convert implicitly, as in the toolkit
    QString(QChar c);             // NOLINT
    QString(const QString& other) noexcept;
    QString(QString&& other) noexcept : d(other.d), start(other.start), form(other.form) {
        other.d = nullptr;
        other.form = 0;
    }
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
    bool isEmpty() const { return form == 0 && (!d || d->size == 0); }  // bytes are never empty
    int length() const { return form ? bytesLength() : d ? static_cast<int>(d->size) : 0; }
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

    // The text's UTF-8 form without encoding, when it stands for shared bytes that are proper
    // UTF-8 (which decode and encode back unchanged): a pointer to them and their number in *n.
    // Null otherwise; the pointer is valid while this text is unchanged.
    const char* properUtf8(size_t* n) const;
    friend bool operator==(const QString& a, const QString& b);
    friend bool operator!=(const QString& a, const QString& b) { return !(a == b); }
    friend bool operator<(const QString& a, const QString& b) { return a.compare(b) < 0; }

  private:
    friend class TextBytes;
    // The shared block behind a non-null text: a reference count and the code units, or for a
    // TextBytes block the bytes (size counts them then).
    struct Data {
        uint32_t ref;
        uint32_t size;
        char16_t chars[1];
    };
    static Data* allocate(size_t size);
    static void release(Data* d) noexcept;
    explicit QString(Data* data) : d(data) {}
    void detach();

    // form, for a text standing for bytes: their number (shifted by kFormShift) and what is
    // known of them; 0 for a text of code units.
    static constexpr uint32_t kLatin1 = 1;  // to be decoded as Latin-1 (else as UTF-8)
    static constexpr uint32_t kAscii = 2;   // every byte below 0x80: one character each
    static constexpr uint32_t kProper = 4;  // proper UTF-8: no byte is kept as U+DC80..U+DCFF
    static constexpr uint32_t kFormShift = 3;
    size_t byteCount() const { return form >> kFormShift; }
    const char* bytes() const { return reinterpret_cast<const char*>(d->chars) + start; }
    int bytesLength() const;
    // Turns a text standing for bytes into one of code units; nothing for any other.
    void decode() const {
        if (form) decodeBytes();
    }
    void decodeBytes() const;

    // Mutable: a text that stands for bytes turns into code units when read (decode), which
    // changes nothing of what it is. Texts stay on one thread.
    mutable Data* d;
    mutable uint32_t start = 0;  // for a text standing for bytes: where they begin in d
    mutable uint32_t form = 0;   // see kFormShift
};

// A block of bytes that texts share, such as the names of one directory read into one buffer:
// filled first, then handed out piece by piece as texts that point into it (text()). Appending
// after a text was handed out copies the block first, so texts never see it change. A copy of
// the block shares it.
class TextBytes {
  public:
    TextBytes() = default;
    TextBytes(const TextBytes& other) noexcept;
    TextBytes& operator=(const TextBytes& other) noexcept;
    ~TextBytes();

    void reserve(size_t bytes);
    void append(const char* s, size_t n);
    size_t size() const { return d ? d->size : 0; }
    const char* data() const { return d ? reinterpret_cast<const char*>(d->chars) : ""; }
    // How bytes are read as text: the locale's 8-bit encoding is one of these.
    enum class Encoding { Utf8, Latin1 };
    static Encoding localEncoding();
    // The bytes [offset, offset + length) as text in that encoding, decoded when characters
    // are asked for; local8BitText reads them as fromLocal8Bit does under the present locale.
    // Many texts made at once take the encoding asked for once.
    QString text(size_t offset, size_t length, Encoding encoding) const;
    QString local8BitText(size_t offset, size_t length) const {
        return text(offset, length, localEncoding());
    }
    // The same for a caller that has looked at the bytes already: ascii when every byte is
    // below 0x80, proper when they are whole, proper UTF-8 (meaningless for Latin-1).
    QString text(size_t offset, size_t length, Encoding encoding, bool ascii, bool proper) const;
    // Gives back the memory reserved beyond what the block holds.
    void shrink();

    // A text standing for bytes of a block, taken apart: where its bytes lie and how they
    // read. A holder of many texts of one block keeps each as a piece of a few bytes and a
    // handle to the block (sharing()), and makes the text again with piece().
    struct Piece {
        uint32_t offset;
        uint32_t length;
        uint8_t form;
    };
    // The piece s stands for, and the block it points into (as an identity to compare, never
    // to read); false for a text that stands for no shared bytes.
    static bool pieceOf(const QString& s, const void** block, Piece* piece);
    // A handle to the block s points into, which keeps it alive; an empty one for other text.
    static TextBytes sharing(const QString& s);
    // Whether this handle is to that block.
    bool holds(const void* block) const { return d && d == block; }
    // Whether both handles are to one block.
    bool sameBlock(const TextBytes& other) const { return d && d == other.d; }
    // The piece text() makes of those bytes, without making the text; false where text()
    // would copy them instead (no bytes, or more than a piece counts).
    static bool pieceAt(size_t offset, size_t length, Encoding encoding, bool ascii, bool proper,
                        Piece* piece);
    // The text of a piece of this block, as pieceOf took it apart.
    QString piece(const Piece& p) const;

  private:
    QString::Data* d = nullptr;
    size_t capacity = 0;
};

QString operator+(const QString& a, const QString& b);

#endif
