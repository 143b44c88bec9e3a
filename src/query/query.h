// The player selection language: up to three statements over the fields of
// the player file,
//   SELECT <conditions>   keep the players for whom the conditions hold
//   EXCLUDE <conditions>  drop the players for whom they hold
//   SORT <keys>           order the rest (SORT comes last)
// where a condition is FIELD OPERATOR VALUE, conditions are joined by AND,
// OR and XOR (applied left to right, no precedence) and grouped with
// brackets, and a sort key is a field name with an optional ASC or DESC.
// Words may be shortened to any prefix that names one keyword alone.
//
// The text is parsed into one condition list per statement; a list is
// evaluated against an encoded player record in place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/app_error.h"
#include "data/bytes.h"

namespace kv {

enum class WordClass : uint8_t { kStatement, kField, kRelational, kLogical, kDirection };
enum class ValueType : uint8_t { kNone, kText, kDate, kLetter, kShort, kLong, kTournament };

// Codes of the statement, field, relational, logical and direction words.
enum QueryStatement : int { kSelect = 1, kExclude = 2, kSort = 3 };
enum QueryField : int {
  kFieldSurname = 1,
  kFieldGivname = 2,
  kFieldBorn = 3,
  kFieldSex = 4,
  kFieldAddr = 5,
  kFieldAdr1 = 6,
  kFieldAdr2 = 7,
  kFieldAdr3 = 8,
  kFieldPcode = 9,
  kFieldState = 10,
  kFieldIdno = 11,
  kFieldAhphone = 12,
  kFieldBhphone = 13,
  kFieldTournament = 14,
};
enum QueryRelation : int { kRelEq = 1, kRelNe, kRelLe, kRelLt, kRelGe, kRelGt, kRelIn };
enum QueryJoin : int { kJoinNone = 0, kJoinAnd = 1, kJoinOr = 2, kJoinXor = 3 };
enum QueryDirection : int { kAsc = 1, kDesc = 2 };

// One word of the language. Operators with two spellings ("=" and "EQ")
// have one entry per spelling.
struct Keyword {
  const char* text;
  WordClass word_class;
  int code;
  ValueType type;  // fields only
};
// Every word, in the order they are tried: the relational operators with
// the longer of two that share a start first.
std::span<const Keyword> query_keywords();

// One condition of SELECT or EXCLUDE, or one key of SORT.
struct Condition {
  int field = 0;  // QueryField
  ValueType type = ValueType::kNone;
  int join = kJoinNone;  // joins this condition to the next one
  int op = 0;            // QueryRelation, or QueryDirection in SORT
  int open_depth = 0;    // bracket depth at which the condition starts
  int close_depth = 0;   // bracket depth after the brackets closed behind it
  int32_t number = 0;    // letter, short or long number, packed date, tournament
  std::string text;      // a text value, in upper case
  bool operator==(const Condition&) const = default;
};
using ConditionList = std::vector<Condition>;

struct Query {
  ConditionList select;
  ConditionList exclude;
  ConditionList sort;
  bool has_select = false;
  bool has_exclude = false;
  bool has_sort = false;
};

// A place in the query text: line (0-based, of the lines given) and the
// offset in it. line -1: no place.
struct QueryPosition {
  int line = -1;
  int offset = 0;
  bool known() const { return line >= 0; }
  bool operator==(const QueryPosition&) const = default;
};

struct ParseResult {
  AppError error = kOk;
  // Where the token being read when the error was found begins; at the end
  // of the text, just after the last token.
  QueryPosition position;
  Query query;  // empty after an error
};

// Parses the lines as one text; the end of a line counts as a blank.
[[nodiscard]] ParseResult parse_query(std::span<const std::string> lines);

// True when the condition list holds for the encoded player record
// (kPlayerRecordSize bytes). An empty list holds for nobody.
bool query_matches(const ConditionList& list, ConstBytes record);
// How record a sorts against record b by the SORT keys: < 0, 0 or > 0.
int query_sort_compare(const ConditionList& keys, ConstBytes a, ConstBytes b);
// The SORT keys of a record as bytes of a fixed length per key list, which
// compare byte by byte (as memcmp does) in the order query_sort_compare
// gives: folded texts padded with zeros, numbers big-endian with the sign
// bit flipped, each key's bytes inverted for DESC.
void query_sort_key(const ConditionList& keys, ConstBytes record, std::string& out);

}  // namespace kv
