/*
 * Parses short query texts and pins down what the parser returns: for bad text an error code and a
 * place, for good text the lists of conditions and sort keys. All tests go through one helper that
 * hands the lines of a query to parse_query, so no player register is involved. Bad texts sit in
 * one table, run row by row by a parameterised test. The tests of good texts first assert success
 * and the list size, then index into the lists, because a failed parse returns empty ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/values.h"
#include "query/query.h"

namespace kv {
namespace {

// Takes a vector so that a test can write the lines of a query as a braced list.
ParseResult parse(std::vector<std::string> lines) {
  return parse_query(lines);
}

// A row needs at least one line, since the failure messages print lines[0]. Both numbers of the
// position count from zero. When the text runs out, the position is just behind the last token,
// not behind trailing blanks or empty lines: "SELECT SURNAME =   " gives offset 16, right after
// the equals sign.
struct ErrorCase {
  std::vector<std::string> lines;
  AppError error;
  QueryPosition at;
};

// The fixture holds no state; it only makes each table row a test of its own, read through
// GetParam.
class QueryErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(QueryErrors, GiveTheCodeAndWhereTheTokenBegins) {
  const ErrorCase& c = GetParam();
  const ParseResult r = parse(c.lines);
  EXPECT_EQ(r.error, c.error) << c.lines[0];
  EXPECT_EQ(r.position, c.at) << c.lines[0] << " at " << r.position.line << ","
                              << r.position.offset;
  // A failed parse leaves nothing behind.
  EXPECT_TRUE(r.query.select.empty() && r.query.exclude.empty() && r.query.sort.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, QueryErrors, ::testing::Values(
    ErrorCase{{"S"}, AppError::kAmbiguousQuery, {0, 0}},
    ErrorCase{{"FOO"}, AppError::kUnknownQuery, {0, 0}},
    ErrorCase{{"  AND SEX = F"}, AppError::kUnknownQuery, {0, 2}},
    ErrorCase{{"& SEX = F"}, AppError::kUnknownQuery, {0, 0}},
    ErrorCase{{"SELECT AD = X"}, AppError::kAmbiguousQuery, {0, 7}},
    ErrorCase{{"SELECT ADR = X"}, AppError::kAmbiguousQuery, {0, 7}},
    ErrorCase{{"SELECT XYZ = 1"}, AppError::kUnknownField, {0, 7}},
    ErrorCase{{"SELECT (SURNAME = A) )"}, AppError::kUnmatchedParen, {0, 21}},
    ErrorCase{{")"}, AppError::kUnmatchedParen, {0, 0}},
    ErrorCase{{"SELECT (SURNAME = A"}, AppError::kExpectedParen, {0, 19}},
    ErrorCase{{"SELECT (SURNAME = A  "}, AppError::kExpectedParen, {0, 19}},
    ErrorCase{{"SELECT (SURNAME = A SELECT"}, AppError::kExpectedParen, {0, 20}},
    ErrorCase{{"SELECT (SURNAME = A EXCLUDE SEX = F)"}, AppError::kExpectedParen, {0, 20}},
    ErrorCase{{"SELECT ("}, AppError::kExpectedParen, {0, 8}},
    ErrorCase{{"SELECT SURNAME = A SELECT SEX = F"}, AppError::kMultipleDefinition, {0, 19}},
    ErrorCase{{"SORT SURNAME", "SORT"}, AppError::kAmbiguousQuery, {1, 0}},
    ErrorCase{{"EX SEX = M", "EXCLUDE SEX = F"}, AppError::kMultipleDefinition, {1, 0}},
    ErrorCase{{"SELECT BORN = 31-02-80"}, AppError::kInvalidDate, {0, 14}},
    ErrorCase{{"SELECT BORN = 29-2-85"}, AppError::kInvalidDate, {0, 14}},
    ErrorCase{{"SELECT BORN = 32-1-80"}, AppError::kInvalidDate, {0, 14}},
    ErrorCase{{"SELECT BORN = 1-13-80"}, AppError::kInvalidDate, {0, 14}},
    ErrorCase{{"SELECT BORN = 1-1-100"}, AppError::kInvalidDate, {0, 14}},
    ErrorCase{{"SELECT BORN = 1-1"}, AppError::kInvalidDate, {0, 14}},
    ErrorCase{{"SELECT BORN = 1.1.80"}, AppError::kInvalidDate, {0, 14}},
    ErrorCase{{"SELECT BORN = 1-0-80"}, AppError::kInvalidDate, {0, 14}},
    ErrorCase{{"SELECT PCODE IN 2000"}, AppError::kBadRelOp, {0, 13}},
    ErrorCase{{"SELECT BORN IN 1-1-80"}, AppError::kBadRelOp, {0, 12}},
    ErrorCase{{"SELECT SEX IN F"}, AppError::kBadRelOp, {0, 11}},
    ErrorCase{{"SELECT SURNAME ~ A"}, AppError::kBadRelOp, {0, 15}},
    ErrorCase{{"SELECT SURNAME ! A"}, AppError::kBadRelOp, {0, 15}},
    ErrorCase{{"SELECT T < 3"}, AppError::kBadRelOp, {0, 11}},
    ErrorCase{{"SELECT T IN 3"}, AppError::kBadRelOp, {0, 9}},
    ErrorCase{{"SELECT PCODE = 32768"}, AppError::kOutOfRange, {0, 15}},
    ErrorCase{{"SELECT PCODE = -32769"}, AppError::kOutOfRange, {0, 15}},
    ErrorCase{{"SELECT PCODE = 99999999999999999999"}, AppError::kOutOfRange, {0, 15}},
    ErrorCase{{"SELECT T = 17"}, AppError::kOutOfRange, {0, 11}},
    ErrorCase{{"SELECT T = 0"}, AppError::kOutOfRange, {0, 11}},
    ErrorCase{{"SELECT T = X"}, AppError::kOutOfRange, {0, 11}},
    ErrorCase{{"SELECT SURNAME = \"VAN DER"}, AppError::kMissingQuote, {0, 17}},
    ErrorCase{{"SELECT SURNAME = \"VAN", "DER\""}, AppError::kMissingQuote, {0, 17}},
    ErrorCase{{"SELECT"}, AppError::kIncompleteQuery, {0, 6}},
    ErrorCase{{"SELECT SURNAME"}, AppError::kIncompleteQuery, {0, 14}},
    ErrorCase{{"SELECT SURNAME =   "}, AppError::kIncompleteQuery, {0, 16}},
    ErrorCase{{"SELECT SEX = F &"}, AppError::kIncompleteQuery, {0, 16}},
    ErrorCase{{"EXCLUDE"}, AppError::kIncompleteQuery, {0, 7}},
    ErrorCase{{"SELECT SEX = F", "EXCLUDE STATE IN 3 &", ""}, AppError::kIncompleteQuery, {1, 20}},
    ErrorCase{{"SELECT SEX = F", "  BOGUS"}, AppError::kUnknownQuery, {1, 2}},
    // A token never spans two lines: ECT is read as a field name.
    ErrorCase{{"SEL", "ECT SEX = F"}, AppError::kUnknownField, {1, 0}},
    // A word without quotes ends at the blank; the rest is read on.
    ErrorCase{{"SELECT SURNAME = VAN DER BERG"}, AppError::kUnknownQuery, {0, 21}},
    // What is no number is read as the next token: X is XOR here.
    ErrorCase{{"SELECT PCODE = X"}, AppError::kIncompleteQuery, {0, 16}},
    // A statement word after SORT is read as a field name: SE is SEX.
    ErrorCase{{"SORT STATE DESC SURNAME SELECT"}, AppError::kUnknownField, {0, 26}},
    ErrorCase{{"SORT PCODE A"}, AppError::kAmbiguousQuery, {0, 11}},
    ErrorCase{{"SORT PCODE DESC DESC"}, AppError::kUnknownField, {0, 16}},
    ErrorCase{{"SORT (SURNAME)"}, AppError::kUnknownField, {0, 5}},
    ErrorCase{{"SELECT " + std::string(101, '(')}, AppError::kTooManyBrackets, {0, 107}}));
// clang-format on

TEST(QueryParse, HundredBracketsAreTheMost) {
  // One hundred nested brackets still parse; the last row of the error table has 101 and fails at
  // offset 107, which is the 7 characters of "SELECT " plus the 100 brackets accepted before.
  const std::string open(100, '(');
  const std::string close(100, ')');
  const ParseResult r = parse({"SELECT " + open + "SEX = F" + close});
  ASSERT_EQ(r.error, AppError::kOk);
  ASSERT_EQ(r.query.select.size(), 1u);
  EXPECT_EQ(r.query.select[0].open_depth, 100);
  EXPECT_EQ(r.query.select[0].close_depth, 0);
}

TEST(QueryParse, ShortWordsAndValuesOfEveryType) {
  // Line ends fall between tokens here, so the three lines read as one query. Words may be cut
  // short as long as they stay unambiguous: SO is enough for SORT, whereas a lone S is an error in
  // the table above. ADD picks the whole address, while AD and ADR would be ambiguous.
  const ParseResult r = parse({"sel t=3 & sex = f | BORN=5/3/60 XOR PCODE >= -12",
                               "OR IDNO NE 1234567 AND ADD IN \"high st\" | ADR1 LT x",
                               "  SO PC D SURN asc GIVNAME"});
  ASSERT_EQ(r.error, AppError::kOk) << r.position.line << "," << r.position.offset;
  EXPECT_TRUE(r.query.has_select);
  EXPECT_FALSE(r.query.has_exclude);
  EXPECT_TRUE(r.query.has_sort);
  const ConditionList& s = r.query.select;
  ASSERT_EQ(s.size(), 7u);
  // Builds an expected condition for a comparison as a whole. Members it does not set, the bracket
  // depths among them, keep their defaults, so it suits conditions outside brackets.
  auto cond = [](int field, ValueType type, int op, int join, int32_t number,
                 std::string text = {}) {
    Condition c;
    c.field = field;
    c.type = type;
    c.op = op;
    c.join = join;
    c.number = number;
    c.text = std::move(text);
    return c;
  };
  // The join stored in a condition is the one that follows it: the OR opening the second line
  // belongs to s[3], the PCODE condition.
  EXPECT_EQ(s[0], cond(kFieldTournament, ValueType::kTournament, kRelEq, kJoinAnd, 3));
  // A letter is held as its upper case character code in number, so f becomes 'F'.
  EXPECT_EQ(s[1], cond(kFieldSex, ValueType::kLetter, kRelEq, kJoinOr, 'F'));
  // Dates are typed day first, but make_date takes year, month, day: 5/3/60 is 5 March.
  EXPECT_EQ(s[2], cond(kFieldBorn, ValueType::kDate, kRelEq, kJoinXor, make_date(60, 3, 5)));
  EXPECT_EQ(s[3], cond(kFieldPcode, ValueType::kShort, kRelGe, kJoinOr, -12));
  EXPECT_EQ(s[4], cond(kFieldIdno, ValueType::kLong, kRelNe, kJoinAnd, 1234567));
  EXPECT_EQ(s[5], cond(kFieldAddr, ValueType::kText, kRelIn, kJoinOr, 0, "HIGH ST"));
  // The last condition has no join after it, so its members are compared one by one and join is
  // left out.
  EXPECT_EQ(s[6].field, kFieldAdr1);
  EXPECT_EQ(s[6].op, kRelLt);
  EXPECT_EQ(s[6].text, "X");
  // Sort keys use the same Condition type, with op holding the direction instead of a relation. A
  // key without a direction, as GIVNAME here, gets kAsc.
  const ConditionList& k = r.query.sort;
  ASSERT_EQ(k.size(), 3u);
  EXPECT_EQ(k[0].field, kFieldPcode);
  EXPECT_EQ(k[0].op, kDesc);
  EXPECT_EQ(k[1].field, kFieldSurname);
  EXPECT_EQ(k[1].op, kAsc);
  EXPECT_EQ(k[2].field, kFieldGivname);
  EXPECT_EQ(k[2].op, kAsc);
}

TEST(QueryParse, BracketDepthsOfEachCondition) {
  const ParseResult r =
      parse({"SELECT ((SEX = M) | SEX = F) & (STATE = VIC | (STATE = WA)) EXCLUDE T = 2"});
  ASSERT_EQ(r.error, AppError::kOk);
  const ConditionList& s = r.query.select;
  ASSERT_EQ(s.size(), 4u);
  // Depths are running levels, not counts of brackets at the condition. SEX = M starts at level 2
  // and its one closing bracket leaves 1; STATE = WA starts at 2 and its two leave 0.
  const int open[] = {2, 1, 1, 2};
  const int close[] = {1, 0, 1, 0};
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].open_depth, open[i]) << i;
    EXPECT_EQ(s[i].close_depth, close[i]) << i;
  }
  ASSERT_EQ(r.query.exclude.size(), 1u);
  // EXCLUDE has a list of its own and starts again at level 0.
  EXPECT_EQ(r.query.exclude[0].open_depth, 0);
}

TEST(QueryParse, TextValues) {
  // The expected text is upper case even for quoted values. Quotes keep blanks and brackets as
  // text, but only at the start of a value: in a"b the quote is an ordinary character. Without
  // quotes a bracket ends the word, so O'Neil)) closes both levels.
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"SELECT SURNAME=smith", "SMITH"},
      {"SELECT SURNAME = \"van der berg\"", "VAN DER BERG"},
      {"SELECT SURNAME = \"\"", ""},
      {"SELECT SURNAME = \"(A)\"", "(A)"},
      {"SELECT ((SURNAME = O'Neil))", "O'NEIL"},
      {"SELECT SURNAME = a\"b", "A\"B"},
      {"SELECT SURNAME = )", ""},
  };
  for (const Case& c : cases) {
    const ParseResult r = parse({c.line});
    // Only the last row ends in a blank and a bracket. Its parse fails, so there is no condition
    // to index and its text is not compared.
    if (std::string(c.line).ends_with(" )")) {
      // No word before the bracket: an empty value, then an unmatched ')'.
      EXPECT_EQ(r.error, AppError::kUnmatchedParen);
      continue;
    }
    ASSERT_EQ(r.error, AppError::kOk) << c.line;
    ASSERT_EQ(r.query.select.size(), 1u) << c.line;
    EXPECT_EQ(r.query.select[0].text, c.text) << c.line;
    EXPECT_EQ(r.query.select[0].close_depth, 0) << c.line;
  }
}

TEST(QueryParse, NumbersAndDates) {
  // Field types treat large numbers differently: IDNO is held at INT32_MAX, while PCODE past 16
  // bits is an error in the table above. BORN = 0 is accepted as plain zero, not as a date, and
  // SEX = 7 stores the character '7', not the value 7.
  struct Case {
    const char* line;
    int32_t number;
  } cases[] = {
      {"SELECT PCODE = -32768", -32768},
      {"SELECT PCODE = 32767", 32767},
      {"SELECT PCODE = +7", 7},
      {"SELECT IDNO = 99999999999", INT32_MAX},
      {"SELECT IDNO = -5", -5},
      {"SELECT BORN = 0", 0},
      {"SELECT BORN = 29/2/84", make_date(84, 2, 29)},
      {"SELECT BORN = 1-1-0", make_date(0, 1, 1)},
      {"SELECT SEX = m", 'M'},
      {"SELECT SEX = 7", '7'},
      {"SELECT T = 16", 16},
  };
  for (const Case& c : cases) {
    const ParseResult r = parse({c.line});
    ASSERT_EQ(r.error, AppError::kOk) << c.line;
    ASSERT_EQ(r.query.select.size(), 1u) << c.line;
    EXPECT_EQ(r.query.select[0].number, c.number) << c.line;
  }
}

TEST(QueryParse, EmptyAndBlankTextsAreCompleteAndSelectNothingOut) {
  // The first element spells out its type because bare braces give the list nothing to deduce
  // from. SORT without keys counts as complete, unlike SELECT or EXCLUDE without a condition,
  // which are errors.
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{}, {""}, {"   ", "\t"}, {"SORT"}, {"SORT PCODE DESC"}}) {
    const ParseResult r = parse(lines);
    EXPECT_EQ(r.error, AppError::kOk);
    EXPECT_FALSE(r.query.has_select);
    EXPECT_FALSE(r.query.has_exclude);
  }
}

}  // namespace
}  // namespace kv
