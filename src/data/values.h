// Value types of the records: packed dates and times, and 64-member number
// sets, with their text forms.
//
// The text forms return static buffers. Each function keeps a small ring of
// them, so a few results of the same function can be used together (in one
// formatted line, say); a text stays valid for the next three calls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// printf into a string, of whatever length the text takes.
std::string text_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The state codes an address, a tournament and a postcode record may hold.
inline constexpr std::array<std::string_view, 8> kStateCodes = {"ACT", "NSW", "NT",  "QLD",
                                                                "SA",  "TAS", "VIC", "WA"};
// True for one of them, exactly as written (capitals).
inline bool is_state_code(std::string_view s) {
  for (const std::string_view code : kStateCodes)
    if (s == code) return true;
  return false;
}

// Bits 9-15 year modulo 100, 5-8 month, 0-4 day; 0 is no date.
using PackedDate = uint16_t;
// Bits 8-12 hour, 0-7 minute, bit 14 always set; 0 is no time.
using PackedTime = uint16_t;

// What the date and time editors return for the lone A (date) or the lone 0
// (time): "value deliberately left unknown".
constexpr uint16_t kUnknownValue = 65535;

// The numbers 1 to 64; number n is bit (n-1) mod 8 of byte (n-1) / 8.
struct NumberSet {
  uint8_t bits[8] = {};
  bool operator==(const NumberSet&) const = default;
};

// Dates. Leap years are those whose two-digit year is divisible by 4.
inline int date_year(PackedDate d) {
  return d >> 9;
}
inline int date_month(PackedDate d) {
  return (d >> 5) & 0x0F;
}
inline int date_day(PackedDate d) {
  return d & 0x1F;
}
// Days in a month of a two-digit year; 0 for a month outside 1..12.
int month_length(int month, int year);
// 0 unless 1 <= day <= 31, 1 <= month <= 12 and the day lies in the month.
// The year is taken modulo 100.
PackedDate make_date(int year, int month, int day);
// "DD-MM-YY": exactly 8 characters, two digits at offsets 0, 3 and 6.
PackedDate parse_date(std::string_view text);
// "%02u-%02u-%02u" (day, month, year), or 8 blanks for 0.
const char* date_text(PackedDate d);
// Two-digit years below this are 20yy, the others 19yy (for the weekday).
constexpr int kCenturyPivot = 80;
// 0 Sunday ... 6 Saturday.
int day_of_week(PackedDate d);
// "Sun" ... "Sat", or 3 blanks for 0.
const char* day_name(PackedDate d);
// The date that many days later (or earlier for a negative count); the
// two-digit year wraps from 99 to 00 and back. 0 stays 0.
PackedDate add_days(PackedDate d, int days);

// Times.
inline int time_hour(PackedTime t) {
  return (t >> 8) & 0x1F;
}
inline int time_minute(PackedTime t) {
  return t & 0xFF;
}
// hour * 256 + minute + 16384, or 0 unless hour < 24 and minute < 60.
PackedTime make_time(int hour, int minute);
// "HH:MM": exactly 5 characters, two digits at offsets 0 and 3.
PackedTime parse_time(std::string_view text);
// "%02u:%02u", or 5 blanks for 0.
const char* time_text(PackedTime t);
// "%2u:%02u AM" on the 12-hour clock, or 8 blanks for 0.
const char* time_text_12(PackedTime t);

// Small text forms used by lists and reports.
// " %02u:%02u:%02u" of a second count (hours not limited to 24).
const char* seconds_text(uint32_t seconds);
// "%02u" of |n| when that is 1..99, else 2 blanks.
const char* two_digits(int n);
// "     ", "  1  " .. "  4  ", " 5-8 ", " 9-16" for a seed number.
const char* seed_band_text(int seed);

// Number sets.
// Adds n (1..64); returns n, or 0 when n is out of range.
int set_add(NumberSet& s, int n);
// Removes n; returns the number of members left, or 0 when n is out of range.
int set_remove(NumberSet& s, int n);
bool set_test(const NumberSet& s, int n);
// a = a | b; non-zero when the result is not empty.
int set_union(NumberSet& a, const NumberSet& b);
// a = a & b; non-zero when the result is not empty.
int set_intersect(NumberSet& a, const NumberSet& b);
void set_clear(NumberSet& s);
int set_count(const NumberSet& s);
// The number of members a and b have in common.
int set_common(const NumberSet& a, const NumberSet& b);
bool set_empty(const NumberSet& s);
// The members in ascending order, each "%u " with the last blank dropped.
const char* set_text(const NumberSet& s);

}  // namespace kv
