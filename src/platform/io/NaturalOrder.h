// The natural order of names: a run of ASCII digits counts as the number it writes
// ("Track 2" before "Track 10", "07" with "7"), every other byte as itself, so that outside
// the numbers the order is that of the bytes (the code point order of UTF-8 names) and letter
// case counts ("Zoo" before "apple"). Equal numbers written with more leading zeros come
// later ("7" before "07"), and only the very same bytes are equal. Read from the names' bytes
// in place: nothing is decoded or copied.
#ifndef OMBRIVANE_PLATFORM_IO_NATURALORDER_H
#define OMBRIVANE_PLATFORM_IO_NATURALORDER_H

#include <cstddef>
#include <cstdint>

#include "QString.h"

namespace platform {

// Below 0, 0 or above 0 as the n bytes at a come before, are, or come after the m at b.
int naturalCompare(const unsigned char* a, size_t n, const unsigned char* b, size_t m);
// The same for decoded names, outside the numbers by code point (for names whose bytes do
// not sort as their code points).
int naturalCompare(const QString& a, const QString& b);

// Eight bytes, from byte `depth` on, of a key that orders n bytes at s as naturalCompare
// does, but for the leading zeros: whose keys differ differ so in the natural order. The
// first byte is the most significant; a key that ends early is filled with zeros. *ends
// tells whether the key ends within these eight bytes.
uint64_t naturalKeyChunk(const unsigned char* s, size_t n, uint32_t depth, bool* ends);

}  // namespace platform

#endif
