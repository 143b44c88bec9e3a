/*
 * Turns a list of events into the text of one iCalendar file. ical_calendar takes the events in
 * order, escapes their texts with ical_escape and passes each content line through ical_line.
 * Escaping has to come before folding, because the fold counts the octets as written and its own
 * line breaks must stay unescaped.
 */
#include "web/ical.h"

#include <ctime>

namespace kv {

std::string ical_escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case ';':
        out += "\\;";
        break;
      case ',':
        out += "\\,";
        break;
      case '\n':
        out += "\\n";
        break;
      // Dropped, so a CR LF pair comes out as one escaped new line.
      case '\r':
        break;
      default:
        // Other control characters have no place in a TEXT value.
        out += static_cast<unsigned char>(c) < 32 || c == 127 ? ' ' : c;
    }
  }
  return out;
}

std::string ical_line(std::string_view line) {
  std::string out;
  size_t width = 0;  // octets on the current physical line
  for (size_t i = 0; i < line.size();) {
    // The length of the UTF-8 character at i.
    const auto lead = static_cast<unsigned char>(line[i]);
    // A stray continuation byte (0x80 to 0xBF) counts as one octet, so i always moves on.
    size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + n > line.size()) n = line.size() - i;
    if (width + n > 75) {
      out += "\r\n ";
      // The blank that opens a continuation line counts towards its 75 octets. A three-octet
      // character at width 73 would reach 76, so it moves whole to the next line.
      width = 1;
    }
    out.append(line.substr(i, n));
    width += n;
    i += n;
  }
  out += "\r\n";
  return out;
}

int full_year(PackedDate d) {
  const int y = date_year(d);
  // A year equal to the pivot falls in the 1900s.
  return y < kCenturyPivot ? 2000 + y : 1900 + y;
}

namespace {

std::string date_value(PackedDate d) {
  return text_printf("%04d%02d%02d", full_year(d), date_month(d), date_day(d));
}

std::string utc_stamp(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  // tm_year counts from 1900 and tm_mon from 0; t = 0 gives 19700101T000000Z.
  return text_printf("%04d%02d%02dT%02d%02d%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace

std::string ical_calendar(std::string_view name, int64_t stamp, std::span<const IcalEvent> events) {
  std::string out;
  out += ical_line("BEGIN:VCALENDAR");
  out += ical_line("VERSION:2.0");
  out += ical_line("PRODID:-//kv//kvpublish//EN");
  out += ical_line("CALSCALE:GREGORIAN");
  out += ical_line("X-WR-CALNAME:" + ical_escape(name));
  const std::string now = utc_stamp(stamp);
  for (const IcalEvent& e : events) {
    // An event without a date is left out of the calendar.
    if (e.date == 0) continue;
    out += ical_line("BEGIN:VEVENT");
    out += ical_line("UID:" + ical_escape(e.uid));
    out += ical_line("DTSTAMP:" + now);
    if (e.time != 0) {
      out += ical_line(text_printf("DTSTART:%sT%02d%02d00", date_value(e.date).c_str(),
                                   time_hour(e.time), time_minute(e.time)));
      out += ical_line(text_printf("DURATION:PT%dM", e.minutes > 0 ? e.minutes : 90));
    } else {
      out += ical_line("DTSTART;VALUE=DATE:" + date_value(e.date));
      // DTEND is exclusive: a match on 5 July ends on 6 July to fill that one day.
      out += ical_line("DTEND;VALUE=DATE:" + date_value(add_days(e.date, 1)));
    }
    out += ical_line("SUMMARY:" + ical_escape(e.summary));
    if (!e.location.empty()) out += ical_line("LOCATION:" + ical_escape(e.location));
    if (!e.description.empty()) out += ical_line("DESCRIPTION:" + ical_escape(e.description));
    out += ical_line("END:VEVENT");
  }
  out += ical_line("END:VCALENDAR");
  return out;
}

}  // namespace kv
