/*
 * Converts cell text between UTF-8 and the one-byte code page the register keeps, and birth dates
 * between their written forms and a packed date with a two-digit year. Both date directions are
 * given today's date and rest on the same window of a hundred years ending this year, so they must
 * be changed together. A refusal comes back as a value saying what was wrong, which
 * date_refusal_text puts into words.
 */
#include "csv/csv_values.h"

#include <chrono>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/host.h"

namespace kv {

namespace {

// The code point at s[i] of valid UTF-8, moving i past it.
char32_t next_code_point(std::string_view s, size_t& i) {
  // Does not validate: a stray following byte would be taken as a character of its own. The bounds
  // only keep a cut-off sequence from being read past the end.
  const unsigned c = static_cast<unsigned char>(s[i]);
  int len = 1;
  char32_t cp = c;
  if (c >= 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else if (c >= 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xC0) {
    len = 2;
    cp = c & 0x1F;
  }
  for (int k = 1; k < len && i + static_cast<size_t>(k) < s.size(); ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
  }
  i = std::min(s.size(), i + static_cast<size_t>(len));
  return cp;
}

bool leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Guards the table index; 0 days also means that no day of such a month can pass.
  if (month < 1 || month > 12) return 0;
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

bool after(const CivilDate& a, const CivilDate& b) {
  if (a.year != b.year) return a.year > b.year;
  if (a.month != b.month) return a.month > b.month;
  return a.day > b.day;
}

// Digits only: their value, or -1.
int number_of(std::string_view s) {
  // An empty part is refused, and the limit of four digits rules out overflow.
  if (s.empty() || s.size() > 4) return -1;
  int v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

bool utf8_to_register(std::string_view utf8, std::string& out, TextRefusal& refusal) {
  // Never longer than the UTF-8: written in place, cut to length at the end.
  out.resize(utf8.size());
  size_t length = 0;
  size_t i = 0;
  int position = 0;
  while (i < utf8.size()) {
    // Counts characters, not bytes, so a refusal points where the user would count to.
    ++position;
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c < 0x7F) {
      out[length++] = static_cast<char>(c);
      ++i;
      continue;
    }
    const size_t from = i;
    char32_t cp = next_code_point(utf8, i);
    // A no-break space, which spreadsheets often carry, is taken as an ordinary blank.
    if (cp == 0xA0) cp = ' ';
    const uint8_t code = cp < 0x20 || cp == 0x7F ? 0 : unicode_to_cp437(cp);
    // Codes below 32 are pictures on the screen but control characters to
    // a printer: no field takes them.
    if (code == 0 || code < 0x20 || code == 0x7F) {
      // The whole UTF-8 sequence is kept, so a message can show the character as it was typed.
      refusal.character.assign(utf8.substr(from, i - from));
      refusal.position = position;
      refusal.control = cp < 0x20 || cp == 0x7F;
      out.resize(length);
      return false;
    }
    out[length++] = static_cast<char>(code);
  }
  out.resize(length);
  return true;
}

std::string register_to_utf8(std::string_view cp437) {
  return cp437_to_utf8(cp437);
}

CivilDate civil_today() {
  Clock* clock = host().clock;
  if (clock == nullptr) return {};
  // The offset is added before the day is cut off: 23:30 UTC at ten hours ahead is already the
  // next day. floor rounds towards the past, so times before 1970 also fall on the right day.
  const int64_t wall = clock->wall_seconds();
  const int64_t local = wall + clock->utc_offset(wall);
  const auto days =
      std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{local}});
  const std::chrono::year_month_day ymd{days};
  return CivilDate{static_cast<int>(ymd.year()), static_cast<int>(unsigned{ymd.month()}),
                   static_cast<int>(unsigned{ymd.day()})};
}

DateRefusal parse_birth_date(std::string_view text, const CivilDate& today, PackedDate& out) {
  out = 0;
  // An empty cell is no error: it gives 0, the value for no date.
  if (text.empty()) return DateRefusal::kNone;
  const size_t a = text.find_first_of("-/.");
  if (a == std::string_view::npos) return DateRefusal::kForm;
  const char sep = text[a];
  // Both separators must be the same character and there may be no third: "1-2.1990" and
  // "1-2-3-1990" are refused as to form.
  const size_t b = text.find(sep, a + 1);
  if (b == std::string_view::npos || text.find_first_of("-/.", b + 1) != std::string_view::npos ||
      text.substr(a + 1, b - a - 1).find_first_of("-/.") != std::string_view::npos)
    return DateRefusal::kForm;
  const std::string_view p1 = text.substr(0, a);
  const std::string_view p2 = text.substr(a + 1, b - a - 1);
  const std::string_view p3 = text.substr(b + 1);
  const int n1 = number_of(p1);
  const int n2 = number_of(p2);
  const int n3 = number_of(p3);
  if (n1 < 0 || n2 < 0 || n3 < 0 || p2.size() > 2) return DateRefusal::kForm;
  CivilDate d;
  bool two_digit = false;
  if (p1.size() == 4) {
    // ISO: year, month, day.
    if (p3.size() > 2) return DateRefusal::kForm;
    d = {n1, n2, n3};
  } else {
    if (p1.size() > 2 || (p3.size() != 2 && p3.size() != 4)) return DateRefusal::kForm;
    d = {n3, n2, n1};
    two_digit = p3.size() == 2;
    // A second number that is no month but could be a day: written month
    // first.
    if (n2 > 12 && n1 >= 1 && n1 <= 12 && n2 <= 31) return DateRefusal::kMonthFirst;
  }
  if (two_digit) {
    // The latest year with those digits not after this year, and the
    // century before it: both are birth years when the first is in this
    // century.
    const int century = today.year - today.year % 100;
    int year = century + d.year;
    if (year > today.year) year -= 100;
    if (year >= century) return DateRefusal::kTwoCenturies;
    d.year = year;
  }
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in(d.month, d.year))
    return DateRefusal::kNoSuchDay;
  if (after(d, today)) return DateRefusal::kFuture;
  // Only two digits of the year are stored, so the range may span no more than a hundred years. In
  // 2024 it runs from 1925 to 2024; 1924 would read back as 2024.
  if (d.year < today.year - 99) return DateRefusal::kTooOld;
  out = make_date(d.year % 100, d.month, d.day);
  // 0 stands for no date, so a packed result of 0 must not pass as a birth date.
  return out != 0 ? DateRefusal::kNone : DateRefusal::kNoSuchDay;
}

std::string date_refusal_text(DateRefusal r, std::string_view text) {
  std::string t(1, '"');
  t.append(text);
  t += '"';
  switch (r) {
    case DateRefusal::kNone:
      return {};
    case DateRefusal::kForm:
      return t + " is not a date (write the day first, 31-12-1990, or 1990-12-31)";
    case DateRefusal::kNoSuchDay:
      return t + " is no day of the calendar";
    case DateRefusal::kMonthFirst:
      return t + " has the month first; write the day first (31-12-1990) or 1990-12-31";
    case DateRefusal::kTwoCenturies:
      return t + " has a two-digit year that could be in two centuries; write the year in full";
    case DateRefusal::kFuture:
      return t + " lies in the future";
    case DateRefusal::kTooOld:
      return t + " is more than 99 years ago, further back than the register keeps";
  }
  return {};
}

std::string birth_date_text(PackedDate d, const CivilDate& today) {
  if (d == 0) return {};
  // Undoes the cut to two digits: in 2024, a stored 24 is 2024, while 25 gives 2025, lies ahead
  // and becomes 1925.
  int year = today.year - today.year % 100 + date_year(d);
  if (year > today.year) year -= 100;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, date_month(d), date_day(d));
  return buf;
}

}  // namespace kv
