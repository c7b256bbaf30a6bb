// The key spells a name as its bytes, with each run of digits replaced by its length class
// and its digits without leading zeros: a byte 0x30 + the count of significant digits below
// nine, else 0x39 and the count, then those digits. No other byte lies in 0x30..0x39, so a
// number compares with any other byte as its first digit does, and with another number by
// its length, then by its digits.
#include "NaturalOrder.h"

#include <cstring>

#include "Unicode.h"

namespace platform {

namespace {

template <typename Unit>
inline bool isDigit(Unit u) {
    return u >= '0' && u <= '9';
}

// Compares by units, each outside a number by order(unit); a number by its value.
template <typename Unit, typename Order>
int compareUnits(const Unit* a, size_t n, const Unit* b, size_t m, Order order) {
    size_t i = 0, j = 0;
    int zeros = 0;  // the first difference in leading zeros, for names otherwise equal
    while (i < n && j < m) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t si = i, sj = j;
            while (si < n && a[si] == '0') ++si;
            while (sj < m && b[sj] == '0') ++sj;
            size_t ei = si, ej = sj;
            while (ei < n && isDigit(a[ei])) ++ei;
            while (ej < m && isDigit(b[ej])) ++ej;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            for (size_t k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
            if (!zeros && si - i != sj - j) zeros = si - i < sj - j ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return order(a[i]) < order(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < n) return 1;
    if (j < m) return -1;
    return zeros;
}

}  // namespace

int naturalCompare(const unsigned char* a, size_t n, const unsigned char* b, size_t m) {
    return compareUnits(a, n, b, m, [](unsigned char u) { return u; });
}

int naturalCompare(const QString& a, const QString& b) {
    return compareUnits(a.unicode(), static_cast<size_t>(a.length()), b.unicode(),
                        static_cast<size_t>(b.length()), unicode::codePointOrder);
}

uint64_t naturalKeyChunk(const unsigned char* s, size_t n, uint32_t depth, bool* ends) {
    uint64_t key = 0;
    int taken = 0;
    uint32_t at = 0;  // bytes of the key spelt so far
    bool more = false;
    auto put = [&](unsigned char byte) {
        if (at++ < depth) return;
        if (taken == 8) {
            more = true;
            return;
        }
        key = key << 8 | byte;
        ++taken;
    };
    for (size_t i = 0; i < n && !more;) {
        if (!isDigit(s[i])) {
            put(s[i++]);
            continue;
        }
        size_t start = i;
        while (start < n && s[start] == '0') ++start;
        size_t end = start;
        while (end < n && isDigit(s[end])) ++end;
        const size_t digits = end - start;  // a name holds 255 bytes at most
        if (digits < 9) {
            put(static_cast<unsigned char>('0' + digits));
        } else {
            put('9');
            put(static_cast<unsigned char>(digits));
        }
        for (size_t k = start; k < end && !more; ++k) put(s[k]);
        i = end;
    }
    *ends = !more;
    return taken == 0 ? 0 : key << (8 * (8 - taken));
}

}  // namespace platform
