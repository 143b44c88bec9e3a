// The one table of keys: what terminals send for each key the program uses,
// the stand-ins for keys a terminal cannot send, and the decoder that turns
// what the terminal sends into key codes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

struct KeyMapEntry {
  int code;          // the program's key code
  const char* name;  // as the README lists it
  char ctrl;         // Ctrl and this letter stand in for the key, or 0
  char esc;          // Esc then this digit stands in for it, or 0
  int spare;         // another key's code that stands in for it, or 0
  const char* spare_name;
};

// The keys the program uses, with their stand-ins.
extern const KeyMapEntry kKeyMap[];
extern const int kKeyMapSize;

// The stand-ins of an entry as one text ("Esc 1", "F12 or Ctrl-X"), or "".
std::string key_alternatives(const KeyMapEntry& entry);

// A control sequence and the key it is.
struct KeySequence {
  const char* text;
  int code;
};

// The sequences of xterm, VT220, rxvt, PuTTY, the Linux console and
// screen/tmux, each known whatever TERM says.
extern const KeySequence kKeySequences[];
extern const int kKeySequencesSize;

// Terminal description capabilities (terminfo names) of the keys, read at
// start for terminals whose sequences the fixed table does not know.
struct KeyCapability {
  const char* name;
  int code;
};
extern const KeyCapability kKeyCapabilities[];
extern const int kKeyCapabilitiesSize;

// The key code of a character the terminal sent (a Unicode code point):
// control characters map onto their keys or stand-ins, other characters
// onto their code page 437 code; 0 when the program has no use for it.
int key_from_char(uint32_t ch);

// How long the decoder waits after Esc for the rest of a sequence before
// it takes the Esc as the key alone.
constexpr int kEscWaitMs = 50;

// Turns the characters a terminal sends into key codes. Control sequences
// it knows become their keys, others are dropped whole; Esc followed by a
// character that starts no sequence is Esc and then that character.
class KeyDecoder {
 public:
  // Sequences the terminal's description names besides the fixed table;
  // the fixed table wins where both know a sequence.
  void add_sequence(std::string_view text, int code);

  // One character from the terminal.
  void feed(uint32_t ch);
  // The terminal sent nothing within kEscWaitMs of the last character:
  // what is held is resolved (a lone Esc is the Esc key).
  void expire();
  // True while characters are held waiting for the rest of a sequence.
  bool pending() const { return !held_.empty(); }

  // The next decoded key, or 0.
  int take();
  bool empty() const { return keys_.empty(); }

 private:
  enum class Match { None, Prefix, Exact };
  Match match(int& code) const;
  void emit(int code);

  std::u32string held_;   // Esc and what followed it, while undecided
  bool unknown_ = false;  // held_ is a sequence no table knows, skipped to its end
  std::vector<std::pair<std::string, int>> extra_;
  std::deque<int> keys_;
};

}  // namespace kv
