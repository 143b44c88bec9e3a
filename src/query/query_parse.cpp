// The parser: a five-state machine over the tokens of the query lines.
//   state 1  a statement word, a logical operator or ")"
//   state 2  a field name, or "(" outside SORT
//   state 3  a relational operator
//   state 4  a value of the field's type
//   state 5  a field name or a direction (SORT only)
#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include "data/values.h"
#include "query/query.h"

namespace kv {

namespace {

// clang-format off
constexpr std::array<Keyword, 38> kTable = {{
    {"SELECT",     WordClass::kStatement,  kSelect,          ValueType::kNone},
    {"EXCLUDE",    WordClass::kStatement,  kExclude,         ValueType::kNone},
    {"SORT",       WordClass::kStatement,  kSort,            ValueType::kNone},
    {"SURNAME",    WordClass::kField,      kFieldSurname,    ValueType::kText},
    {"GIVNAME",    WordClass::kField,      kFieldGivname,    ValueType::kText},
    {"BORN",       WordClass::kField,      kFieldBorn,       ValueType::kDate},
    {"SEX",        WordClass::kField,      kFieldSex,        ValueType::kLetter},
    {"ADDR",       WordClass::kField,      kFieldAddr,       ValueType::kText},
    {"ADR1",       WordClass::kField,      kFieldAdr1,       ValueType::kText},
    {"ADR2",       WordClass::kField,      kFieldAdr2,       ValueType::kText},
    {"ADR3",       WordClass::kField,      kFieldAdr3,       ValueType::kText},
    {"PCODE",      WordClass::kField,      kFieldPcode,      ValueType::kShort},
    {"STATE",      WordClass::kField,      kFieldState,      ValueType::kText},
    {"IDNO",       WordClass::kField,      kFieldIdno,       ValueType::kLong},
    {"AHPHONE",    WordClass::kField,      kFieldAhphone,    ValueType::kText},
    {"BHPHONE",    WordClass::kField,      kFieldBhphone,    ValueType::kText},
    {"TOURNAMENT", WordClass::kField,      kFieldTournament, ValueType::kTournament},
    {"=",          WordClass::kRelational, kRelEq,           ValueType::kNone},
    {"EQ",         WordClass::kRelational, kRelEq,           ValueType::kNone},
    {"!=",         WordClass::kRelational, kRelNe,           ValueType::kNone},
    {"NE",         WordClass::kRelational, kRelNe,           ValueType::kNone},
    {"<=",         WordClass::kRelational, kRelLe,           ValueType::kNone},
    {"LE",         WordClass::kRelational, kRelLe,           ValueType::kNone},
    {"<",          WordClass::kRelational, kRelLt,           ValueType::kNone},
    {"LT",         WordClass::kRelational, kRelLt,           ValueType::kNone},
    {">=",         WordClass::kRelational, kRelGe,           ValueType::kNone},
    {"GE",         WordClass::kRelational, kRelGe,           ValueType::kNone},
    {">",          WordClass::kRelational, kRelGt,           ValueType::kNone},
    {"GT",         WordClass::kRelational, kRelGt,           ValueType::kNone},
    {"IN",         WordClass::kRelational, kRelIn,           ValueType::kNone},
    {"&",          WordClass::kLogical,    kJoinAnd,         ValueType::kNone},
    {"AND",        WordClass::kLogical,    kJoinAnd,         ValueType::kNone},
    {"|",          WordClass::kLogical,    kJoinOr,          ValueType::kNone},
    {"OR",         WordClass::kLogical,    kJoinOr,          ValueType::kNone},
    {"^",          WordClass::kLogical,    kJoinXor,         ValueType::kNone},
    {"XOR",        WordClass::kLogical,    kJoinXor,         ValueType::kNone},
    {"ASC",        WordClass::kDirection,  kAsc,             ValueType::kNone},
    {"DESC",       WordClass::kDirection,  kDesc,            ValueType::kNone},
}};
// clang-format on
constexpr int kMaxDepth = 100;

// Folds only a to z, whatever the locale; other characters pass unchanged. The texts in kTable are
// already in capitals, so the matchers fold just the query side.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reading position over the lines; a token never spans two lines.
class Reader {
 public:
  // Keeps a view of the lines and no copy, so the strings must outlive the reader and stay
  // unchanged while it is in use.
  explicit Reader(std::span<const std::string> lines) : lines_(lines) {}

  // Skips blanks, tabs and line ends; false at the end of the text.
  bool skip_blanks() {
    while (line_ < lines_.size()) {
      const std::string& l = lines_[line_];
      while (pos_ < l.size() && is_blank(l[pos_])) ++pos_;
      // A true result means that rest() has at least one character, which is not a blank. The
      // parser's states rely on this when they look at the first character without a size check.
      if (pos_ < l.size()) return true;
      ++line_;
      pos_ = 0;
    }
    return false;
  }
  // The rest of the current line.
  std::string_view rest() const { return std::string_view(lines_[line_]).substr(pos_); }
  // Both numbers count from 0: the index of the line, then the character within it.
  QueryPosition here() const { return {static_cast<int>(line_), static_cast<int>(pos_)}; }
  // Consumes n characters of the current line as one token.
  void take(size_t n) {
    pos_ += n;
    // Recorded here and not in skip_blanks(), so that trailing blanks and empty lines do not move
    // the place reported for a query that stops too early.
    last_end_ = here();
  }
  // Just after the last token (the start when none was read).
  QueryPosition last_end() const { return last_end_; }

 private:
  std::span<const std::string> lines_;
  size_t line_ = 0;
  size_t pos_ = 0;
  QueryPosition last_end_{0, 0};
};

bool class_allowed(WordClass c, std::initializer_list<WordClass> allowed) {
  return std::find(allowed.begin(), allowed.end(), c) != allowed.end();
}

// With word null and tie false, no allowed keyword shares even its first character with the text.
// On a tie, length still holds the tied count.
struct WordMatch {
  const Keyword* word = nullptr;  // nullptr: none, or a tie when tie is set
  size_t length = 0;
  bool tie = false;
};

// The keyword of the allowed classes that agrees with the most characters
// of the text.
WordMatch match_word(std::string_view text, std::initializer_list<WordClass> allowed) {
  // Keywords may be shortened as far as they stay distinct. Among the fields, "SU" agrees with
  // SURNAME in 2 characters and with SEX and STATE in 1, so SURNAME wins; "S" alone gives 1 for
  // all three, a tie. The count stops at the first difference, so characters after it stay in the
  // text for the next state.
  WordMatch best;
  for (const Keyword& k : kTable) {
    if (!class_allowed(k.word_class, allowed)) continue;
    const std::string_view kw(k.text);
    size_t n = 0;
    while (n < kw.size() && n < text.size() && upper(text[n]) == kw[n]) ++n;
    // Needed because best.length starts at 0: a keyword with nothing in common would otherwise
    // count as equal to it and turn "no match" into a tie.
    if (n == 0) continue;
    if (n > best.length) {
      // A longer match also clears an earlier tie. For "ADR2", ADR1 first leads with 3 characters,
      // then ADR2 reaches 4 and stands alone.
      best = {&k, n, false};
    } else if (n == best.length) {
      best.tie = true;
    }
  }
  if (best.tie) best.word = nullptr;
  return best;
}

// The first relational operator in table order whose whole text stands at
// the start of the text.
const Keyword* match_relation(std::string_view text) {
  // Table order matters here: "<=" and ">=" must stay ahead of "<" and ">". For "<=5" the row "<="
  // is met first and leaves "5"; if "<" came first, the "=" would be left over as part of the
  // value. Unlike match_word(), this accepts no shortened forms.
  for (const Keyword& k : kTable) {
    if (k.word_class != WordClass::kRelational) continue;
    const std::string_view kw(k.text);
    if (kw.size() > text.size()) continue;
    bool same = true;
    for (size_t i = 0; i < kw.size() && same; ++i) same = upper(text[i]) == kw[i];
    if (same) return &k;
  }
  return nullptr;
}

// A signed decimal number read as far as it goes; nothing is consumed when
// no digit follows the sign. Large numbers stop growing at a bound far
// beyond every range the values accept.
struct Number {
  int64_t value = 0;
  size_t length = 0;
};
Number read_number(std::string_view text, bool allow_sign) {
  size_t i = 0;
  bool negative = false;
  if (allow_sign && i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // The empty result has value 0 and length 0, so callers tell a missing number from a written 0
  // by the length.
  if (i >= text.size() || !is_digit(text[i])) return {};
  int64_t v = 0;
  constexpr int64_t kBound = int64_t{1} << 40;
  while (i < text.size() && is_digit(text[i])) {
    // The last step that still grows v starts below 2^40, so v stays under about 1.1e13 and cannot
    // overflow 64 bits. Later digits are still counted in the length, so the whole number is
    // consumed as one token.
    if (v < kBound) v = v * 10 + (text[i] - '0');
    ++i;
  }
  return {negative ? -v : v, i};
}

// Holds the state for a single run. For "SELECT (SEX = M) SORT SURNAME DESC" the states go 1, 2, 2
// after the bracket, 3, 4, 1, 1 after the closing bracket, 2, 5, 2. States 3, 4 and 5 are entered
// only after field() has appended a condition, so last_condition() is not null there.
class Parser {
 public:
  explicit Parser(std::span<const std::string> lines) : in_(lines) {}

  // On an error the result carries the code and position but not the conditions read so far. The
  // query is moved out, so a parser serves for one run.
  ParseResult run() {
    ParseResult r;
    r.error = parse();
    if (r.error != AppError::kOk) {
      r.position = error_at_;
    } else {
      r.query = std::move(query_);
    }
    return r;
  }

 private:
  // Notes the place and hands the code back, so that a state can record and return an error in one
  // expression.
  AppError fail(AppError e, QueryPosition at) {
    error_at_ = at;
    return e;
  }

  AppError parse() {
    // Each handler consumes its token and sets the next state, or fails. A value may consume
    // nothing, but it moves on to state 1, which either takes a token or fails, so the loop ends.
    while (in_.skip_blanks()) {
      const QueryPosition at = in_.here();
      AppError e = AppError::kOk;
      switch (state_) {
        case 1:
          e = statement_or_join(at);
          break;
        case 2:
          e = field_or_bracket(at);
          break;
        case 3:
          e = relation(at);
          break;
        case 4:
          e = value(at);
          break;
        default:
          e = sort_key(at);
          break;
      }
      if (e != AppError::kOk) return e;
    }
    return at_end();
  }

  // Decides whether the text may stop in the current state. An open bracket is reported ahead of
  // an incomplete condition. Text with no tokens ends in state 1 and gives an empty query without
  // error.
  AppError at_end() {
    const QueryPosition at = in_.last_end();
    if (depth_ > 0) return fail(AppError::kExpectedParen, at);
    const bool in_sort = current_ == kSort;
    // State 2 is a valid end within SORT, since it is also the state after a direction, as in
    // "SORT BORN DESC". Elsewhere it means that a statement, a join or a "(" still waits for its
    // condition.
    if ((state_ == 2 && !in_sort) || state_ == 3 || state_ == 4)
      return fail(AppError::kIncompleteQuery, at);
    return AppError::kOk;
  }

  // The list that current_ selects, or null before the first statement word.
  ConditionList* list() {
    switch (current_) {
      case kSelect:
        return &query_.select;
      case kExclude:
        return &query_.exclude;
      case kSort:
        return &query_.sort;
      default:
        return nullptr;
    }
  }
  Condition* last_condition() {
    ConditionList* l = list();
    return l == nullptr || l->empty() ? nullptr : &l->back();
  }

  AppError statement_or_join(QueryPosition at) {
    // A closing bracket leaves the state at 1, so several can follow each other. Each lowers
    // close_depth of the latest condition by one: after "((SEX = M))" that condition has
    // open_depth 2 and close_depth 0.
    if (in_.rest()[0] == ')') {
      if (depth_ == 0) return fail(AppError::kUnmatchedParen, at);
      --depth_;
      if (Condition* c = last_condition()) c->close_depth = depth_;
      in_.take(1);
      return AppError::kOk;
    }
    const WordMatch m = match_word(in_.rest(), {WordClass::kStatement, WordClass::kLogical});
    if (m.tie) return fail(AppError::kAmbiguousQuery, at);
    if (m.word == nullptr) return fail(AppError::kUnknownQuery, at);
    if (m.word->word_class == WordClass::kLogical) {
      Condition* c = last_condition();
      // A join needs a condition before it in the same list, so a query cannot begin with AND.
      // This also ensures that current_ is set whenever state 2 is reached.
      if (c == nullptr) return fail(AppError::kUnknownQuery, at);
      // The join is stored on the condition to its left; the one on its right is appended
      // afterwards by field().
      c->join = m.word->code;
    } else {
      // Brackets must be closed within their own statement, so depth_ is 0 whenever a new list
      // begins.
      if (depth_ > 0) return fail(AppError::kExpectedParen, at);
      bool* built = m.word->code == kSelect    ? &query_.has_select
                    : m.word->code == kExclude ? &query_.has_exclude
                                               : &query_.has_sort;
      // The flag and not the list is tested, because SORT may stand without keys and still counts
      // as given.
      if (*built) return fail(AppError::kMultipleDefinition, at);
      *built = true;
      current_ = m.word->code;
    }
    in_.take(m.length);
    state_ = 2;
    return AppError::kOk;
  }

  AppError field_or_bracket(QueryPosition at) {
    // The state stays at 2 after a bracket, so more brackets or a field may follow. In SORT a "("
    // goes on to field() and is refused there as an unknown field.
    if (current_ != kSort && in_.rest()[0] == '(') {
      if (depth_ >= kMaxDepth) return fail(AppError::kTooManyBrackets, at);
      ++depth_;
      in_.take(1);
      return AppError::kOk;
    }
    return field(at, {WordClass::kField});
  }

  // Fields and directions compete in one match, so a shortened word must be distinct among both:
  // "A" fits ASC as well as ADDR and is a tie, while "AS" is enough for ASC.
  AppError sort_key(QueryPosition at) {
    return field(at, {WordClass::kField, WordClass::kDirection});
  }

  AppError field(QueryPosition at, std::initializer_list<WordClass> allowed) {
    const WordMatch m = match_word(in_.rest(), allowed);
    if (m.tie) return fail(AppError::kAmbiguousQuery, at);
    if (m.word == nullptr) return fail(AppError::kUnknownField, at);
    in_.take(m.length);
    // A direction changes the key just read and adds no condition. The move to state 2 then admits
    // only a field, so a key takes at most one direction.
    if (m.word->word_class == WordClass::kDirection) {
      // Only reached in state 5, right after a sort key.
      last_condition()->op = m.word->code;
      state_ = 2;
      return AppError::kOk;
    }
    Condition c;
    c.field = m.word->code;
    c.type = m.word->type;
    // Both depths start at the current bracket level. They differ only once closing brackets after
    // the condition lower close_depth.
    c.open_depth = c.close_depth = depth_;
    // In SORT, op holds the direction in place of a relation. It starts as ascending, so the
    // direction may be left out, and state 5 lets the next word be either a direction or another
    // key. States 2 and 5 lead only to each other here, so the SORT list runs to the end of the
    // text.
    if (current_ == kSort) {
      c.op = kAsc;
      state_ = 5;
    } else {
      state_ = 3;
    }
    list()->push_back(std::move(c));
    return AppError::kOk;
  }

  AppError relation(QueryPosition at) {
    const Keyword* op = match_relation(in_.rest());
    // The reference points into the list, so it holds only while nothing is appended; this state
    // appends nothing.
    Condition& c = *last_condition();
    // IN is accepted for text fields only; on a number, date or letter field it is refused like an
    // unknown operator.
    if (op == nullptr || (op->code == kRelIn && c.type != ValueType::kText)) {
      return fail(AppError::kBadRelOp, at);
    }
    c.op = op->code;
    in_.take(std::string_view(op->text).size());
    state_ = 4;
    return AppError::kOk;
  }

  AppError value(QueryPosition at) {
    Condition& c = *last_condition();
    const std::string_view text = in_.rest();
    switch (c.type) {
      case ValueType::kLetter:
        // Takes exactly one character, whatever it is. The unsigned cast keeps codes above 127
        // from becoming negative numbers.
        c.number = static_cast<unsigned char>(upper(text[0]));
        in_.take(1);
        break;
      case ValueType::kShort: {
        const Number n = read_number(text, true);
        // Numbers outside 16 bits are an error here, whereas kLong pulls them to the nearest
        // limit. With no digits the value is 0 and nothing is consumed, so the same text is read
        // next in state 1.
        if (n.value < INT16_MIN || n.value > INT16_MAX) return fail(AppError::kOutOfRange, at);
        c.number = static_cast<int32_t>(n.value);
        if (n.length > 0) in_.take(n.length);
        break;
      }
      case ValueType::kLong: {
        const Number n = read_number(text, true);
        // For example, 9999999999 becomes 2147483647. The clamp must come before the cast, which
        // would otherwise keep only the low 32 bits.
        c.number = static_cast<int32_t>(std::clamp<int64_t>(n.value, INT32_MIN, INT32_MAX));
        if (n.length > 0) in_.take(n.length);
        break;
      }
      case ValueType::kTournament: {
        // Tournament numbers can only be tested for equal or not equal. The relation has already
        // been consumed, so the position reported is that of the value.
        if (c.op != kRelEq && c.op != kRelNe) return fail(AppError::kBadRelOp, at);
        const Number n = read_number(text, false);
        // A missing number reads as 0 and fails here too, so n.length is at least 1 below.
        if (n.value < 1 || n.value > 16) return fail(AppError::kOutOfRange, at);
        c.number = static_cast<int32_t>(n.value);
        in_.take(n.length);
        break;
      }
      case ValueType::kDate: {
        const AppError e = date_value(c, text);
        if (e != AppError::kOk) return fail(e, at);
        break;
      }
      case ValueType::kText: {
        const AppError e = text_value(c, text);
        if (e != AppError::kOk) return fail(e, at);
        break;
      }
      // No field row in kTable has a type that leads here; a new ValueType given to a field needs
      // its own case above.
      default:
        return fail(AppError::kSqlInternal, at);
    }
    // Shared by all types: a finished value allows a join, a closing bracket or a new statement
    // next.
    state_ = 1;
    return AppError::kOk;
  }

  // D-M-Y with "-" or "/" between; a leading 0, or no number, is no date.
  AppError date_value(Condition& c, std::string_view text) {
    const Number day = read_number(text, false);
    // The number 0 stands for "no date" in the condition. Only the day's digits, if there are any,
    // are consumed.
    if (day.value == 0) {
      c.number = 0;
      if (day.length > 0) in_.take(day.length);
      return AppError::kOk;
    }
    size_t i = day.length;
    if (day.value > 31) return AppError::kInvalidDate;
    // Steps i over one separator. The two are checked independently, so "3-12/85" is accepted as
    // well.
    auto separator = [&] {
      if (i < text.size() && (text[i] == '-' || text[i] == '/')) {
        ++i;
        return true;
      }
      return false;
    };
    if (!separator()) return AppError::kInvalidDate;
    const Number month = read_number(text.substr(i), false);
    i += month.length;
    if (month.value > 12) return AppError::kInvalidDate;
    if (!separator()) return AppError::kInvalidDate;
    const Number year = read_number(text.substr(i), false);
    // i now counts the whole date: "3/12/85" gives 1, 2, 4, 5 and finally 7. Nothing is taken from
    // the reader until every check has passed.
    i += year.length;
    if (year.value > 99) return AppError::kInvalidDate;
    const PackedDate d = make_date(static_cast<int>(year.value), static_cast<int>(month.value),
                                   static_cast<int>(day.value));
    // A result of 0 must be refused, because stored in c.number it would read as "no date".
    if (d == 0) return AppError::kInvalidDate;
    c.number = d;
    in_.take(i);
    return AppError::kOk;
  }

  // A quoted text running to the next quote on the line, or a word running
  // to the next blank without the closing brackets at its end.
  AppError text_value(Condition& c, std::string_view text) {
    std::string_view value;
    size_t length = 0;
    // Quotes are needed for a value with blanks or with brackets at its end. There is no way to
    // write a quote inside; an empty pair gives an empty text and consumes 2 characters.
    if (text[0] == '"') {
      const size_t close = text.find('"', 1);
      if (close == std::string_view::npos) return AppError::kMissingQuote;
      value = text.substr(1, close - 1);
      length = close + 1;
    } else {
      size_t end = 0;
      while (end < text.size() && !is_blank(text[end])) ++end;
      while (end > 0 && text[end - 1] == ')') --end;
      // For "SMITH))" end drops from 7 to 5, and both brackets stay in the text for state 1 to
      // count. A word made only of closing brackets gives an empty value and consumes nothing.
      value = text.substr(0, end);
      length = end;
    }
    // The value is a C text in the record's terms: it ends at a NUL.
    value = value.substr(0, value.find('\0'));
    // The text is copied, so the condition does not depend on the lines afterwards. It is stored
    // in capitals, quoted or not. The length was fixed before the cut at a NUL, so the whole token
    // is still consumed.
    c.text.assign(value);
    for (char& ch : c.text) ch = upper(ch);
    if (length > 0) in_.take(length);
    return AppError::kOk;
  }

  Reader in_;
  Query query_;
  // Numbered as in the list of states at the top; a query begins by expecting a statement word.
  int state_ = 1;
  int current_ = 0;  // QueryStatement of the list being built; 0 before any
  // Count of open brackets, from 0 to kMaxDepth.
  int depth_ = 0;
  QueryPosition error_at_;
};

}  // namespace

// The view stays valid for the whole run of the program, as the table is a constant with static
// storage.
std::span<const Keyword> query_keywords() {
  return kTable;
}

// Running out of memory while the lists or texts grow becomes an ordinary error result. The partly
// built query is destroyed with the temporary parser, and the result returned is a fresh one
// without conditions.
ParseResult parse_query(std::span<const std::string> lines) {
  try {
    return Parser(lines).run();
  } catch (const std::bad_alloc&) {
    ParseResult r;
    r.error = AppError::kNoMemory;
    return r;
  }
}

}  // namespace kv
