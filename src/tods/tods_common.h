// What both directions of the exchange share: the ids kv writes, the texts
// of its codes, dates and times in the exchange's forms, and the tree
// arithmetic of a knockout structure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/draw_node.h"
#include "data/values.h"

namespace kv {

// Ids: "kv-t01", "kv-t01-e03", "kv-t01-e03-m12" and so on, made only from
// numbers kv keeps, so a second export of the same tournament repeats them.
std::string tods_id(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text of a fixed-size field of code page 437 as UTF-8, trailing blanks and
// everything from the first NUL dropped.
std::string field_text(const char* field, size_t size);
template <size_t N>
std::string field_text(const char (&field)[N]) {
  return field_text(field, N);
}
// UTF-8 into a fixed-size field (code page 437, NUL-padded, cut to fit with
// room for the NUL); a character the code page lacks becomes '?'.
void put_field(char* field, size_t size, std::string_view utf8);
template <size_t N>
void put_field(char (&field)[N], std::string_view utf8) {
  put_field(field, N, utf8);
}

// "2026-01-10" of a packed date (two-digit years below the century pivot
// are 20yy); empty for no date.
std::string iso_date(PackedDate d);
// The packed date of "YYYY-MM-DD" (a time after it is allowed) for the years
// kv can hold; nullopt otherwise.
std::optional<PackedDate> parse_iso_date(std::string_view text);
// "09:30" of a packed time; empty for none.
std::string hh_mm(PackedTime t);
// "HH:MM" (seconds after it allowed); nullopt when it is no time of day.
std::optional<PackedTime> parse_hh_mm(std::string_view text);

// Heap-ordered knockout trees (data/draw_node.h).
inline int tree_depth(int lines) {
  int d = 0;
  while ((1 << d) < lines) ++d;
  return d;
}
inline int node_level(int node) {
  int l = 0;
  while ((2 << l) - 1 <= node) ++l;
  return l;
}
// The first line (1-based) under a node of a tree of `lines` lines.
inline int first_line(int node, int lines) {
  const int depth = tree_depth(lines);
  const int leaf = (node + 1) * (1 << (depth - node_level(node))) - 1;
  return leaf - (lines - 1) + 1;
}
// The node of round `round` (1 = the first) at `position` (1-based).
inline int round_node(int round, int position, int lines) {
  const int level = tree_depth(lines) - round;
  return (1 << level) - 1 + position - 1;
}

// The schedule's time items.
inline constexpr std::string_view kItemDate = "SCHEDULE.DATE";
inline constexpr std::string_view kItemTime = "SCHEDULE.TIME.SCHEDULED";
inline constexpr std::string_view kItemVenue = "SCHEDULE.ASSIGNMENT.VENUE";
inline constexpr std::string_view kItemCourt = "SCHEDULE.ASSIGNMENT.COURT";

// The extension on a draw that says which kv kind it is.
inline constexpr std::string_view kDrawExtension = "kvDraw";
// The extension on an entry of an undrawn event that carries its seed.
inline constexpr std::string_view kSeedExtension = "kvSeed";
// The extension on a tournament with the fields of kv's record.
inline constexpr std::string_view kTournamentExtension = "kvTournament";

// The kind names of the draw extension.
inline constexpr std::string_view kKindNames[] = {"",        "TA",          "FIC", "MASTERS",
                                                  "COMPASS", "ROUND_ROBIN", "KEL"};

}  // namespace kv
