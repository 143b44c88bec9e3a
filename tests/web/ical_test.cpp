/*
 * Checks the calendar writer in three steps: the escaping of one value, the folding of one long
 * line, and a whole calendar with a timed and an all-day event. The first two compare strings in
 * memory. The last writes the calendar and a Python script to a temporary directory, runs the
 * script and judges by its exit status and output, so it fails where /usr/bin/python3 or its
 * icalendar module is absent.
 */
#include "web/ical.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/session.h"

namespace kv {
namespace {

// A carriage return and line feed together give one escaped \n, and a control character becomes a
// blank.
TEST(Ical, EscapesTextValues) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a,b;c\\d", "a\\,b\\;c\\\\d"}, {"two\nlines", "two\\nlines"},      {"cr\r\nlf", "cr\\nlf"},
      {"bell\x07", "bell "},          {"M\xC3\xBCller", "M\xC3\xBCller"},
  };
  for (const auto& c : cases) EXPECT_EQ(ical_escape(c.in), c.out) << c.in;
}

TEST(Ical, FoldsLinesAt75OctetsWithoutCuttingACharacter) {
  std::string line = "SUMMARY:";
  // The line has 128 octets, and each two-octet character starts at an even offset. A cut at 75
  // would split the one at 74, so the first physical line must end earlier.
  for (int i = 0; i < 60; ++i) line += "\xC3\xBC";  // 2 octets each
  const std::string folded = ical_line(line);
  ASSERT_GE(folded.size(), 2u);
  EXPECT_EQ(folded.substr(folded.size() - 2), "\r\n");
  std::string unfolded;
  size_t at = 0;
  while (at < folded.size()) {
    const size_t end = folded.find("\r\n", at);
    // Fatal, because npos + 2 wraps to 1 and the loop would go round again from near the start.
    ASSERT_NE(end, std::string::npos);
    const std::string physical = folded.substr(at, end - at);
    EXPECT_LE(physical.size(), 75u);
    // No physical line starts inside a character.
    const size_t body = at == 0 ? 0 : 1;
    if (body < physical.size()) {
      // In UTF-8 a byte of the form 10xxxxxx continues a character, so none may come first after
      // the folding blank.
      EXPECT_NE(static_cast<unsigned char>(physical[body]) & 0xC0, 0x80);
    }
    if (at != 0) {
      EXPECT_EQ(physical[0], ' ');
    }
    unfolded += physical.substr(body);
    at = end + 2;
  }
  EXPECT_EQ(unfolded, line);
}

// The calendar read back by Python's icalendar: what a phone's calendar
// would take in.
TEST(Ical, ReadsBackInPythonsIcalendar) {
  test::TempDir dir;
  IcalEvent timed;
  timed.uid = "t01-e03-m12@kv";
  timed.date = make_date(27, 1, 3);
  timed.time = make_time(14, 30);
  timed.summary = "MS Final: M\xC3\xBCLLER, Jo; \"<x>\" v SMITH\\";
  timed.location = "Centre, court 2";
  timed.description = std::string(200, 'x') + "\nend";
  IcalEvent allday;
  allday.uid = "t01-e04-m1@kv";
  // The last day of the year, with no time set: the script expects plain dates and an end on 1
  // January 2027, as DTEND is exclusive.
  allday.date = make_date(26, 12, 31);
  allday.summary = "WS Round 1";
  const IcalEvent events[] = {timed, allday};
  const std::string cal = ical_calendar("Summer, Open", 1767225600, events);
  EXPECT_EQ(cal.find('\n'), cal.find("\r\n") + 1);
  for (size_t at = 0; (at = cal.find('\n', at)) != std::string::npos; ++at)
    ASSERT_EQ(cal[at - 1], '\r') << "a line feed without its carriage return";

  const std::string ics = dir.str() + "/t.ics";
  // Binary mode keeps the line ends as they are, and the temporary stream closes at the end of the
  // statement, before Python reads the file.
  std::ofstream(ics, std::ios::binary) << cal;
  const std::string script = dir.str() + "/read.py";
  std::ofstream(script) << R"py(import sys, datetime, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
assert str(cal.get('X-WR-CALNAME')) == 'Summer, Open', cal.get('X-WR-CALNAME')
ev = [c for c in cal.walk('VEVENT')]
assert len(ev) == 2, len(ev)
a, b = ev
assert str(a['UID']) == 't01-e03-m12@kv'
assert str(a['SUMMARY']) == 'MS Final: M\u00fcLLER, Jo; "<x>" v SMITH\\', repr(str(a['SUMMARY']))
assert str(a['LOCATION']) == 'Centre, court 2'
assert str(a['DESCRIPTION']) == 'x' * 200 + '\nend'
assert a.decoded('DTSTART') == datetime.datetime(2027, 1, 3, 14, 30), a.decoded('DTSTART')
assert a.decoded('DURATION') == datetime.timedelta(minutes=90)
assert b.decoded('DTSTART') == datetime.date(2026, 12, 31), b.decoded('DTSTART')
assert b.decoded('DTEND') == datetime.date(2027, 1, 1)
assert a.decoded('DTSTAMP') == datetime.datetime(2026, 1, 1, tzinfo=datetime.timezone.utc)
print('ok')
)py";
  const std::string out = dir.str() + "/out.txt";
  // Errors go to the same file as the output, so a failed Python assertion shows in the test's
  // message.
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + ics + "' >'" + out + "' 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(out);
  std::stringstream said;
  said << in.rdbuf();
  EXPECT_EQ(status, 0) << said.str();
  EXPECT_EQ(said.str(), "ok\n");
}

}  // namespace
}  // namespace kv
