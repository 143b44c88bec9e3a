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
// evaluated against an encoded player record in place. query_matches and
// its kin are the plain reading of the rules; a pass over the whole file
// uses the prepared forms below, which give the same answers faster.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/app_error.h"
#include "data/bytes.h"
#include "data/player_columns.h"
#include "data/player_file.h"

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
  AppError error = AppError::kOk;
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

// A batch of up to 64 records read in a pass, each copy holding only the
// bytes the query looks at, at their own places in the record; no other
// byte of a copy is ever read. Copying a few words of each record lets the
// conditions be tried over the whole batch at once.
class RecordBatch {
 public:
  static constexpr int kSize = 64;
  // needed: the byte ranges looked at, from the add_needs calls below.
  explicit RecordBatch(std::span<const FieldAt> needed);
  void add(ConstBytes record) {  // kPlayerRecordSize bytes
    auto* copy = reinterpret_cast<uint8_t*>(store_.data() + static_cast<size_t>(count_) * kStride);
    for (uint16_t at : words_) std::memcpy(copy + at, record.data() + at, 8);
    ++count_;
  }
  void clear() { count_ = 0; }
  int count() const { return count_; }
  bool full() const { return count_ == kSize; }
  ConstBytes record(int j) const;

 private:
  static constexpr size_t kStride = 45;  // words per record copy
  static_assert(kStride * 8 >= kPlayerRecordSize);
  std::vector<uint16_t> words_;  // the offsets of the words copied
  std::vector<uint64_t> store_;
  int count_ = 0;
};

// A condition list made ready for a pass over many records: each
// condition's field place, value and relation are worked out once, and the
// walk through its brackets becomes a fixed list of steps. Every form of
// matches answers what query_matches answers for the same list (over the
// columns: for the record whose fields the columns hold).
class PreparedConditions {
 public:
  explicit PreparedConditions(const ConditionList& list);
  // Adds the byte ranges of a record that matches looks at.
  void add_needs(std::vector<FieldAt>& needs) const;
  bool matches(ConstBytes record) const;
  // Bit j set when the batch's record j passes.
  uint64_t matches(const RecordBatch& batch) const;

  // Makes the conditions ready to be tried on the player columns in place
  // of the records: false when a condition reads a field the columns do not
  // hold (a name, an address, a phone, the player id, a tournament past
  // 16). Each condition over a field of a few values (state, sex) is worked
  // out once for each value. Holds for those columns while they do not change.
  [[nodiscard]] bool bind_columns(const PlayerColumns& columns);
  // Whether every condition reads only fields the columns hold: bind_columns
  // can then fail only on columns that hold too many different states.
  bool on_columns() const;
  // The count slots from first on (within the columns' size), after
  // bind_columns answered true for the same columns: out[j] is 0xFF when
  // slot first + j passes, 0 when not.
  void matches(const PlayerColumns& columns, size_t first, size_t count, uint8_t* out) const;

  static constexpr int kTextWords = 4;  // of 8 bytes: room for the longest text field

 private:
  enum class TestKind : uint8_t {
    kText,       // a text field against a value
    kTextEqual,  // a text field equal to a value, or not
    kTextIn,     // a value in a text field
    kFixed,      // known beforehand: number
    kLetter,
    kShort,
    kDate,
    kLong,
    kBit,    // a tournament
    kOther,  // evaluated as query_matches does
  };
  struct Test {
    TestKind kind = TestKind::kOther;
    // Bit 0, 1 or 2 set when the relation holds for d < 0, d = 0, d > 0.
    uint8_t holds_for = 0;
    uint8_t mask = 0;                     // kBit: the tournament's bit in its byte
    uint16_t offset = 0;                  // the field, or the byte of a tournament bit
    uint16_t size = 0;                    // text bytes that count (the last one never does)
    int words = 0;                        // 8-byte words a text field is read in
    uint64_t keep[kTextWords] = {};       // the bytes of each word that count
    uint64_t value[kTextWords] = {};      // the value as the field is read
    uint64_t case_bits[kTextWords] = {};  // bit 5 of each byte where the value has a letter
    int32_t number = 0;
    Condition condition;  // kTextIn, kOther: as given
  };
  enum class StepKind : uint8_t { kTest, kOpen, kClose };
  // kTest combines a test's value with the running result by join; kOpen
  // starts a group, kClose ends it and combines its value by join.
  struct Step {
    StepKind kind;
    uint8_t join;
    uint32_t test;
  };
  static void prepare_text(const Condition& c, Test& t);
  static void prepare_equal(std::string_view value, Test& t);
  static void prepare_in(const Condition& c, Test& t);
  template <TestKind kKind>
  static bool test(const Test& t, ConstBytes record);
  static bool test_any(const Test& t, ConstBytes record);
  static uint64_t test_batch(const Test& t, const RecordBatch& batch);
  template <class TestOne>
  uint64_t evaluate(TestOne&& test_one) const;
  void add_group(const ConditionList& list, size_t& i, int depth);
  std::vector<Test> tests_;
  std::vector<Step> steps_;
  int max_depth_ = 0;  // of the groups open at once

  // A test over one column: a fixed answer; a byte column (state codes or
  // sex) equal to a value, or not, or looked up in a table; a 16-bit column
  // (born, pcode) against a number; tournament bits.
  enum class ColumnKind : uint8_t { kFixed, kEqual, kNotEqual, kTable, kRange, kBits };
  enum class Column : uint8_t { kState, kSex, kBorn, kPcode, kTourns };
  struct ColumnTest {
    ColumnKind kind = ColumnKind::kFixed;
    Column column = Column::kState;
    uint8_t value = 0;    // kFixed: the answer; kEqual, kNotEqual: the byte
    uint16_t number = 0;  // kRange: the number; kBits: the bits looked at
    // kRange: the answers for a value below, equal to and above the number;
    // kBits: equal for any bit set, above for none.
    uint8_t below = 0, equal = 0, above = 0;
    uint32_t table = 0;  // kTable: in tables_
  };
  static bool column_held(const Test& t);
  bool bind_column(const Test& t, const PlayerColumns& columns, ColumnTest& out);
  static void column_test(const ColumnTest& t, const PlayerColumns& columns, const uint8_t* table,
                          size_t first, size_t count, uint8_t* out);
  std::vector<ColumnTest> column_tests_;
  std::vector<std::array<uint8_t, 256>> tables_;
  mutable std::vector<uint8_t> scratch_;  // the results of the groups open, and a test's
};

// The SORT keys made ready the same way: write puts the bytes query_sort_key
// makes, width of them, for a record.
class PreparedSortKey {
 public:
  explicit PreparedSortKey(const ConditionList& keys);
  void add_needs(std::vector<FieldAt>& needs) const;
  size_t width() const { return width_; }
  // Whether the keys read only fields the player columns hold, so that
  // write may be given a record made of them (PlayerColumns::put_into);
  // without columns, whether they can (state keys need the state codes).
  bool on_columns(const PlayerColumns* columns) const;
  void write(ConstBytes record, uint8_t* out) const;

 private:
  struct Part {
    int field = 0;
    uint16_t offset = 0;
    uint16_t size = 0;
    bool descending = false;
  };
  std::vector<Part> parts_;
  size_t width_ = 0;
};

}  // namespace kv
