// Feeds arbitrary input to the key decoder: each byte is a character from
// the terminal, except 0xFF, which stands for the wait after Esc running
// out. Every key must be a code the program can receive, and nothing may
// be held once the wait has run out.
#include <cstddef>
#include <cstdint>

#include "platform/key_map.h"
#include "platform/keys.h"

namespace {

// A character (1..255), a PC key (256 plus its scan code), or one of the
// program's own codes that no PC key has.
bool receivable(int k) {
  return (k >= 1 && k <= 511) || k == kv::key::Help || k == kv::key::Undo || k == kv::key::Redo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::KeyDecoder d;
  d.add_sequence("\033A", 328);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF) {
      d.expire();
      if (d.pending()) __builtin_trap();
    } else {
      d.feed(data[i]);
    }
    while (const int k = d.take())
      if (!receivable(k)) __builtin_trap();
  }
  d.expire();
  if (d.pending()) __builtin_trap();
  return 0;
}
