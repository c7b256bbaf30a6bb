#include "InputDecoder.h"

#include "Unicode.h"

namespace terminal {

namespace {

struct Builtin {
    const char* sequence;
    TermKey key;
};

// Both cursor-key modes of xterm (and of tmux and screen, which follow it), rxvt's and
// the Linux console's own, and the modifier form xterm uses for Shift-Left and
// Shift-Right, which several terminal descriptions (screen's among them) do not list.
const Builtin kBuiltins[] = {
    {"\033[A", TermKey::Up},           {"\033OA", TermKey::Up},
    {"\033[B", TermKey::Down},         {"\033OB", TermKey::Down},
    {"\033[C", TermKey::Right},        {"\033OC", TermKey::Right},
    {"\033[D", TermKey::Left},         {"\033OD", TermKey::Left},
    {"\033[1;2D", TermKey::ShiftLeft}, {"\033[1;2C", TermKey::ShiftRight},
    {"\033O2D", TermKey::ShiftLeft},   {"\033O2C", TermKey::ShiftRight},
    {"\033[2D", TermKey::ShiftLeft},   {"\033[2C", TermKey::ShiftRight},
    {"\033[d", TermKey::ShiftLeft},    {"\033[c", TermKey::ShiftRight},
    {"\033[5~", TermKey::PageUp},      {"\033[6~", TermKey::PageDown},
    {"\033[H", TermKey::Home},         {"\033OH", TermKey::Home},
    {"\033[1~", TermKey::Home},        {"\033[7~", TermKey::Home},
    {"\033[F", TermKey::End},          {"\033OF", TermKey::End},
    {"\033[4~", TermKey::End},         {"\033[8~", TermKey::End},
    {"\033OM", TermKey::Enter},        {"\033OP", TermKey::F1},
    {"\033[11~", TermKey::F1},         {"\033[[A", TermKey::F1},
    {"\033OQ", TermKey::F2},           {"\033[12~", TermKey::F2},
    {"\033[[B", TermKey::F2},          {"\033OR", TermKey::F3},
    {"\033[13~", TermKey::F3},         {"\033[[C", TermKey::F3},
    {"\033OS", TermKey::F4},           {"\033[14~", TermKey::F4},
    {"\033[[D", TermKey::F4},          {"\033[15~", TermKey::F5},
    {"\033[[E", TermKey::F5},          {"\033[17~", TermKey::F6},
    {"\033[18~", TermKey::F7},         {"\033[19~", TermKey::F8},
    {"\033[20~", TermKey::F9},         {"\033[21~", TermKey::F10},
    {"\033[23~", TermKey::F11},        {"\033[24~", TermKey::F12},
    {"\033[I", TermKey::FocusIn},      {"\033[O", TermKey::FocusOut},
};

constexpr char kEsc = '\033';

}  // namespace

InputDecoder::InputDecoder() {
    for (const Builtin& b : kBuiltins) sequences.emplace_back(b.sequence, b.key);
}

void InputDecoder::addSequence(const std::string& sequence, TermKey key) {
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
        out.push_back({TermKey::Enter, 0});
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
    out.push_back({TermKey::Char, cp});
    return len;
}

std::size_t InputDecoder::decodeEscape(std::size_t pos, bool final,
                                       std::vector<DecodedKey>& out) const {
    std::size_t rest = held.size() - pos;
    std::size_t best = 0;
    TermKey bestKey = TermKey::None;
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
        out.push_back({TermKey::Escape, 0});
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
    out.push_back({TermKey::Escape, 0});
    return 1;
}

}  // namespace terminal
