#pragma once
// The terminal's bytes as PC key presses, answers to our questions and Ctrl+Z.

#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard_bios.hpp"

namespace host::terminal {

// One thing the terminal sent: a key press as the keyboard BIOS stores it, an
// answer to one of our own queries, or Ctrl+Z, which asks to suspend.
struct TerminalInput {
    enum class Kind { key, reply, suspend };
    Kind kind = Kind::key;
    pc::KeyPress key;
    std::string reply;  // the whole answer, introducer and terminator included
    friend bool operator==(const TerminalInput&, const TerminalInput&) = default;
};

// The few places where terminal families disagree on the same bytes.
enum class Dialect {
    xterm,         // xterm, VTE, kitty, alacritty, tmux and most others
    rxvt,          // CSI 25~..34~ are Shift+F3..F10; $ ^ @ mark Shift, Ctrl, both
    linuxConsole,  // CSI 25~..34~ are Shift+F1..F8
};

Dialect dialectForTerm(std::string_view term);

// Turns the bytes read from a terminal into key presses. Sequences may arrive
// split across reads: an incomplete one is held until more bytes come or the
// caller decides (after a short quiet time) that they will not, and calls
// flush(), which is how a lone Esc is told from the start of a sequence.
class KeyDecoder {
  public:
    explicit KeyDecoder(Dialect dialect = Dialect::xterm) : dialect_(dialect) {}

    // The terminal family whose bytes it reads, for whoever writes to it.
    Dialect dialect() const { return dialect_; }

    void feed(std::string_view bytes, std::vector<TerminalInput>& out);
    bool holding() const { return !held_.empty(); }
    // The rest of a sequence cut short is still expected and will be
    // dropped when it comes; a flush after another quiet time ends the wait.
    bool awaitingRest() const { return rest_ != 0; }
    void flush(std::vector<TerminalInput>& out);

  private:
    enum class Step { done, incomplete };
    Step decodeOne(std::string_view s, std::size_t& consumed, std::vector<TerminalInput>& out,
                   bool final);
    // Drops what remains of a sequence cut short.
    Step skipRest(std::string_view s, std::size_t& consumed, std::vector<TerminalInput>& out);

    Dialect dialect_;
    std::string held_;
    // An answer, key sequence or string cut short (a Rest of the decoder's),
    // whose remaining bytes are dropped as they come.
    int rest_ = 0;
    std::string restIntroducer_;
};

}  // namespace host::terminal
