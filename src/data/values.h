// Value types of the records: packed dates and times, and 64-member number
// sets, with their text forms.
#pragma once

#include <cstdint>

namespace kv {

// Bits 9-15 year modulo 100, 5-8 month, 0-4 day; 0 is no date.
using PackedDate = uint16_t;
// Bits 8-12 hour, 0-7 minute, bit 14 always set; 0 is no time.
using PackedTime = uint16_t;

// The numbers 1 to 64; number n is bit (n-1) mod 8 of byte (n-1) / 8.
struct NumberSet {
  uint8_t bits[8] = {};
  bool operator==(const NumberSet&) const = default;
};

}  // namespace kv
