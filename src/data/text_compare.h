// Text comparison of the index keys: ASCII letters folded to lower case,
// then byte values compared as unsigned.
#pragma once

#include <string_view>

namespace kv {

inline unsigned char fold_ascii(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Compares two NUL-terminated texts without regard to letter case.
inline int compare_folded(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char ca = fold_ascii(*a);
    const unsigned char cb = fold_ascii(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// Compares prefix with the start of a NUL-terminated text over the prefix's
// length, without regard to letter case: 0 when the text starts with it.
inline int compare_prefix_folded(std::string_view prefix, const char* text) {
  for (const char p : prefix) {
    const unsigned char cp = fold_ascii(p);
    const unsigned char ct = fold_ascii(*text);
    if (cp != ct) return cp < ct ? -1 : 1;
    if (ct == 0) return 0;  // a NUL in the prefix ends it
    ++text;
  }
  return 0;
}

}  // namespace kv
