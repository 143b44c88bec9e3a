// Little-endian field accessors on byte spans, for the record codecs.
// Offsets are the caller's responsibility: every codec works on a span of
// exactly its record's encoded size, and the accessors check in debug builds.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace kv {

using Bytes = std::span<uint8_t>;
using ConstBytes = std::span<const uint8_t>;

inline uint16_t get_u16le(ConstBytes b, size_t off) {
  assert(off + 2 <= b.size());
  return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}
inline int16_t get_i16le(ConstBytes b, size_t off) {
  return static_cast<int16_t>(get_u16le(b, off));
}
inline uint32_t get_u32le(ConstBytes b, size_t off) {
  assert(off + 4 <= b.size());
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
inline uint64_t get_u64le(ConstBytes b, size_t off) {
  assert(off + 8 <= b.size());
  return static_cast<uint64_t>(get_u32le(b, off)) |
         (static_cast<uint64_t>(get_u32le(b, off + 4)) << 32);
}

inline void put_u16le(Bytes b, size_t off, uint16_t v) {
  assert(off + 2 <= b.size());
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put_i16le(Bytes b, size_t off, int16_t v) {
  put_u16le(b, off, static_cast<uint16_t>(v));
}
inline void put_u32le(Bytes b, size_t off, uint32_t v) {
  assert(off + 4 <= b.size());
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
  b[off + 2] = static_cast<uint8_t>(v >> 16);
  b[off + 3] = static_cast<uint8_t>(v >> 24);
}

// Raw byte arrays (text fields, number sets) copied as they are.
inline void get_raw(ConstBytes b, size_t off, void* dst, size_t n) {
  assert(off + n <= b.size());
  std::memcpy(dst, b.data() + off, n);
}
inline void put_raw(Bytes b, size_t off, const void* src, size_t n) {
  assert(off + n <= b.size());
  std::memcpy(b.data() + off, src, n);
}

// A fixed-size text field: copies it and forces the last byte to NUL, so a
// damaged field can never leave an unterminated string in memory.
template <size_t N>
void get_text(ConstBytes b, size_t off, char (&dst)[N]) {
  get_raw(b, off, dst, N);
  dst[N - 1] = '\0';
}
// Writes a fixed-size text field: the text up to its NUL, the rest zero.
template <size_t N>
void put_text(Bytes b, size_t off, const char (&src)[N]) {
  assert(off + N <= b.size());
  const size_t n = strnlen(src, N - 1);
  std::memcpy(b.data() + off, src, n);
  std::memset(b.data() + off + n, 0, N - n);
}

// Copies text into a fixed-size field: at most N-1 characters, the rest zero.
template <size_t N>
void set_text(char (&dst)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memset(dst, 0, N);
  std::memcpy(dst, text.data(), n);
}

// The text of a fixed-size field, up to its NUL.
template <size_t N>
std::string_view text_of(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

}  // namespace kv
