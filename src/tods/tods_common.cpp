/*
 * Converts between the fixed fields and packed values of kv's records and the UTF-8 texts of the
 * exchange. Writers answer an empty text for a missing date or time; parsers answer nullopt for
 * what they cannot take. The dates of both directions rest on the same century pivot and must
 * change together.
 */
#include "tods/tods_common.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace kv {

std::string tods_id(const char* format, ...) {
  // Longer results are cut to 95 characters.
  char text[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::string field_text(const char* field, size_t size) {
  // The field need not hold a NUL: size ends the search.
  size_t n = 0;
  while (n < size && field[n] != 0) ++n;
  while (n > 0 && field[n - 1] == ' ') --n;
  return cp437_to_utf8(std::string_view(field, n));
}

void put_field(char* field, size_t size, std::string_view utf8) {
  std::memset(field, 0, size);
  size_t out = 0;
  size_t i = 0;
  // Stops one byte early, so the last byte keeps its NUL from the memset.
  while (i < utf8.size() && out + 1 < size) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    char32_t c = b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // Keeps the lead byte's payload bits: C3 A9 gives 3, then 3 * 64 + 0x29 = E9.
    if (extra > 0) c = b & (0x3F >> extra);
    ++i;
    for (; extra > 0 && i < utf8.size(); --extra, ++i)
      c = (c << 6) | (static_cast<uint8_t>(utf8[i]) & 0x3F);
    // Stays '?' for control characters and unmapped ones.
    uint8_t code = '?';
    if (c >= 0x20 && c < 0x7F)
      code = static_cast<uint8_t>(c);
    else if (c >= 0x80) {
      const uint8_t mapped = unicode_to_cp437(c);
      if (mapped >= 0x80) code = mapped;
    }
    field[out++] = static_cast<char>(code);
  }
}

std::string iso_date(PackedDate d) {
  if (d == 0 || d == kUnknownValue) return {};
  const int yy = date_year(d);
  // With the pivot at 80, 79 is 2079 and 80 is 1980.
  const int year = yy < kCenturyPivot ? 2000 + yy : 1900 + yy;
  return tods_id("%04d-%02d-%02d", year, date_month(d), date_day(d));
}

std::optional<PackedDate> parse_iso_date(std::string_view t) {
  if (t.size() < 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  if (t.size() > 10 && t[10] != 'T' && t[10] != ' ') return std::nullopt;
  int v[3] = {0, 0, 0};
  const int at[3] = {0, 5, 8};
  const int len[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < len[k]; ++j) {
      const char c = t[size_t(at[k] + j)];
      if (c < '0' || c > '9') return std::nullopt;
      v[k] = v[k] * 10 + (c - '0');
    }
  // Two-digit years: 1980-1999 and 2000-2079 are told apart by the pivot.
  if (v[0] < 1900 + kCenturyPivot || v[0] >= 2000 + kCenturyPivot) return std::nullopt;
  const PackedDate d = make_date(v[0] % 100, v[1], v[2]);
  if (d == 0) return std::nullopt;
  return d;
}

std::string hh_mm(PackedTime t) {
  if (t == 0 || t == kUnknownValue) return {};
  return tods_id("%02d:%02d", time_hour(t), time_minute(t));
}

std::optional<PackedTime> parse_hh_mm(std::string_view t) {
  // Only the first five characters count: "09:30:15" gives 09:30.
  if (t.size() < 5 || t[2] != ':') return std::nullopt;
  for (const int k : {0, 1, 3, 4})
    if (t[size_t(k)] < '0' || t[size_t(k)] > '9') return std::nullopt;
  const int h = (t[0] - '0') * 10 + (t[1] - '0');
  const int m = (t[3] - '0') * 10 + (t[4] - '0');
  const PackedTime p = make_time(h, m);
  if (p == 0) return std::nullopt;
  return p;
}

}  // namespace kv
