// The one table that maps what terminals send onto key codes.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

struct KeyMapEntry {
  int code;                 // the program's key code
  const char* name;         // as the README lists it
  const char* alternative;  // a key to press where the terminal cannot send it, or ""
};

// The keys the program uses, with their alternatives.
extern const KeyMapEntry kKeyMap[];
extern const int kKeyMapSize;

// Control characters that stand in for keys many terminals cannot send.
// Returns the key code, or 0 when the character is not an alternative.
int alternative_key(int ch);

// The key code of a character the terminal sent (a Unicode code point):
// control characters map onto their keys or alternatives, other characters
// onto their code page 437 code; 0 when the program has no use for it.
int key_from_char(uint32_t ch);

}  // namespace kv
