// Birth dates as people write them, and text into the register's code page.
#include "csv/csv_values.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

constexpr CivilDate kToday{2026, 6, 15};

struct DateCase {
  const char* text;
  DateRefusal refusal;
  int year = 0;  // the year the register keeps (two digits)
  int month = 0;
  int day = 0;
};

// clang-format off
const DateCase kDateCases[] = {
    {"31-12-1990", DateRefusal::kNone, 90, 12, 31},
    {"31/12/90", DateRefusal::kNone, 90, 12, 31},
    {"31.12.1990", DateRefusal::kNone, 90, 12, 31},
    {"1990-12-31", DateRefusal::kNone, 90, 12, 31},
    {"5/3/2012", DateRefusal::kNone, 12, 3, 5},
    {"2012-03-05", DateRefusal::kNone, 12, 3, 5},
    {"29-02-2000", DateRefusal::kNone, 0, 2, 29},
    {"01-01-27", DateRefusal::kNone, 27, 1, 1},      // 2027 is to come: 1927
    {"15-06-2026", DateRefusal::kNone, 26, 6, 15},   // today
    {"12/31/1990", DateRefusal::kMonthFirst},        // month first: refused, not read so
    {"12/31/90", DateRefusal::kMonthFirst},
    {"01/02/15", DateRefusal::kTwoCenturies},        // 1915 or 2015
    {"31.12.26", DateRefusal::kTwoCenturies},
    {"01-01-00", DateRefusal::kTwoCenturies},
    {"31-04-1990", DateRefusal::kNoSuchDay},
    {"29-02-1991", DateRefusal::kNoSuchDay},
    {"00-01-1990", DateRefusal::kNoSuchDay},
    {"1990-13-01", DateRefusal::kNoSuchDay},
    {"16-06-2026", DateRefusal::kFuture},
    {"1926-12-31", DateRefusal::kTooOld},            // would read as 2026
    {"31-12-1990 00:00", DateRefusal::kForm},
    {"31-12/1990", DateRefusal::kForm},
    {"1990", DateRefusal::kForm},
    {"31 Dec 1990", DateRefusal::kForm},
    {"31-12-199", DateRefusal::kForm},
    {"-12-1990", DateRefusal::kForm},
};
// clang-format on

class DateTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTable, TakesDayFirstAndIsoAndRefusesWhatItWouldHaveToGuess) {
  const DateCase& c = GetParam();
  PackedDate d = 1;
  EXPECT_EQ(parse_birth_date(c.text, kToday, d), c.refusal) << c.text;
  if (c.refusal == DateRefusal::kNone) {
    EXPECT_EQ(d, make_date(c.year, c.month, c.day)) << c.text;
  } else {
    EXPECT_EQ(d, 0) << c.text;
    EXPECT_NE(date_refusal_text(c.refusal, c.text).find(c.text), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, DateTable, ::testing::ValuesIn(kDateCases));

TEST(BirthDateText, IsReadBackAsTheSameDateForEveryTwoDigitYear) {
  for (int yy = 0; yy < 100; ++yy) {
    const PackedDate d = make_date(yy, 2, 28);
    const std::string text = birth_date_text(d, kToday);
    PackedDate back = 0;
    EXPECT_EQ(parse_birth_date(text, kToday, back), DateRefusal::kNone) << text;
    EXPECT_EQ(back, d) << text;
  }
  EXPECT_EQ(birth_date_text(make_date(90, 12, 31), kToday), "1990-12-31");
  EXPECT_EQ(birth_date_text(make_date(10, 1, 2), kToday), "2010-01-02");
  EXPECT_EQ(birth_date_text(0, kToday), "");
}

struct TextCase {
  const char* utf8;
  const char* cp437;  // nullptr: refused
  int position = 0;
};

// clang-format off
const TextCase kTextCases[] = {
    {"Smith", "Smith"},
    {"Jos\xC3\xA9", "Jos\x82"},                  // é
    {"M\xC3\xBCller", "M\x81ller"},              // ü
    {"\xC3\x85ngstr\xC3\xB6m", "\x8Fngstr\x94m"},  // Å, ö
    {"a\xC2\xA0" "b", "a b"},                    // a no-break space is a blank
    {"Wa\xC5\x82\xC4\x99sa", nullptr, 3},        // ł is not in the code page
    {"Zo\xC3\xAB \xE2\x82\xAC", nullptr, 5},     // nor is the euro sign
    {"two\nlines", nullptr, 4},
    {"tab\there", nullptr, 4},
    {"\xE2\x98\xBA", nullptr, 1},                // a smiley is code 1: a control character
};
// clang-format on

TEST(Utf8ToRegister, TakesTheCodePagesLettersAndNamesTheFirstItLacks) {
  for (const TextCase& c : kTextCases) {
    std::string out;
    TextRefusal why;
    const bool ok = utf8_to_register(c.utf8, out, why);
    EXPECT_EQ(ok, c.cp437 != nullptr) << c.utf8;
    if (ok) {
      EXPECT_EQ(out, c.cp437);
      EXPECT_EQ(register_to_utf8(out), std::string(c.utf8).find("\xC2\xA0") == std::string::npos
                                           ? std::string(c.utf8)
                                           : std::string("a b"));
    } else {
      EXPECT_EQ(why.position, c.position) << c.utf8;
    }
  }
}

}  // namespace
}  // namespace kv
