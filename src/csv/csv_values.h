// The values of spreadsheet cells as the register holds them: text in code
// page 437, birth dates, and their forms when written back out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/values.h"

namespace kv {

// UTF-8 text into code page 437. A no-break space is a blank. False with
// the refused character (as UTF-8) and its position (from 1, in
// characters) when the code page lacks it, or it is a control character
// (a line break, a tab) that no field holds.
struct TextRefusal {
  std::string character;
  int position = 0;
  bool control = false;
};
[[nodiscard]] bool utf8_to_register(std::string_view utf8, std::string& out, TextRefusal& refusal);

// Code page 437 text as UTF-8 (each byte its glyph).
std::string register_to_utf8(std::string_view cp437);

// A calendar date with its full year.
struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
// Today in the host's time zone from the host's clock; {} without a clock.
CivilDate civil_today();

enum class DateRefusal {
  kNone,
  kForm,          // not a day-first or ISO date
  kNoSuchDay,     // 31-04-1990, 29-02-1991
  kMonthFirst,    // 12/31/1990: the second number cannot be a month
  kTwoCenturies,  // a two-digit year that could be 19yy or 20yy
  kFuture,        // after today
  kTooOld,        // more than 99 years before this year: kept as two digits,
                  // it would read as a later year
};
// A birth date: "31-12-1990", "31/12/90", "31.12.1990" (day, month, year,
// one separator throughout) or ISO "1990-12-31". A two-digit year is
// taken only when one century gives a year not after this one (this year
// 2026: 27..99 are 1927..1999, 00..26 are refused). Empty text is no date
// (0).
DateRefusal parse_birth_date(std::string_view text, const CivilDate& today, PackedDate& out);
// Why, as a phrase: "is not a date (write 31-12-1990 or 1990-12-31)".
std::string date_refusal_text(DateRefusal r, std::string_view text);
// A stored birth date as ISO "1990-12-31": the year is the latest with the
// stored two digits that is not after this year (as the age rules read it);
// empty for 0.
std::string birth_date_text(PackedDate d, const CivilDate& today);

}  // namespace kv
