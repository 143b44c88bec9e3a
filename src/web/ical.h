// Calendar files (iCalendar): one VEVENT per scheduled match. Texts are
// escaped as the format's TEXT values are (backslash, semicolon, comma,
// new line), every content line is folded at 75 octets without cutting a
// UTF-8 character, and lines end with CR LF. Match times are the venue's
// local times, written as floating times (no zone), as the order of play
// gives them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/values.h"

namespace kv {

struct IcalEvent {
  std::string uid;  // stable over republishing: the same match, the same uid
  PackedDate date = 0;
  PackedTime time = 0;  // 0: the day only (an all-day entry)
  int minutes = 90;     // length of a timed entry
  std::string summary;  // UTF-8
  std::string location;
  std::string description;
};

// A TEXT value escaped.
std::string ical_escape(std::string_view utf8);
// One content line folded, ending with CR LF.
std::string ical_line(std::string_view line);
// The four-digit year of a stored two-digit year.
int full_year(PackedDate d);
// The whole calendar; stamp is the time of writing (seconds since 1970, UTC).
std::string ical_calendar(std::string_view name, int64_t stamp, std::span<const IcalEvent> events);

}  // namespace kv
