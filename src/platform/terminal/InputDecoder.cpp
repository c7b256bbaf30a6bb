// Bytes from the terminal decoded into keys: UTF-8, escape sequences, focus reports.
#include "InputDecoder.h"

#include "Unicode.h"

namespace terminal {

namespace {

struct Builtin {
    const char* sequence;
    PhysicalKey key;
};

// Both cursor-key modes of xterm (and of tmux and screen, which follow it), rxvt's and
// the Linux console's own, and the modifier form xterm uses for Shift-Left and
// Shift-Right, which several terminal descriptions (screen's among them) do not list.
const Builtin kBuiltins[] = {
    {"\033[A", PhysicalKey::Up},           {"\033OA", PhysicalKey::Up},
    {"\033[B", PhysicalKey::Down},         {"\033OB", PhysicalKey::Down},
    {"\033[C", PhysicalKey::Right},        {"\033OC", PhysicalKey::Right},
    {"\033[D", PhysicalKey::Left},         {"\033OD", PhysicalKey::Left},
    {"\033[1;2D", PhysicalKey::ShiftLeft}, {"\033[1;2C", PhysicalKey::ShiftRight},
    {"\033O2D", PhysicalKey::ShiftLeft},   {"\033O2C", PhysicalKey::ShiftRight},
    {"\033[2D", PhysicalKey::ShiftLeft},   {"\033[2C", PhysicalKey::ShiftRight},
    {"\033[d", PhysicalKey::ShiftLeft},    {"\033[c", PhysicalKey::ShiftRight},
    {"\033[5~", PhysicalKey::PageUp},      {"\033[6~", PhysicalKey::PageDown},
    {"\033[H", PhysicalKey::Home},         {"\033OH", PhysicalKey::Home},
    {"\033[1~", PhysicalKey::Home},        {"\033[7~", PhysicalKey::Home},
    {"\033[F", PhysicalKey::End},          {"\033OF", PhysicalKey::End},
    {"\033[4~", PhysicalKey::End},         {"\033[8~", PhysicalKey::End},
    {"\033OM", PhysicalKey::Enter},        {"\033OP", PhysicalKey::F1},
    {"\033[11~", PhysicalKey::F1},         {"\033[[A", PhysicalKey::F1},
    {"\033OQ", PhysicalKey::F2},           {"\033[12~", PhysicalKey::F2},
    {"\033[[B", PhysicalKey::F2},          {"\033OR", PhysicalKey::F3},
    {"\033[13~", PhysicalKey::F3},         {"\033[[C", PhysicalKey::F3},
    {"\033OS", PhysicalKey::F4},           {"\033[14~", PhysicalKey::F4},
    {"\033[[D", PhysicalKey::F4},          {"\033[15~", PhysicalKey::F5},
    {"\033[[E", PhysicalKey::F5},          {"\033[17~", PhysicalKey::F6},
    {"\033[18~", PhysicalKey::F7},         {"\033[19~", PhysicalKey::F8},
    {"\033[20~", PhysicalKey::F9},         {"\033[21~", PhysicalKey::F10},
    {"\033[23~", PhysicalKey::F11},        {"\033[24~", PhysicalKey::F12},
    {"\033[I", PhysicalKey::FocusIn},      {"\033[O", PhysicalKey::FocusOut},
};

constexpr char kEsc = '\033';

}  // namespace

InputDecoder::InputDecoder() {
    for (const Builtin& b : kBuiltins) sequences.emplace_back(b.sequence, b.key);
}

void InputDecoder::addSequence(const std::string& sequence, PhysicalKey key) {
    if (sequence.size() < 2 || sequence[0] != kEsc) return;
    for (auto& s : sequences) {
        if (s.first == sequence) {
            s.second = key;  // the terminal's own description wins
            return;
        }
    }
    sequences.emplace_back(sequence, key);
}

void InputDecoder::feed(const char* bytes, std::size_t n, std::vector<DecodedKey>& out) {
    held.append(bytes, n);
    decodeHeld(false, out);
}

void InputDecoder::flush(std::vector<DecodedKey>& out) {
    decodeHeld(true, out);
    held.clear();
}

void InputDecoder::decodeHeld(bool final, std::vector<DecodedKey>& out) {
    std::size_t pos = 0;
    while (pos < held.size()) {
        std::size_t used = decodeOne(pos, final, out);
        if (used == 0) break;
        pos += used;
    }
    held.erase(0, pos);
}

std::size_t InputDecoder::decodeOne(std::size_t pos, bool final,
                                    std::vector<DecodedKey>& out) const {
    auto b = static_cast<unsigned char>(held[pos]);
    if (b == kEsc) return decodeEscape(pos, final, out);
    if (b == '\r' || b == '\n') {
        out.push_back({PhysicalKey::Enter, 0});
        return 1;
    }
    std::size_t len = unicode::utf8Length(b);
    if (len == 0) return 1;  // a stray byte: dropped
    if (pos + len > held.size()) return final ? held.size() - pos : 0;
    char32_t cp = unicode::utf8LeadBits(b, len);
    for (std::size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(held[pos + k]);
        if (!unicode::isContinuation(c)) return 1;  // broken sequence: drop its first byte
        cp = (cp << 6) | (c & 0x3F);
    }
    if (!unicode::utf8Proper(cp, len)) return len;
    out.push_back({PhysicalKey::Char, cp});
    return len;
}

std::size_t InputDecoder::decodeEscape(std::size_t pos, bool final,
                                       std::vector<DecodedKey>& out) const {
    std::size_t rest = held.size() - pos;
    std::size_t best = 0;
    PhysicalKey bestKey = PhysicalKey::None;
    bool longerPossible = false;
    for (const auto& s : sequences) {
        const std::string& seq = s.first;
        if (seq.size() <= rest) {
            if (seq.size() > best && held.compare(pos, seq.size(), seq) == 0) {
                best = seq.size();
                bestKey = s.second;
            }
        } else if (seq.compare(0, rest, held, pos, rest) == 0) {
            longerPossible = true;
        }
    }
    if (longerPossible && !final) return 0;  // more of a known sequence may come
    if (best) {
        out.push_back({bestKey, 0});
        return best;
    }
    if (rest == 1) {
        if (!final) return 0;  // a lone ESC so far: flush() decides
        out.push_back({PhysicalKey::Escape, 0});
        return 1;
    }
    char second = held[pos + 1];
    if (second == '[') {
        // An unknown control sequence (a key with other modifiers, say): skip it whole.
        std::size_t i = pos + 2;
        while (i < held.size()) {
            auto c = static_cast<unsigned char>(held[i]);
            if (c >= 0x40 && c <= 0x7E) return i - pos + 1;
            if (c < 0x20 || c > 0x3F) break;  // not a control sequence after all
            ++i;
        }
        if (i == held.size()) return final ? rest : 0;
    } else if (second == 'O') {
        if (rest < 3) return final ? rest : 0;
        return 3;
    }
    // ESC before anything else is the Escape key on its own; the next byte is read anew.
    out.push_back({PhysicalKey::Escape, 0});
    return 1;
}

}  // namespace terminal
