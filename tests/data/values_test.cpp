/*
 * Checks packed dates and times, their fixed-width text forms, and a set of the numbers 1 to 64.
 * Dates and times are packed into one integer in which 0 means none or invalid, so refused input
 * is compared with 0, and 0 is expected to print as blanks. Tables of cases cover the edges such
 * as leap days, midnight and band limits. The layouts are spelled out as shifts and byte values,
 * so a change of the packing fails here.
 */
#include "data/values.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(PackedDate, BitLayout) {
  PackedDate d = make_date(98, 12, 31);
  // 50176 + 384 + 31 is 50591, above 32767, so a signed 16-bit type would not hold this date.
  EXPECT_EQ(d, (98 << 9) | (12 << 5) | 31);
  EXPECT_EQ(date_year(d), 98);
  EXPECT_EQ(date_month(d), 12);
  EXPECT_EQ(date_day(d), 31);
  EXPECT_EQ(make_date(1998, 12, 31), d);  // year modulo 100
  // 2000 becomes year 0 and packs to 33, which is still distinct from 0, the value for no date.
  EXPECT_EQ(make_date(2000, 1, 1), make_date(0, 1, 1));
}

TEST(PackedDate, ValidityOfDays) {
  struct Case {
    int y, m, d;
    bool valid;
  };
  const Case cases[] = {
      {0, 2, 29, true},  // 00 is a leap year
      {1, 2, 29, false},  {98, 4, 31, false}, {98, 4, 30, true},  {96, 2, 29, true},
      {99, 2, 28, true},  {99, 2, 29, false}, {99, 12, 31, true}, {99, 1, 32, false},
      {99, 1, 0, false},  {99, 0, 1, false},  {99, 13, 1, false}, {99, 6, 31, false},
      {99, 11, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << "-" << c.m << "-" << c.y);
    EXPECT_EQ(make_date(c.y, c.m, c.d) != 0, c.valid);
  }
}

TEST(PackedDate, ParseText) {
  struct Case {
    const char* text;
    PackedDate want;
  };
  const Case cases[] = {
      {"29-02-00", make_date(0, 2, 29)},
      {"29-02-01", 0},
      {"31-04-98", 0},
      {"05-01-99", make_date(99, 1, 5)},
      {"5-01-99", 0},    // too short
      {"05-01-999", 0},  // too long
      {"0a-01-99", 0},   // not digits
      {"", 0},
  };
  // The text is day, month, year in exactly eight characters. A well-formed text with an
  // impossible day, such as 31-04-98, gives 0 just like a malformed one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_date(c.text), c.want);
  }
}

TEST(PackedDate, DayOfWeekAndName) {
  struct Case {
    int y, m, d;
    int dow;
    const char* name;
  };
  // Weekdays count from 0 for Sunday. Two-digit years span two centuries: 85 is taken as 1985 and
  // 24 as 2024.
  const Case cases[] = {
      {98, 1, 1, 4, "Thu"},   {0, 1, 1, 6, "Sat"},    {0, 3, 1, 3, "Wed"},  {0, 2, 29, 2, "Tue"},
      {99, 12, 31, 5, "Fri"}, {19, 12, 31, 2, "Tue"}, {20, 1, 1, 3, "Wed"}, {20, 3, 1, 0, "Sun"},
      {24, 6, 16, 0, "Sun"},  {85, 7, 13, 6, "Sat"},
  };
  for (const Case& c : cases) {
    PackedDate d = make_date(c.y, c.m, c.d);
    SCOPED_TRACE(date_text(d));
    EXPECT_EQ(day_of_week(d), c.dow);
    EXPECT_STREQ(day_name(d), c.name);
  }
  EXPECT_STREQ(day_name(0), "   ");
}

TEST(PackedDate, AddDays) {
  struct Case {
    PackedDate from;
    int days;
    PackedDate want;
  };
  // 31-01-98 plus 30 uses 28 days to reach 28-02 and two more to reach 02-03.
  const Case cases[] = {
      {make_date(99, 12, 31), 1, make_date(0, 1, 1)},
      {make_date(0, 1, 1), -1, make_date(99, 12, 31)},
      {make_date(0, 2, 28), 1, make_date(0, 2, 29)},
      {make_date(1, 2, 28), 1, make_date(1, 3, 1)},
      {make_date(0, 3, 1), -1, make_date(0, 2, 29)},
      {make_date(98, 1, 31), 30, make_date(98, 3, 2)},
      {make_date(98, 3, 2), -30, make_date(98, 1, 31)},
      {make_date(99, 6, 15), 366, make_date(0, 6, 15)},  // across 29-02-00
      {make_date(0, 6, 15), -366, make_date(99, 6, 15)},
      {make_date(98, 5, 5), 0, make_date(98, 5, 5)},
      {0, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << date_text(c.from) << " + " << c.days);
    EXPECT_EQ(add_days(c.from, c.days), c.want) << date_text(add_days(c.from, c.days));
  }
}

TEST(PackedDate, WeekdaysRunOnFromThe1990sToThe2030s) {
  // Stepping a day at a time keeps the weekday in step, also past 2020.
  PackedDate d = make_date(97, 1, 1);
  int dow = day_of_week(d);
  int steps = 0;
  while (d != make_date(40, 1, 1)) {
    d = add_days(d, 1);
    dow = (dow + 1) % 7;
    ++steps;
    // ASSERT ends the test at the first wrong day instead of failing on the thousands after it. It
    // also ends the loop if the date stops moving, since dow goes on.
    ASSERT_EQ(day_of_week(d), dow) << date_text(d);
  }
  EXPECT_EQ(add_days(make_date(97, 1, 1), steps), d);
  EXPECT_EQ(add_days(d, -steps), make_date(97, 1, 1));
}

TEST(PackedTime, MakeAndParse) {
  // 1792 + 30 + 16384 is 18206. The added 16384 sets a bit above the hour, which keeps 00:00 apart
  // from 0.
  EXPECT_EQ(make_time(7, 30), 7 * 256 + 30 + 16384);
  EXPECT_EQ(make_time(0, 0), 16384);  // midnight is not "no time"
  struct Case {
    const char* text;
    PackedTime want;
  };
  const Case cases[] = {
      {"07:30", make_time(7, 30)},
      {"00:00", 16384},
      {"23:59", make_time(23, 59)},
      {"24:00", 0},
      {"12:60", 0},
      {"7:30", 0},
      {"07:300", 0},
      {"0x:30", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_time(c.text), c.want);
  }
  EXPECT_EQ(time_hour(make_time(23, 59)), 23);
  EXPECT_EQ(time_minute(make_time(23, 59)), 59);
}

TEST(TextForms, DatesAndTimes) {
  EXPECT_STREQ(date_text(make_date(99, 1, 5)), "05-01-99");
  EXPECT_STREQ(date_text(0), "        ");
  struct Case {
    int h, m;
    const char* t24;
    const char* t12;
  };
  // On the 12-hour clock, hours 0 and 12 both print as 12, and 13 prints as 1 with a blank for the
  // leading digit, so the width stays at eight.
  const Case cases[] = {
      {0, 0, "00:00", "12:00 AM"},   {0, 5, "00:05", "12:05 AM"},  {7, 30, "07:30", " 7:30 AM"},
      {11, 59, "11:59", "11:59 AM"}, {12, 0, "12:00", "12:00 PM"}, {13, 15, "13:15", " 1:15 PM"},
      {23, 59, "23:59", "11:59 PM"},
  };
  for (const Case& c : cases) {
    PackedTime t = make_time(c.h, c.m);
    EXPECT_STREQ(time_text(t), c.t24);
    EXPECT_STREQ(time_text_12(t), c.t12);
  }
  EXPECT_STREQ(time_text(0), "     ");
  EXPECT_STREQ(time_text_12(0), "        ");
}

TEST(TextForms, SeveralResultsCanBeUsedTogether) {
  // The calls return plain pointers and may run before their texts are copied, so three results
  // must be alive at once. A single shared buffer would break this line.
  std::string line = std::string(date_text(make_date(99, 1, 5))) + " " +
                     date_text(make_date(0, 2, 29)) + " " + date_text(0);
  EXPECT_EQ(line, "05-01-99 29-02-00         ");
  const char* a = time_text(make_time(1, 2));
  const char* b = time_text(make_time(3, 4));
  EXPECT_STREQ(a, "01:02");
  EXPECT_STREQ(b, "03:04");
}

TEST(TextForms, SecondsTwoDigitsSeedBands) {
  EXPECT_STREQ(seconds_text(0), " 00:00:00");
  EXPECT_STREQ(seconds_text(3661), " 01:01:01");
  EXPECT_STREQ(seconds_text(100 * 3600 + 59), " 100:00:59");  // hours not limited

  struct TwoCase {
    int n;
    const char* want;
  };
  // The sign is dropped, and 0 or a number of three digits gives two blanks.
  const TwoCase twos[] = {{0, "  "},   {1, "01"},   {-7, "07"},  {99, "99"},
                          {-99, "99"}, {100, "  "}, {-100, "  "}};
  for (const TwoCase& c : twos) {
    SCOPED_TRACE(c.n);
    EXPECT_STREQ(two_digits(c.n), c.want);
  }

  struct SeedCase {
    int seed;
    const char* want;
  };
  const SeedCase seeds[] = {{0, "     "}, {1, "  1  "}, {4, "  4  "}, {5, " 5-8 "},
                            {8, " 5-8 "}, {9, " 9-16"}, {16, " 9-16"}};
  for (const SeedCase& c : seeds) {
    SCOPED_TRACE(c.seed);
    EXPECT_STREQ(seed_band_text(c.seed), c.want);
  }
}

TEST(NumberSet, BitPositions) {
  struct Case {
    int n;
    int byte;
    uint8_t bit;
  };
  // Number n sits in byte (n - 1) / 8 at bit (n - 1) % 8: 63 gives byte 7, bit 6, which is 0x40.
  const Case cases[] = {{1, 0, 0x01},  {8, 0, 0x80},  {9, 1, 0x01}, {17, 2, 0x01},
                        {33, 4, 0x01}, {63, 7, 0x40}, {64, 7, 0x80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    NumberSet s;
    EXPECT_EQ(set_add(s, c.n), c.n);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.bits[i], i == c.byte ? c.bit : 0) << "byte " << i;
    EXPECT_TRUE(set_test(s, c.n));
    EXPECT_EQ(set_count(s), 1);
  }
}

TEST(NumberSet, OutOfRange) {
  NumberSet s;
  EXPECT_EQ(set_add(s, 0), 0);
  EXPECT_EQ(set_add(s, 65), 0);
  EXPECT_EQ(set_add(s, -1), 0);
  EXPECT_TRUE(set_empty(s));
  set_add(s, 5);
  EXPECT_EQ(set_remove(s, 0), 0);
  EXPECT_EQ(set_remove(s, 65), 0);
  EXPECT_FALSE(set_test(s, 0));
  EXPECT_FALSE(set_test(s, 65));
  EXPECT_EQ(set_count(s), 1);
}

TEST(NumberSet, Operations) {
  NumberSet a;
  set_add(a, 1);
  set_add(a, 10);
  set_add(a, 64);
  // Unlike set_add, which gives back the number, set_remove returns how many members are left: {1,
  // 10, 64} less 10 leaves 2.
  EXPECT_EQ(set_remove(a, 10), 2);
  EXPECT_EQ(set_remove(a, 10), 2);  // not a member: nothing changes
  EXPECT_FALSE(set_test(a, 10));

  NumberSet b;
  set_add(b, 64);
  set_add(b, 30);
  EXPECT_EQ(set_common(a, b), 1);

  // Union and intersection change their first argument, so they work on copies; a has to keep {1,
  // 64} for the removals at the end. They return nonzero while the result has members and 0 when
  // it is empty.
  NumberSet u = a;
  EXPECT_NE(set_union(u, b), 0);
  EXPECT_EQ(set_count(u), 3);
  EXPECT_STREQ(set_text(u), "1 30 64");

  NumberSet i = a;
  EXPECT_NE(set_intersect(i, b), 0);
  EXPECT_STREQ(set_text(i), "64");

  NumberSet c;
  set_add(c, 2);
  EXPECT_EQ(set_intersect(c, a), 0);
  EXPECT_TRUE(set_empty(c));
  NumberSet e;
  EXPECT_EQ(set_union(e, NumberSet{}), 0);

  set_clear(u);
  EXPECT_EQ(set_count(u), 0);
  EXPECT_EQ(set_remove(a, 1), 1);
  EXPECT_EQ(set_remove(a, 64), 0);
}

TEST(NumberSet, TextForm) {
  NumberSet s;
  EXPECT_STREQ(set_text(s), "");
  // Adding from 64 down shows that the text follows the numbers and not the order of adding. The
  // full set gives the longest text: 119 digits and 63 blanks, 182 characters.
  for (int n = 64; n >= 1; --n) set_add(s, n);
  std::string want;
  for (int n = 1; n <= 64; ++n) want += std::to_string(n) + (n < 64 ? " " : "");
  EXPECT_EQ(set_text(s), want);
}

}  // namespace
}  // namespace kv
