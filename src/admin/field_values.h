// Small conversions the record screens share when they store what the user
// typed into a field.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kv {

// The leading decimal digits of a text as a number (0 when there are none);
// values beyond 99999999 are held there, so no range check can be fooled
// by an overflow.
inline long decimal_value(const char* text) {
  long v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > 99999999) return 99999999;
  }
  return v;
}

// Copies a text into a fixed character array, cut to fit, the rest zero.
template <size_t N>
void store_text(char (&dst)[N], std::string_view text) {
  std::memset(dst, 0, N);
  std::memcpy(dst, text.data(), text.size() < N ? text.size() : N - 1);
}

// Stores a text into the character array of a text field, whose size is the
// field's width plus its terminator: cut to the width, the rest zero.
inline void store_field_text(void* data, int width, std::string_view text) {
  if (data == nullptr || width <= 0) return;
  auto* dst = static_cast<char*>(data);
  const size_t cap = static_cast<size_t>(width);
  std::memset(dst, 0, cap + 1);
  std::memcpy(dst, text.data(), text.size() < cap ? text.size() : cap);
}

}  // namespace kv
