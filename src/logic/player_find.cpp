/*
 * Tests one player record against a typed query and compares two records by name. A query made of
 * digits and telephone signs is looked for in the ID and the telephone numbers, any other in the
 * case-folded names, in both cases as a substring.
 */
#include "logic/player_find.h"

#include <cstdio>
#include <string>

#include "data/bytes.h"
#include "data/text_compare.h"

namespace kv {

namespace {

std::string folded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) out += static_cast<char>(fold_ascii(c));
  return out;
}

// The digits of a text, and whether it holds nothing but digits and the
// signs a telephone number is written with.
std::string digits_of(std::string_view s, bool* only_digits = nullptr) {
  std::string out;
  bool only = true;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      out += c;
    } else if (c != ' ' && c != '-' && c != '(' && c != ')' && c != '+' && c != '.' && c != '/') {
      only = false;
    }
  }
  // A query of signs alone, such as "-", has no digits and is therefore treated as a name.
  if (only_digits != nullptr) *only_digits = only && !out.empty();
  return out;
}

}  // namespace

bool player_matches(const PlayerRecord& p, std::string_view query) {
  while (!query.empty() && query.front() == ' ') query.remove_prefix(1);
  while (!query.empty() && query.back() == ' ') query.remove_suffix(1);
  if (query.empty()) return false;
  bool numeric = false;
  const std::string digits = digits_of(query, &numeric);
  if (numeric) {
    // An ID of 0 is skipped, or a query of zeros would find the player through "0000000".
    if (p.player_id != 0) {
      char id[16];
      // Padding to seven digits lets leading zeros be typed: ID 12345 is searched as "0012345".
      std::snprintf(id, sizeof id, "%07lu", static_cast<unsigned long>(p.player_id));
      if (std::string(id).find(digits) != std::string::npos) return true;
    }
    // A numeric query ends here and is not tried on the names.
    return digits_of(text_of(p.phone_ah)).find(digits) != std::string::npos ||
           digits_of(text_of(p.phone_bh)).find(digits) != std::string::npos;
  }
  const std::string q = folded(query);
  const std::string s = folded(text_of(p.sname));
  const std::string g = folded(text_of(p.gname));
  for (const std::string& text : {s, g, s + " " + g, g + " " + s})
    if (text.find(q) != std::string::npos) return true;
  return false;
}

bool same_name(const PlayerRecord& a, const PlayerRecord& b) {
  return compare_folded(a.sname, b.sname) == 0 && compare_folded(a.gname, b.gname) == 0;
}

}  // namespace kv
