// How the data-folder fuzz targets damage a file: the input's first four
// bytes choose the file, the kind of damage and where it starts; the rest
// are the bytes it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::fuzz {

constexpr size_t kDamageHead = 4;

// Which of `count` files the input damages (the input holds kDamageHead
// bytes at least).
inline size_t damaged_file(const uint8_t* data, size_t count) {
  return data[0] % count;
}

// The file's bytes b after the input's damage: overwritten from an offset,
// cut there, grown by the input's bytes, or replaced by them.
inline std::string damaged(std::string b, const uint8_t* data, size_t size) {
  const size_t offset = b.empty() ? 0 : ((size_t{data[2]} << 8 | data[3]) * 7) % (b.size() + 1);
  const std::string bytes(reinterpret_cast<const char*>(data) + kDamageHead, size - kDamageHead);
  switch (data[1] % 4) {
    case 0:
      for (size_t i = 0; i < bytes.size() && offset + i < b.size(); ++i) b[offset + i] = bytes[i];
      break;
    case 1:
      b.resize(offset);
      break;
    case 2:
      b.insert(b.end(), bytes.begin(), bytes.end());
      break;
    default:
      b = bytes;
      break;
  }
  return b;
}

}  // namespace kv::fuzz
