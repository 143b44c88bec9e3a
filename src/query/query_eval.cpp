// Evaluation of condition lists and sort keys on encoded player records,
// read field by field in place.
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "data/player_file.h"
#include "data/text_compare.h"
#include "query/query.h"

namespace kv {

namespace {

// A text field as the codec decodes it: up to its NUL, and never its last
// byte, so a damaged field without a NUL ends inside the field.
std::string_view text_at(ConstBytes rec, FieldAt f) {
  const char* p = reinterpret_cast<const char*>(rec.data() + f.offset);
  size_t n = 0;
  while (n + 1u < f.size && p[n] != 0) ++n;
  return std::string_view(p, n);
}

FieldAt text_field(int field) {
  switch (field) {
    case kFieldSurname:
      return player_at::kSname;
    case kFieldGivname:
      return player_at::kGname;
    case kFieldAdr1:
      return player_at::kAddr1;
    case kFieldAdr2:
      return player_at::kAddr2;
    case kFieldAdr3:
      return player_at::kAddr3;
    case kFieldState:
      return player_at::kState;
    case kFieldAhphone:
      return player_at::kPhoneAh;
    case kFieldBhphone:
      return player_at::kPhoneBh;
    default:
      return player_at::kAddr1;  // ADDR sorts by its first line
  }
}

// Byte-wise comparison of two texts with ASCII letters folded to lower
// case, each ending at its NUL or its size; a text that is the start of the
// other sorts first.
int compare_texts(const char* a, size_t a_size, const char* b, size_t b_size) {
  for (size_t i = 0;; ++i) {
    const unsigned char ca = i < a_size ? fold_ascii(a[i]) : 0;
    const unsigned char cb = i < b_size ? fold_ascii(b[i]) : 0;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// A text field in place: its bytes up to, never including, its last one,
// which the codec always reads as a NUL.
struct FieldText {
  const char* p;
  size_t size;
};
FieldText field_text(ConstBytes rec, FieldAt f) {
  return {reinterpret_cast<const char*>(rec.data() + f.offset), f.size - 1u};
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when the upper-case needle occurs in the text taken in upper case.
bool contains_upper(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && upper(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

int sign(int64_t v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// The comparison d of one condition: its sign decides the relation.
int compare_condition(const Condition& c, ConstBytes rec) {
  switch (c.type) {
    case ValueType::kText: {
      char joined[3 * 26];
      std::string_view field;
      if (c.field == kFieldAddr) {
        // The three address lines with one blank between each.
        size_t n = 0;
        bool first = true;
        for (FieldAt f : {player_at::kAddr1, player_at::kAddr2, player_at::kAddr3}) {
          const std::string_view line = text_at(rec, f);
          if (!first) joined[n++] = ' ';
          first = false;
          std::memcpy(joined + n, line.data(), line.size());
          n += line.size();
        }
        field = std::string_view(joined, n);
      } else if (c.op == kRelIn) {
        field = text_at(rec, text_field(c.field));
      } else {
        const FieldText f = field_text(rec, text_field(c.field));
        return compare_texts(f.p, f.size, c.text.data(), c.text.size());
      }
      if (c.op == kRelIn) return contains_upper(field, c.text) ? 1 : 0;
      return compare_texts(field.data(), field.size(), c.text.data(), c.text.size());
    }
    case ValueType::kLetter:
      return static_cast<unsigned char>(rec[player_at::kSex.offset]) - c.number;
    case ValueType::kShort:
      return get_u16le(rec, player_at::kPcode.offset) - c.number;
    case ValueType::kDate:
      return sign(int64_t{get_u16le(rec, player_at::kBorn.offset)} - c.number);
    case ValueType::kLong:
      return sign(int64_t{static_cast<int32_t>(get_u32le(rec, player_at::kPlayerId.offset))} -
                  c.number);
    case ValueType::kTournament: {
      const int bit = c.number - 1;
      if (bit < 0 || bit >= 64) return 1;
      const uint8_t byte = rec[player_at::kTourns.offset + static_cast<size_t>(bit / 8)];
      return (byte & (1u << (bit % 8))) != 0 ? 0 : 1;
    }
    default:
      return 1;
  }
}

bool holds(const Condition& c, ConstBytes rec) {
  const int d = compare_condition(c, rec);
  switch (c.op) {
    case kRelEq:
      return d == 0;
    case kRelNe:
      return d != 0;
    case kRelLe:
      return d <= 0;
    case kRelLt:
      return d < 0;
    case kRelGe:
      return d >= 0;
    case kRelGt:
      return d > 0;
    case kRelIn:
      return d != 0;
    default:
      return false;
  }
}

bool combine(int join, bool a, bool b) {
  switch (join) {
    case kJoinAnd:
      return a && b;
    case kJoinOr:
      return a || b;
    case kJoinXor:
      return a != b;
    default:
      return b;
  }
}

// Deeper than any text the parser accepts.
constexpr int kMaxGroupDepth = 100;

// Evaluates the group at depth k that starts at list[i], leaving i at the
// group's last condition. Every step either moves i on or ends the group,
// and a group is entered only at a greater opening depth, so the walk ends.
bool eval_group(const ConditionList& list, size_t& i, int k, ConstBytes rec) {
  bool result = false;
  for (bool first = true;; first = false) {
    const int join = first ? kJoinNone : list[i - 1].join;
    const bool v = list[i].open_depth > k && k < kMaxGroupDepth ? eval_group(list, i, k + 1, rec)
                                                                : holds(list[i], rec);
    result = first ? v : combine(join, result, v);
    if (list[i].close_depth < k || i + 1 >= list.size()) return result;
    ++i;
  }
}

}  // namespace

bool query_matches(const ConditionList& list, ConstBytes record) {
  if (list.empty() || record.size() < static_cast<size_t>(kPlayerRecordSize)) return false;
  size_t i = 0;
  return eval_group(list, i, 0, record);
}

int query_sort_compare(const ConditionList& keys, ConstBytes a, ConstBytes b) {
  for (const Condition& key : keys) {
    int d = 0;
    switch (key.field) {
      case kFieldBorn:
        d = sign(int64_t{get_u16le(a, player_at::kBorn.offset)} -
                 get_u16le(b, player_at::kBorn.offset));
        break;
      case kFieldPcode:
        d = sign(int64_t{get_u16le(a, player_at::kPcode.offset)} -
                 get_u16le(b, player_at::kPcode.offset));
        break;
      case kFieldIdno:
        d = sign(int64_t{static_cast<int32_t>(get_u32le(a, player_at::kPlayerId.offset))} -
                 static_cast<int32_t>(get_u32le(b, player_at::kPlayerId.offset)));
        break;
      case kFieldSex:
      case kFieldTournament:
        break;
      default: {
        const FieldText fa = field_text(a, text_field(key.field));
        const FieldText fb = field_text(b, text_field(key.field));
        d = compare_texts(fa.p, fa.size, fb.p, fb.size);
        break;
      }
    }
    if (d != 0) return key.op == kDesc ? -d : d;
  }
  return 0;
}

void query_sort_key(const ConditionList& keys, ConstBytes rec, std::string& out) {
  out.clear();
  for (const Condition& key : keys) {
    const size_t start = out.size();
    auto put_u16 = [&out](uint16_t v) {
      out += static_cast<char>(v >> 8);
      out += static_cast<char>(v & 0xFF);
    };
    switch (key.field) {
      case kFieldBorn:
        put_u16(get_u16le(rec, player_at::kBorn.offset));
        break;
      case kFieldPcode:
        put_u16(get_u16le(rec, player_at::kPcode.offset));
        break;
      case kFieldIdno: {
        const uint32_t v = get_u32le(rec, player_at::kPlayerId.offset) ^ 0x80000000u;
        put_u16(static_cast<uint16_t>(v >> 16));
        put_u16(static_cast<uint16_t>(v & 0xFFFF));
        break;
      }
      case kFieldSex:
      case kFieldTournament:
        break;
      default: {
        // The folded text up to its NUL, then zeros to the field's size.
        const FieldText f = field_text(rec, text_field(key.field));
        size_t i = 0;
        for (; i < f.size && f.p[i] != 0; ++i) out += static_cast<char>(fold_ascii(f.p[i]));
        out.append(f.size + 1 - i, '\0');
        break;
      }
    }
    if (key.op == kDesc) {
      for (size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
    }
  }
}

namespace {

// Which signs of d a relation holds for: bit 0 for d < 0, bit 1 for d = 0,
// bit 2 for d > 0.
uint8_t signs_holding(int op) {
  switch (op) {
    case kRelEq:
      return 0b010;
    case kRelNe:
    case kRelIn:
      return 0b101;
    case kRelLe:
      return 0b011;
    case kRelLt:
      return 0b001;
    case kRelGe:
      return 0b110;
    case kRelGt:
      return 0b100;
    default:
      return 0;
  }
}

bool holds_for_sign(uint8_t signs, int64_t d) {
  const int at = (d > 0) - (d < 0) + 1;
  return ((signs >> at) & 1u) != 0;
}

constexpr int kTextWords = PreparedConditions::kTextWords;
static_assert(8 * kTextWords >= 26);  // the address lines

// Texts are looked at eight bytes at a time: byte i of a text is bits
// 8 * (i % 8) up of word i / 8.
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHigh = 0x8080808080808080ull;
constexpr uint64_t kOnes = 0x0101010101010101ull;

uint64_t load_word(const uint8_t* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  return x;
}

// Bit 7 of each byte that is zero, and no other bit.
uint64_t zero_bytes(uint64_t x) {
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Bit 7 of each byte that is zero, and maybe of a byte of 1 above a zero
// one; the lowest bit set is always a zero byte's.
uint64_t maybe_zero_bytes(uint64_t x) {
  return (x - kOnes) & ~x & kHigh;
}

// The bytes 'A' to 'Z' turned into 'a' to 'z', as fold_ascii does.
uint64_t fold_word(uint64_t x) {
  const uint64_t low = x & kLow7;
  const uint64_t from_a = low + kOnes * (0x80 - 'A');      // bit 7 where low >= 'A'
  const uint64_t past_z = low + kOnes * (0x80 - 'Z' - 1);  // bit 7 where low > 'Z'
  const uint64_t letters = from_a & ~past_z & ~x & kHigh;
  return x | (letters >> 2);
}

// A text field as compare_texts sees it: letters folded to lower case, and
// zeros from its NUL on and past the bytes that count.
void load_text(const uint8_t* p, const uint64_t (&keep)[kTextWords], int words,
               uint64_t (&out)[kTextWords]) {
  uint64_t alive = ~0ull;
  for (int w = 0; w < words; ++w) {
    uint64_t x = load_word(p + 8 * w) & keep[w] & alive;
    const uint64_t z = zero_bytes(x);
    x &= (z & (0 - z)) - 1;  // the bytes before the first zero (all when none)
    alive = z == 0 ? alive : 0;
    out[w] = fold_word(x);
  }
}

int compare_words(const uint64_t (&a)[kTextWords], const uint64_t (&b)[kTextWords], int words) {
  for (int w = 0; w < words; ++w) {
    if (a[w] != b[w]) return __builtin_bswap64(a[w]) < __builtin_bswap64(b[w]) ? -1 : 1;
  }
  return 0;
}

// combine on the bits of many records at once.
uint64_t combine_bits(int join, uint64_t a, uint64_t b) {
  switch (join) {
    case kJoinAnd:
      return a & b;
    case kJoinOr:
      return a | b;
    case kJoinXor:
      return a ^ b;
    default:
      return b;
  }
}

// combine on the answers of many slots, a byte each (0 or 0xFF), in place
// of the running result a.
void combine_bytes(int join, uint8_t* a, const uint8_t* b, size_t n) {
  switch (join) {
    case kJoinAnd:
      for (size_t j = 0; j < n; ++j) a[j] &= b[j];
      return;
    case kJoinOr:
      for (size_t j = 0; j < n; ++j) a[j] |= b[j];
      return;
    case kJoinXor:
      for (size_t j = 0; j < n; ++j) a[j] ^= b[j];
      return;
    default:
      std::memcpy(a, b, n);
      return;
  }
}

uint8_t all_or_none(bool v) {
  return v ? 0xFF : 0;
}

}  // namespace

RecordBatch::RecordBatch(std::span<const FieldAt> needed) : store_(kSize * kStride, 0) {
  // The words that cover every range, each starting where an uncovered
  // byte begins.
  bool wanted[kPlayerRecordSize] = {};
  for (FieldAt f : needed) {
    for (size_t i = f.offset; i < size_t{f.offset} + f.size && i < sizeof wanted; ++i)
      wanted[i] = true;
  }
  for (size_t i = 0; i < sizeof wanted;) {
    if (!wanted[i]) {
      ++i;
      continue;
    }
    // A word past the record's end would read past it: such a word starts
    // 8 bytes before the end instead.
    const size_t start = std::min(i, sizeof wanted - 8);
    words_.push_back(static_cast<uint16_t>(start));
    i = start + 8;
  }
}

ConstBytes RecordBatch::record(int j) const {
  return ConstBytes(
      reinterpret_cast<const uint8_t*>(store_.data() + static_cast<size_t>(j) * kStride),
      kPlayerRecordSize);
}

PreparedConditions::PreparedConditions(const ConditionList& list) {
  tests_.reserve(list.size());
  for (const Condition& c : list) {
    Test t;
    t.holds_for = signs_holding(c.op);
    t.number = c.number;
    switch (c.type) {
      case ValueType::kText:
        if (c.field == kFieldAddr) {
          t.condition = c;
        } else {
          prepare_text(c, t);
        }
        break;
      case ValueType::kLetter:
        t.kind = TestKind::kLetter;
        t.offset = player_at::kSex.offset;
        t.size = 1;
        break;
      case ValueType::kShort:
        t.kind = TestKind::kShort;
        t.offset = player_at::kPcode.offset;
        t.size = 2;
        break;
      case ValueType::kDate:
        t.kind = TestKind::kDate;
        t.offset = player_at::kBorn.offset;
        t.size = 2;
        break;
      case ValueType::kLong:
        t.kind = TestKind::kLong;
        t.offset = player_at::kPlayerId.offset;
        t.size = 4;
        break;
      case ValueType::kTournament: {
        // Outside the set's 64 bits no bit is looked at: d is 1.
        t.kind = TestKind::kBit;
        const int bit = c.number - 1;
        t.offset = player_at::kTourns.offset;
        t.size = 1;
        if (bit >= 0 && bit < 64) {
          t.offset = static_cast<uint16_t>(t.offset + bit / 8);
          t.mask = static_cast<uint8_t>(1u << (bit % 8));
        }
        break;
      }
      default:
        t.condition = c;
        break;
    }
    tests_.push_back(std::move(t));
  }
  if (!list.empty()) {
    size_t i = 0;
    add_group(list, i, 0);
  }
}

// A text field is read in whole words, the bytes past those that count
// masked off.
void PreparedConditions::prepare_text(const Condition& c, Test& t) {
  const FieldAt f = text_field(c.field);
  t.offset = f.offset;
  t.size = static_cast<uint16_t>(f.size - 1u);
  t.words = (f.size + 7) / 8;
  for (int w = 0; w < kTextWords; ++w) {
    const int left = static_cast<int>(t.size) - 8 * w;
    t.keep[w] = left >= 8 ? ~0ull : left <= 0 ? 0 : (1ull << (8 * left)) - 1;
  }
  if (c.op == kRelIn) {
    prepare_in(c, t);
  } else if (c.op == kRelEq || c.op == kRelNe) {
    prepare_equal(c.text, t);
  } else {
    // The value as the field is loaded: folded, up to its NUL, cut after
    // the field's last byte, which is enough to tell a longer value from
    // the field's text.
    t.kind = TestKind::kText;
    for (size_t i = 0; i < c.text.size() && i < 8u * kTextWords; ++i) {
      const uint8_t b = fold_ascii(c.text[i]);
      if (b == 0) break;
      t.value[i / 8] |= uint64_t{b} << (8 * (i % 8));
    }
  }
}

// A text equals the value when its first bytes are the value's, letter
// case aside, and the next one, if it counts, is its NUL. A letter matches
// in either case once bit 5, which tells a lower case letter from an upper
// case one, is set; other bytes match as they are.
void PreparedConditions::prepare_equal(std::string_view value, Test& t) {
  const size_t n = std::min(value.find('\0'), value.size());
  if (n > t.size) {
    t.kind = TestKind::kFixed;  // never equal
    t.number = (t.holds_for >> 2) & 1;
    return;
  }
  t.kind = TestKind::kTextEqual;
  std::fill(std::begin(t.keep), std::end(t.keep), 0);
  const size_t looked_at = std::min<size_t>(n + 1, t.size);
  t.words = static_cast<int>((looked_at + 7) / 8);
  for (size_t i = 0; i < looked_at; ++i) {
    const uint8_t b = i < n ? fold_ascii(value[i]) : 0;
    const int shift = static_cast<int>(8 * (i % 8));
    t.keep[i / 8] |= uint64_t{0xFF} << shift;
    t.value[i / 8] |= uint64_t{b} << shift;
    if (b >= 'a' && b <= 'z') t.case_bits[i / 8] |= uint64_t{0x20} << shift;
  }
}

// IN compares the upper-case text with the value as it is: no text holds
// a NUL or, in upper case, a lower case letter, so a value with one is
// found nowhere. Otherwise the field's words are searched for the value's
// first two bytes, letter case aside, and only a text where they stand is
// searched for the whole value.
void PreparedConditions::prepare_in(const Condition& c, Test& t) {
  const std::string_view needle = c.text;
  t.kind = TestKind::kFixed;
  t.number = needle.empty() ? 1 : 0;
  if (needle.empty() || needle.size() > t.size) return;
  for (char ch : needle) {
    if (ch == 0 || (ch >= 'a' && ch <= 'z')) return;
  }
  t.kind = TestKind::kTextIn;
  t.condition = c;
  for (size_t i = 0; i < 2; ++i) {
    if (i >= needle.size()) {
      t.case_bits[i] = t.value[i] = ~0ull;  // any byte
      break;
    }
    const uint8_t b = fold_ascii(needle[i]);
    t.value[i] = kOnes * b;
    if (b >= 'a' && b <= 'z') t.case_bits[i] = kOnes * 0x20;
  }
}

// The steps of the group at depth k that starts at list[i], in the order
// eval_group takes them.
void PreparedConditions::add_group(const ConditionList& list, size_t& i, int k) {
  for (bool first = true;; first = false) {
    const int join = first ? kJoinNone : list[i - 1].join;
    // combine takes any other join as none.
    const auto j = static_cast<uint8_t>(join >= kJoinAnd && join <= kJoinXor ? join : kJoinNone);
    if (list[i].open_depth > k && k < kMaxGroupDepth) {
      max_depth_ = std::max(max_depth_, k + 1);
      steps_.push_back({StepKind::kOpen, kJoinNone, 0});
      add_group(list, i, k + 1);
      steps_.push_back({StepKind::kClose, j, 0});
    } else {
      steps_.push_back({StepKind::kTest, j, static_cast<uint32_t>(i)});
    }
    if (list[i].close_depth < k || i + 1 >= list.size()) return;
    ++i;
  }
}

void PreparedConditions::add_needs(std::vector<FieldAt>& needs) const {
  for (const Test& t : tests_) {
    switch (t.kind) {
      case TestKind::kText:
      case TestKind::kTextEqual:
      case TestKind::kTextIn:
        needs.push_back({t.offset, static_cast<uint16_t>(8 * t.words)});
        break;
      case TestKind::kFixed:
        break;
      case TestKind::kOther:
        // The address lines, all other conditions of this kind read none.
        needs.push_back(
            {player_at::kAddr1.offset,
             player_at::kAddr3.offset + player_at::kAddr3.size - player_at::kAddr1.offset});
        break;
      default:
        needs.push_back({t.offset, t.size});
        break;
    }
  }
}

template <PreparedConditions::TestKind kKind>
bool PreparedConditions::test(const Test& t, ConstBytes rec) {
  const uint8_t* p = rec.data() + t.offset;
  if constexpr (kKind == TestKind::kText) {
    uint64_t text[kTextWords];
    load_text(p, t.keep, t.words, text);
    return holds_for_sign(t.holds_for, compare_words(text, t.value, t.words));
  } else if constexpr (kKind == TestKind::kTextEqual) {
    bool equal = true;
    for (int w = 0; w < t.words; ++w) {
      equal &= ((load_word(p + 8 * w) | t.case_bits[w]) & t.keep[w]) == t.value[w];
    }
    return holds_for_sign(t.holds_for, equal ? 0 : 1);
  } else if constexpr (kKind == TestKind::kTextIn) {
    // Each byte beside the one after it: where the first matches the
    // value's first byte and the next its second.
    uint64_t x = load_word(p) & t.keep[0];
    uint64_t found = 0;
    for (int w = 0; w < t.words; ++w) {
      const uint64_t next = w + 1 < t.words ? load_word(p + 8 * (w + 1)) & t.keep[w + 1] : 0;
      const uint64_t ahead = (x >> 8) | (next << 56);
      found |= maybe_zero_bytes((x | t.case_bits[0]) ^ t.value[0]) &
               maybe_zero_bytes((ahead | t.case_bits[1]) ^ t.value[1]);
      x = next;
    }
    return found != 0 && holds(t.condition, rec);
  } else if constexpr (kKind == TestKind::kFixed) {
    return t.number != 0;
  } else if constexpr (kKind == TestKind::kLetter) {
    return holds_for_sign(t.holds_for, p[0] - t.number);
  } else if constexpr (kKind == TestKind::kShort) {
    return holds_for_sign(t.holds_for, get_u16le(rec, t.offset) - t.number);
  } else if constexpr (kKind == TestKind::kDate) {
    return holds_for_sign(t.holds_for, int64_t{get_u16le(rec, t.offset)} - t.number);
  } else if constexpr (kKind == TestKind::kLong) {
    return holds_for_sign(t.holds_for,
                          int64_t{static_cast<int32_t>(get_u32le(rec, t.offset))} - t.number);
  } else if constexpr (kKind == TestKind::kBit) {
    return holds_for_sign(t.holds_for, (p[0] & t.mask) != 0 ? 0 : 1);
  } else {
    return holds(t.condition, rec);
  }
}

bool PreparedConditions::test_any(const Test& t, ConstBytes rec) {
  switch (t.kind) {
    case TestKind::kText:
      return test<TestKind::kText>(t, rec);
    case TestKind::kTextEqual:
      return test<TestKind::kTextEqual>(t, rec);
    case TestKind::kTextIn:
      return test<TestKind::kTextIn>(t, rec);
    case TestKind::kFixed:
      return test<TestKind::kFixed>(t, rec);
    case TestKind::kLetter:
      return test<TestKind::kLetter>(t, rec);
    case TestKind::kShort:
      return test<TestKind::kShort>(t, rec);
    case TestKind::kDate:
      return test<TestKind::kDate>(t, rec);
    case TestKind::kLong:
      return test<TestKind::kLong>(t, rec);
    case TestKind::kBit:
      return test<TestKind::kBit>(t, rec);
    case TestKind::kOther:
      return test<TestKind::kOther>(t, rec);
  }
  return false;
}

// One test over every record of the batch, in a loop of its own kind.
uint64_t PreparedConditions::test_batch(const Test& t, const RecordBatch& batch) {
  auto over = [&](auto kind) {
    uint64_t bits = 0;
    for (int j = 0; j < batch.count(); ++j) {
      bits |= uint64_t{test<decltype(kind)::value>(t, batch.record(j))} << j;
    }
    return bits;
  };
  switch (t.kind) {
    case TestKind::kText:
      return over(std::integral_constant<TestKind, TestKind::kText>{});
    case TestKind::kTextEqual:
      return over(std::integral_constant<TestKind, TestKind::kTextEqual>{});
    case TestKind::kTextIn:
      return over(std::integral_constant<TestKind, TestKind::kTextIn>{});
    case TestKind::kFixed:
      return over(std::integral_constant<TestKind, TestKind::kFixed>{});
    case TestKind::kLetter:
      return over(std::integral_constant<TestKind, TestKind::kLetter>{});
    case TestKind::kShort:
      return over(std::integral_constant<TestKind, TestKind::kShort>{});
    case TestKind::kDate:
      return over(std::integral_constant<TestKind, TestKind::kDate>{});
    case TestKind::kLong:
      return over(std::integral_constant<TestKind, TestKind::kLong>{});
    case TestKind::kBit:
      return over(std::integral_constant<TestKind, TestKind::kBit>{});
    case TestKind::kOther:
      return over(std::integral_constant<TestKind, TestKind::kOther>{});
  }
  return 0;
}

// The steps over bits: each bit is one record's running result, which the
// joins combine as combine does.
template <class TestOne>
uint64_t PreparedConditions::evaluate(TestOne&& test_one) const {
  uint64_t outer[kMaxGroupDepth + 1];  // the results of the groups open around this one
  int depth = 0;
  uint64_t result = 0;
  for (const Step& s : steps_) {
    uint64_t v = 0;
    switch (s.kind) {
      case StepKind::kOpen:
        outer[depth++] = result;
        result = 0;
        continue;
      case StepKind::kClose:
        v = result;
        result = outer[--depth];
        break;
      case StepKind::kTest:
        v = test_one(s.test);
        break;
    }
    result = combine_bits(s.join, result, v);
  }
  return result;
}

bool PreparedConditions::matches(ConstBytes rec) const {
  if (steps_.empty() || rec.size() < static_cast<size_t>(kPlayerRecordSize)) return false;
  return (evaluate([&](uint32_t i) { return uint64_t{test_any(tests_[i], rec)}; }) & 1u) != 0;
}

uint64_t PreparedConditions::matches(const RecordBatch& batch) const {
  if (steps_.empty()) return 0;
  const uint64_t all = batch.count() == 64 ? ~0ull : (1ull << batch.count()) - 1;
  return evaluate([&](uint32_t i) { return test_batch(tests_[i], batch); }) & all;
}

bool PreparedConditions::column_held(const Test& t) {
  switch (t.kind) {
    case TestKind::kFixed:
    case TestKind::kLetter:
    case TestKind::kShort:
    case TestKind::kDate:
      return true;
    case TestKind::kText:
    case TestKind::kTextEqual:
    case TestKind::kTextIn:
      return t.offset == player_at::kState.offset;
    case TestKind::kBit:
      return t.offset - player_at::kTourns.offset < 2;  // tournaments 1-16
    default:
      return false;
  }
}

bool PreparedConditions::on_columns() const {
  return std::all_of(tests_.begin(), tests_.end(), column_held);
}

bool PreparedConditions::bind_columns(const PlayerColumns& columns) {
  column_tests_.assign(tests_.size(), ColumnTest{});
  tables_.clear();
  for (size_t i = 0; i < tests_.size(); ++i) {
    if (!bind_column(tests_[i], columns, column_tests_[i])) return false;
  }
  return true;
}

// Each test is tried, as the records are, on a record that holds nothing
// but the value of the column: for every value of a byte column that
// occurs, so the answers are the record tests' own.
bool PreparedConditions::bind_column(const Test& t, const PlayerColumns& columns, ColumnTest& out) {
  auto from_table = [&](Column column, const std::array<uint8_t, 256>& answers, size_t values) {
    // A table that holds one value apart is a comparison with that value.
    out.column = column;
    size_t passing = 0;
    size_t last_pass = 0;
    size_t last_fail = 0;
    for (size_t v = 0; v < values; ++v) {
      if (answers[v] != 0) {
        ++passing;
        last_pass = v;
      } else {
        last_fail = v;
      }
    }
    if (passing == 0 || passing == values) {
      out.kind = ColumnKind::kFixed;
      out.value = all_or_none(passing != 0);
    } else if (passing == 1) {
      out.kind = ColumnKind::kEqual;
      out.value = static_cast<uint8_t>(last_pass);
    } else if (passing + 1 == values) {
      out.kind = ColumnKind::kNotEqual;
      out.value = static_cast<uint8_t>(last_fail);
    } else {
      out.kind = ColumnKind::kTable;
      out.table = static_cast<uint32_t>(tables_.size());
      tables_.push_back(answers);
    }
  };
  if (!column_held(t)) return false;
  std::array<uint8_t, kPlayerRecordSize> scratch{};
  std::array<uint8_t, 256> answers{};
  switch (t.kind) {
    case TestKind::kFixed:
      out.kind = ColumnKind::kFixed;
      out.value = all_or_none(t.number != 0);
      return true;
    case TestKind::kText:
    case TestKind::kTextEqual:
    case TestKind::kTextIn: {
      if (!columns.state_coded()) return false;
      const auto texts = columns.state_texts();
      for (size_t code = 0; code < texts.size(); ++code) {
        std::memcpy(scratch.data() + t.offset, texts[code].data(), texts[code].size());
        answers[code] = all_or_none(test_any(t, scratch));
      }
      from_table(Column::kState, answers, texts.size());
      return true;
    }
    case TestKind::kLetter:
      for (size_t v = 0; v < 256; ++v) {
        scratch[t.offset] = static_cast<uint8_t>(v);
        answers[v] = all_or_none(test_any(t, scratch));
      }
      from_table(Column::kSex, answers, 256);
      return true;
    case TestKind::kShort:
    case TestKind::kDate: {
      out.column = t.kind == TestKind::kShort ? Column::kPcode : Column::kBorn;
      out.below = all_or_none(holds_for_sign(t.holds_for, -1));
      out.equal = all_or_none(holds_for_sign(t.holds_for, 0));
      out.above = all_or_none(holds_for_sign(t.holds_for, 1));
      if (t.number < 0 || t.number > 0xFFFF) {
        // Every 16-bit value lies on one side of the number.
        out.kind = ColumnKind::kFixed;
        out.value = t.number < 0 ? out.above : out.below;
      } else {
        out.kind = ColumnKind::kRange;
        out.number = static_cast<uint16_t>(t.number);
      }
      return true;
    }
    case TestKind::kBit: {
      const int byte = t.offset - player_at::kTourns.offset;
      out.kind = ColumnKind::kBits;
      out.column = Column::kTourns;
      out.number = static_cast<uint16_t>(t.mask << (8 * byte));
      out.equal = all_or_none(holds_for_sign(t.holds_for, 0));
      out.above = all_or_none(holds_for_sign(t.holds_for, 1));
      return true;
    }
    default:
      return false;
  }
}

void PreparedConditions::column_test(const ColumnTest& t, const PlayerColumns& columns,
                                     const uint8_t* table, size_t first, size_t count,
                                     uint8_t* out) {
  const uint8_t* bytes = (t.column == Column::kSex ? columns.sex() : columns.state()) + first;
  const uint16_t* words = (t.column == Column::kBorn    ? columns.born()
                           : t.column == Column::kPcode ? columns.pcode()
                                                        : columns.tourns()) +
                          first;
  switch (t.kind) {
    case ColumnKind::kFixed:
      std::memset(out, t.value, count);
      return;
    case ColumnKind::kEqual:
      for (size_t j = 0; j < count; ++j) out[j] = all_or_none(bytes[j] == t.value);
      return;
    case ColumnKind::kNotEqual:
      for (size_t j = 0; j < count; ++j) out[j] = all_or_none(bytes[j] != t.value);
      return;
    case ColumnKind::kTable:
      for (size_t j = 0; j < count; ++j) out[j] = table[bytes[j]];
      return;
    case ColumnKind::kRange:
      for (size_t j = 0; j < count; ++j) {
        const uint16_t v = words[j];
        out[j] = static_cast<uint8_t>((all_or_none(v < t.number) & t.below) |
                                      (all_or_none(v == t.number) & t.equal) |
                                      (all_or_none(v > t.number) & t.above));
      }
      return;
    case ColumnKind::kBits:
      for (size_t j = 0; j < count; ++j) {
        out[j] = (words[j] & t.number) != 0 ? t.equal : t.above;
      }
      return;
  }
}

// The steps over the slots, a byte each: the running result of each group
// open has a row of its own in the scratch, the test's answers the last.
void PreparedConditions::matches(const PlayerColumns& columns, size_t first, size_t count,
                                 uint8_t* out) const {
  if (steps_.empty()) {
    std::memset(out, 0, count);
    return;
  }
  const size_t rows = static_cast<size_t>(max_depth_) + 1;
  if (scratch_.size() < rows * count) scratch_.resize(rows * count);
  uint8_t* answers = scratch_.data() + (rows - 1) * count;
  uint8_t* result = out;
  std::vector<uint8_t*> open;  // the running results of the groups around this one
  open.reserve(static_cast<size_t>(max_depth_));
  std::memset(result, 0, count);
  for (const Step& s : steps_) {
    switch (s.kind) {
      case StepKind::kOpen:
        open.push_back(result);
        result = scratch_.data() + (open.size() - 1) * count;
        std::memset(result, 0, count);
        continue;
      case StepKind::kClose: {
        const uint8_t* group = result;
        result = open.back();
        open.pop_back();
        combine_bytes(s.join, result, group, count);
        continue;
      }
      case StepKind::kTest: {
        const ColumnTest& t = column_tests_[s.test];
        column_test(t, columns, t.kind == ColumnKind::kTable ? tables_[t.table].data() : nullptr,
                    first, count, answers);
        combine_bytes(s.join, result, answers, count);
        continue;
      }
    }
  }
}

PreparedSortKey::PreparedSortKey(const ConditionList& keys) {
  for (const Condition& key : keys) {
    Part p;
    p.field = key.field;
    p.descending = key.op == kDesc;
    switch (key.field) {
      case kFieldBorn:
        p.offset = player_at::kBorn.offset;
        p.size = 2;
        break;
      case kFieldPcode:
        p.offset = player_at::kPcode.offset;
        p.size = 2;
        break;
      case kFieldIdno:
        p.offset = player_at::kPlayerId.offset;
        p.size = 4;
        break;
      case kFieldSex:
      case kFieldTournament:
        continue;  // no bytes: these keys leave the order alone
      default:
        p.offset = text_field(key.field).offset;
        p.size = text_field(key.field).size;
        break;
    }
    width_ += p.size;
    parts_.push_back(p);
  }
}

bool PreparedSortKey::on_columns(const PlayerColumns* columns) const {
  return std::all_of(parts_.begin(), parts_.end(), [&](const Part& p) {
    return p.field == kFieldBorn || p.field == kFieldPcode ||
           (p.field == kFieldState && (columns == nullptr || columns->state_coded()));
  });
}

void PreparedSortKey::add_needs(std::vector<FieldAt>& needs) const {
  for (const Part& p : parts_) needs.push_back({p.offset, p.size});
}

void PreparedSortKey::write(ConstBytes rec, uint8_t* out) const {
  for (const Part& p : parts_) {
    const uint8_t* f = rec.data() + p.offset;
    switch (p.field) {
      case kFieldBorn:
      case kFieldPcode:
        out[0] = f[1];
        out[1] = f[0];
        break;
      case kFieldIdno:
        out[0] = static_cast<uint8_t>(f[3] ^ 0x80u);
        out[1] = f[2];
        out[2] = f[1];
        out[3] = f[0];
        break;
      default: {
        // The folded text up to its NUL, then zeros; the last byte is
        // always a zero.
        size_t i = 0;
        for (; i + 1u < p.size && f[i] != 0; ++i) out[i] = fold_ascii(static_cast<char>(f[i]));
        std::memset(out + i, 0, p.size - i);
        break;
      }
    }
    if (p.descending) {
      for (size_t i = 0; i < p.size; ++i) out[i] = static_cast<uint8_t>(~out[i]);
    }
    out += p.size;
  }
}

}  // namespace kv
