// Evaluation of condition lists and sort keys on encoded player records,
// read field by field in place.
#include <cstring>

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

}  // namespace kv
