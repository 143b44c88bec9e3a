/*
 * Packs dates and times into 16-bit words and keeps the numbers 1 to 64 in an eight-byte set, with
 * parsing, arithmetic and display text for them. Parsing reads digit pairs and hands them to the
 * packing functions, which check the ranges and answer 0 for bad input; the text functions show
 * that 0 as blanks. Apart from text_printf, formatted text goes into a static ring owned by each
 * function, so a caller must copy what it wants to keep.
 */
#include "data/values.h"

#include <array>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kv {

std::string text_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so the writing pass needs a copy taken
  // beforehand.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra 1 lets the terminator land on the string's own closing null. An empty result or a
  // formatting error skips this and yields an empty string.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

namespace {

// A ring of static buffers for the text forms of one function.
template <size_t N>
class TextRing {
 public:
  // Slots go out in the order 1, 2, 3, 0, so the fourth call after this one returns the same
  // buffer again.
  char* next() {
    slot_ = (slot_ + 1) % kSlots;
    return buf_[slot_].data();
  }
  static constexpr size_t size() { return N; }

 private:
  static constexpr int kSlots = 4;
  std::array<std::array<char, N>, kSlots> buf_{};
  int slot_ = 0;
};

// Two decimal digits at text[at], or -1.
int two_digit_number(std::string_view text, size_t at) {
  // There is no bounds check here: at + 1 must lie inside the text, which the parsers ensure by
  // testing the exact length first.
  char a = text[at];
  char b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

// The plain rule of four is enough for 1980 to 2079, the span two-digit years cover here, because
// 2000 was a leap year.
bool leap_year(int year) {
  return year % 4 == 0;
}

}  // namespace

int month_length(int month, int year) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && leap_year(year)) return 29;
  return kDays[month - 1];
}

PackedDate make_date(int year, int month, int day) {
  // Adding 100 folds a negative remainder back into range: -1 becomes 99, and 2024 becomes 24.
  year = ((year % 100) + 100) % 100;
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  if (day > month_length(month, year)) return 0;
  // For example, 29-02-24 packs to 24 * 512 + 2 * 32 + 29 = 12381.
  return static_cast<PackedDate>((year << 9) | (month << 5) | day);
}

// The characters at offsets 2 and 5 are not examined, so any separator is accepted.
PackedDate parse_date(std::string_view text) {
  if (text.size() != 8) return 0;
  int day = two_digit_number(text, 0);
  int month = two_digit_number(text, 3);
  int year = two_digit_number(text, 6);
  if (day < 0 || month < 0 || year < 0) return 0;
  return make_date(year, month, day);
}

const char* date_text(PackedDate d) {
  static TextRing<12> ring;
  char* out = ring.next();
  if (d == 0) {
    std::snprintf(out, ring.size(), "        ");
  } else {
    std::snprintf(out, ring.size(), "%02u-%02u-%02u", unsigned(date_day(d)),
                  unsigned(date_month(d)), unsigned(date_year(d)));
  }
  return out;
}

int day_of_week(PackedDate date) {
  // Zeller's congruence on the full year; two-digit years below the pivot
  // are this century, the rest the last one.
  int d = date_day(date);
  int m = date_month(date);
  int y = date_year(date);
  y += y < kCenturyPivot ? 2000 : 1900;
  // January and February count as months 13 and 14 of the year before. The formula's month + 1 is
  // already folded in, so March becomes 4 and January 14.
  if (m > 2) {
    m = m + 1;
  } else {
    m = m + 13;
    y = y - 1;
  }
  int k = y % 100;
  int j = y / 100;
  // 5 * j equals -2 * j modulo 7 but keeps the sum from going negative. For 01-01-00: 1 + 36 + 99
  // + 24 + 4 + 95 = 259, which leaves 0, a Saturday.
  int w = (d + (m * 26) / 10 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 is Saturday
  return w == 0 ? 6 : w - 1;
}

const char* day_name(PackedDate d) {
  static constexpr std::array<const char*, 7> kNames = {"Sun", "Mon", "Tue", "Wed",
                                                        "Thu", "Fri", "Sat"};
  // Without this test the zero fields would still produce some weekday's name.
  if (d == 0) return "   ";
  return kNames[day_of_week(d)];
}

PackedDate add_days(PackedDate date, int days) {
  if (date == 0 || days == 0) return date;
  int d = date_day(date);
  int m = date_month(date);
  int y = date_year(date);
  if (m < 1 || m > 12) return date;  // not a date; leave it alone
  // Whole months at a time while the count reaches past the month's end.
  while (days > 0) {
    int left = month_length(m, y) - d;  // days after d in this month
    if (days <= left) {
      d += days;
      break;
    }
    // The extra day is the step onto the 1st of the next month. From 30-01-24, adding 31 uses 2
    // days to reach 1 February, then 29 to reach 1 March.
    days -= left + 1;
    d = 1;
    if (++m > 12) {
      m = 1;
      y = (y + 1) % 100;
    }
  }
  while (days < 0) {
    // The comparison is strict because the day must stay at least 1.
    if (-days < d) {
      d += days;
      break;
    }
    // Going back d days lands on the last day of the previous month, so one day before 01-03-24 is
    // 29-02-24.
    days += d;
    if (--m < 1) {
      m = 12;
      y = (y + 99) % 100;
    }
    d = month_length(m, y);
  }
  return static_cast<PackedDate>((y << 9) | (m << 5) | d);
}

PackedTime make_time(int hour, int minute) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60) return 0;
  // The 16384 keeps midnight distinct from 0, which means no time.
  return static_cast<PackedTime>(hour * 256 + minute + 16384);
}

PackedTime parse_time(std::string_view text) {
  if (text.size() != 5) return 0;
  int hour = two_digit_number(text, 0);
  int minute = two_digit_number(text, 3);
  if (hour < 0 || minute < 0) return 0;
  return make_time(hour, minute);
}

const char* time_text(PackedTime t) {
  static TextRing<8> ring;
  char* out = ring.next();
  if (t == 0) {
    std::snprintf(out, ring.size(), "     ");
  } else {
    std::snprintf(out, ring.size(), "%02u:%02u", unsigned(time_hour(t)), unsigned(time_minute(t)));
  }
  return out;
}

const char* time_text_12(PackedTime t) {
  static TextRing<12> ring;
  char* out = ring.next();
  if (t == 0) {
    std::snprintf(out, ring.size(), "        ");
    return out;
  }
  int h = time_hour(t);
  const char* half = h < 12 ? "AM" : "PM";
  // Hours 0 and 12 both leave 0 and are shown as 12, so 00:05 reads 12:05 AM.
  h %= 12;
  if (h == 0) h = 12;
  std::snprintf(out, ring.size(), "%2u:%02u %.2s", unsigned(h), unsigned(time_minute(t)), half);
  return out;
}

const char* seconds_text(uint32_t seconds) {
  static TextRing<24> ring;
  char* out = ring.next();
  std::snprintf(out, ring.size(), " %02u:%02u:%02u", unsigned(seconds / 3600),
                unsigned(seconds / 60 % 60), unsigned(seconds % 60));
  return out;
}

const char* two_digits(int n) {
  static TextRing<4> ring;
  char* out = ring.next();
  // Widening before taking the magnitude covers the smallest int where long is the wider type.
  long a = std::labs(long(n));
  if (a >= 1 && a <= 99) {
    std::snprintf(out, ring.size(), "%02u", unsigned(a));
  } else {
    std::snprintf(out, ring.size(), "  ");
  }
  return out;
}

const char* seed_band_text(int seed) {
  static constexpr std::array<const char*, 5> kSingle = {"     ", "  1  ", "  2  ", "  3  ",
                                                         "  4  "};
  if (seed <= 0) return kSingle[0];
  if (seed <= 4) return kSingle[seed];
  if (seed <= 8) return " 5-8 ";
  return " 9-16";
}

int set_add(NumberSet& s, int n) {
  if (n < 1 || n > 64) return 0;
  // Number 10, for example, is bit 1 of byte 1. Adding a member twice changes nothing and still
  // returns n.
  s.bits[(n - 1) / 8] |= uint8_t(1u << ((n - 1) % 8));
  return n;
}

// A result of 0 can also mean that the last member has just been removed.
int set_remove(NumberSet& s, int n) {
  if (n < 1 || n > 64) return 0;
  s.bits[(n - 1) / 8] &= uint8_t(~(1u << ((n - 1) % 8)));
  return set_count(s);
}

bool set_test(const NumberSet& s, int n) {
  if (n < 1 || n > 64) return false;
  return (s.bits[(n - 1) / 8] >> ((n - 1) % 8)) & 1;
}

int set_union(NumberSet& a, const NumberSet& b) {
  for (int i = 0; i < 8; ++i) a.bits[i] |= b.bits[i];
  return set_empty(a) ? 0 : 1;
}

int set_intersect(NumberSet& a, const NumberSet& b) {
  for (int i = 0; i < 8; ++i) a.bits[i] &= b.bits[i];
  return set_empty(a) ? 0 : 1;
}

void set_clear(NumberSet& s) {
  s = NumberSet{};
}

int set_count(const NumberSet& s) {
  int n = 0;
  for (uint8_t b : s.bits) n += std::popcount(b);
  return n;
}

int set_common(const NumberSet& a, const NumberSet& b) {
  int n = 0;
  // The cast is needed because & promotes to int, while popcount takes only unsigned types.
  for (int i = 0; i < 8; ++i) n += std::popcount(uint8_t(a.bits[i] & b.bits[i]));
  return n;
}

bool set_empty(const NumberSet& s) {
  for (uint8_t b : s.bits) {
    if (b != 0) return false;
  }
  return true;
}

const char* set_text(const NumberSet& s) {
  // 64 members of at most two digits and a blank each.
  static TextRing<200> ring;
  char* out = ring.next();
  size_t len = 0;
  out[0] = '\0';
  for (int n = 1; n <= 64; ++n) {
    if (!set_test(s, n)) continue;
    // The longest text is 9 * 2 + 55 * 3 = 183 characters, so the buffer cannot overflow.
    len += std::snprintf(out + len, ring.size() - len, "%u ", unsigned(n));
  }
  if (len > 0) out[len - 1] = '\0';
  return out;
}

}  // namespace kv
