// Turns the bytes a terminal sends into keys: UTF-8 characters, the escape sequences of
// the common terminals (xterm, tmux and screen, rxvt, the Linux console) and focus reports.
// Sequences the terminal description names can be added; unknown ones are dropped whole.
#ifndef OMBRIVANE_PLATFORM_TERMINAL_INPUTDECODER_H
#define OMBRIVANE_PLATFORM_TERMINAL_INPUTDECODER_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "KeyMap.h"

namespace terminal {

// The keyboard's keys are the key map's; the decoder only finds them in the bytes.
using PhysicalKey = platform::PhysicalKey;
using DecodedKey = platform::DecodedKey;

class InputDecoder {
  public:
    // A decoder that knows the built-in sequences.
    InputDecoder();

    // Makes sequence (beginning with ESC) give key; an empty sequence is ignored.
    void addSequence(const std::string& sequence, PhysicalKey key);

    // Decodes bytes and appends the keys to out. A sequence cut off at the end is kept
    // until more bytes come or flush() is called.
    void feed(const char* bytes, std::size_t n, std::vector<DecodedKey>& out);
    // True while the bytes of an unfinished sequence are kept.
    bool waiting() const { return !held.empty(); }
    // No more bytes are coming soon: what is kept is decoded as it stands (a lone ESC is
    // the Escape key); a sequence that is still unfinished is dropped.
    void flush(std::vector<DecodedKey>& out);

  private:
    void decodeHeld(bool final, std::vector<DecodedKey>& out);
    // Decodes one key at held[pos]; returns the bytes it took, 0 when more are needed
    // (never 0 when final: then nothing more is coming).
    std::size_t decodeOne(std::size_t pos, bool final, std::vector<DecodedKey>& out) const;
    std::size_t decodeEscape(std::size_t pos, bool final, std::vector<DecodedKey>& out) const;

    std::vector<std::pair<std::string, PhysicalKey>> sequences;
    std::string held;
};

}  // namespace terminal

#endif
