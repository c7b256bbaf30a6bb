// Texts standing for shared bytes against the same bytes decoded at once, on arbitrary bytes.
// Input: A "\0" B (without a zero byte, A and B are the whole input). Both go into one block,
// one after the other, and are read in both encodings: every text made from the block must have
// the length, the characters, the encodings back, the equality and the order that the decoded
// texts have, and hand out its bytes as UTF-8 only where they decode and encode back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QString.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "shared text: %s; bytes \"%s\" and \"%s\"\n", what, a.c_str(), b.c_str());
    std::abort();
}

int sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

QString decodedAs(TextBytes::Encoding e, const std::string& s) {
    return e == TextBytes::Encoding::Latin1
               ? QString::fromLatin1(s.data(), static_cast<int>(s.size()))
               : QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

bool sameUnits(const QString& x, const QString& y) {
    return x.length() == y.length() &&
           std::memcmp(x.unicode(), y.unicode(), static_cast<size_t>(x.length()) * 2) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string a = zero == std::string::npos ? input : input.substr(0, zero);
    const std::string b = zero == std::string::npos ? input : input.substr(zero + 1);
    TextBytes block;
    block.append(a.data(), a.size());
    block.append(b.data(), b.size());
    const TextBytes::Encoding encodings[] = {TextBytes::Encoding::Utf8,
                                             TextBytes::Encoding::Latin1};
    for (TextBytes::Encoding ea : encodings) {
        const QString da = decodedAs(ea, a);
        auto sa = [&] { return block.text(0, a.size(), ea); };
        if (sa().isNull()) fail("null text", a, b);
        if (sa().length() != da.length()) fail("length", a, b);
        if (sa().utf8() != da.utf8()) fail("UTF-8 form", a, b);
        if (sa().latin1() != da.latin1()) fail("Latin-1 form", a, b);
        if (!sameUnits(sa(), da)) fail("code units", a, b);
        for (int i = 0; i < da.length(); ++i)
            if (!(sa().at(i) == da.at(i))) fail("character", a, b);
        size_t n = 0;
        const char* utf8 = sa().properUtf8(&n);
        if (utf8 && (std::string(utf8, n) != da.utf8() ||
                     !sameUnits(QString::fromUtf8(utf8, static_cast<int>(n)), da)))
            fail("UTF-8 handed out that does not read as the text", a, b);
        for (TextBytes::Encoding eb : encodings) {
            const QString db = decodedAs(eb, b);
            auto sb = [&] { return block.text(a.size(), b.size(), eb); };
            const int want = sign(da.compare(db));
            if (sign(sa().compare(sb())) != want || sign(sa().compare(db)) != want ||
                sign(da.compare(sb())) != want)
                fail("order", a, b);
            const bool equal = da == db;
            if ((sa() == sb()) != equal || (sa() == db) != equal || (da == sb()) != equal)
                fail("equality", a, b);
            if (!sameUnits(sa() + sb(), da + db)) fail("joined", a, b);
        }
    }
    return 0;
}
